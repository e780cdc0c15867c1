# The browser build (emcmake, Debian's emscripten): what the desktop finds with find_package comes
# from the system's header-only libraries and web/compat instead, and MD5 from gnulib's md5.c.
enable_language(C)

# fmt, glm and stb are header-only here. They are reached through a folder of links to their own
# include folders, never through /usr/include as a whole, whose C library headers are the host's.
set(TS_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web_include)
file(MAKE_DIRECTORY ${TS_WEB_INCLUDE})
foreach(lib fmt glm stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "web build: /usr/include/${lib} is missing (scripts/setup.sh web installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${TS_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()

# The toolchain's C++ library lacks a few C++20 pieces the game uses; web/compat has them.
# Coroutines' symmetric transfer needs wasm tail calls; the game catches exceptions in a few places.
add_compile_options("SHELL:-isystem ${CMAKE_SOURCE_DIR}/web/compat" "SHELL:-isystem ${TS_WEB_INCLUDE}"
                    -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

add_library(fmt_header_only INTERFACE)
target_compile_definitions(fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS fmt_header_only)
add_library(glm_headers INTERFACE)
add_library(glm::glm ALIAS glm_headers)
add_library(Threads::Threads INTERFACE IMPORTED)

# MD5 without libcrypto: gnulib's md5.c (LGPL-2.1+), compiled from the installed gnulib sources
# at build time; nothing of it is copied into this repository.
set(TS_GNULIB_DIR /usr/share/gnulib/lib CACHE PATH "gnulib's library sources")
if(NOT EXISTS ${TS_GNULIB_DIR}/md5.c)
  message(FATAL_ERROR "web build: ${TS_GNULIB_DIR}/md5.c is missing (scripts/setup.sh web installs gnulib)")
endif()
set(TS_GNULIB_CONFIG ${CMAKE_BINARY_DIR}/gnulib_config)
file(MAKE_DIRECTORY ${TS_GNULIB_CONFIG})
# What gnulib's configure would have said for wasm32: little-endian, C11's alignof.
file(WRITE ${TS_GNULIB_CONFIG}/config.h "#include <stdalign.h>\n")
add_library(ts_gnulib_md5 STATIC ${TS_GNULIB_DIR}/md5.c)
file(CREATE_LINK ${TS_GNULIB_DIR}/md5.h ${TS_GNULIB_CONFIG}/md5.h SYMBOLIC)   # its one header, alone
target_include_directories(ts_gnulib_md5 PRIVATE ${TS_GNULIB_CONFIG})
target_include_directories(ts_gnulib_md5 SYSTEM INTERFACE ${TS_GNULIB_CONFIG})
target_compile_options(ts_gnulib_md5 PRIVATE -w)
