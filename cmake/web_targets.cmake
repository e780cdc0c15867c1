# The web build's programs: the game's main() for node (headless runs, compared line for line
# with the desktop's) and the page: build/web/site holds index.html, tapsphere.js, .wasm and
# .data, the manifest and the icons, which any static web server can host.
add_executable(tapsphere-node src/app/main.cpp)
target_link_libraries(tapsphere-node PRIVATE ts_app)
# NODERAWFS: node's own files, so --data-dir and the asset folder are the host's.
target_link_options(tapsphere-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sEXIT_RUNTIME=1 -sTOTAL_STACK=1048576)
set_target_properties(tapsphere-node PROPERTIES SUFFIX ".js")

# The fonts cut down to the characters of the localisation table (fonttools), and the icons.
set(TS_SITE ${CMAKE_BINARY_DIR}/site)
set(TS_PACKAGED ${CMAKE_BINARY_DIR}/packaged)   # what --preload-file puts into tapsphere.data
set(TS_FONT_LATIN /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Latin font the page bundles")
set(TS_FONT_LATIN_BOLD /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "its bold")
set(TS_FONT_CJK /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH "CJK font the page bundles, cut down")
set(TS_TABLE ${CMAKE_SOURCE_DIR}/assets/localization.tsv)
add_custom_command(
  OUTPUT ${TS_PACKAGED}/fonts/latin.ttf ${TS_PACKAGED}/fonts/latin-bold.ttf ${TS_PACKAGED}/fonts/cjk.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TS_PACKAGED}/fonts
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${TS_TABLE} ${TS_PACKAGED}/fonts
          ${TS_FONT_LATIN} ${TS_FONT_LATIN_BOLD} ${TS_FONT_CJK}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${TS_TABLE}
  COMMENT "Cutting the page's fonts down to the game's characters")
add_custom_command(
  OUTPUT ${TS_PACKAGED}/assets/localization.tsv
  COMMAND ${CMAKE_COMMAND} -E copy ${TS_TABLE} ${TS_PACKAGED}/assets/localization.tsv
  DEPENDS ${TS_TABLE})
# The install dialog's screenshots are the page's own, taken at a phone's size and kept in web/.
set(TS_SCREENSHOTS ${CMAKE_SOURCE_DIR}/web/screenshot-home.png ${CMAKE_SOURCE_DIR}/web/screenshot-play.png)
add_custom_command(
  OUTPUT ${TS_SITE}/icon-192.png ${TS_SITE}/icon-512.png ${TS_SITE}/icon-maskable-512.png ${TS_SITE}/index.html
         ${TS_SITE}/manifest.webmanifest ${TS_SITE}/screenshot-home.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TS_SITE}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/make_icon.py ${TS_SITE} 192 512 maskable-512
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${TS_SCREENSHOTS} ${TS_SITE}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/make_icon.py ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${TS_SCREENSHOTS}
  COMMENT "The page, its manifest and icons")
add_custom_target(tapsphere-page-files DEPENDS
  ${TS_PACKAGED}/fonts/latin.ttf ${TS_PACKAGED}/assets/localization.tsv ${TS_SITE}/icon-192.png)

add_executable(tapsphere src/app/web_main.cpp)
target_link_libraries(tapsphere PRIVATE ts_app)
add_dependencies(tapsphere tapsphere-page-files)
set_target_properties(tapsphere PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TS_SITE})
target_link_options(tapsphere PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1 -lidbfs.js -lwebsocket.js -sGL_PREINITIALIZED_CONTEXT=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/shell.js" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/saves.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/audio.js"
  "SHELL:--preload-file ${TS_PACKAGED}/fonts@/fonts" "SHELL:--preload-file ${TS_PACKAGED}/assets@/assets")
set_property(TARGET tapsphere APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.js ${CMAKE_SOURCE_DIR}/web/saves.js
             ${CMAKE_SOURCE_DIR}/web/audio.js
             ${TS_PACKAGED}/fonts/latin.ttf ${TS_PACKAGED}/assets/localization.tsv)
# After every build: build-named copies of the script, wasm and data, index.html stamped with them,
# the service worker of this build, and gzip and brotli copies (web/finish_site.py). It runs each
# time, since a copied index.html needs stamping again even when nothing was linked.
find_program(TS_BROTLI brotli REQUIRED)   # Debian's brotli: scripts/setup.sh web installs it
add_custom_target(tapsphere-site ALL
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/finish_site.py ${TS_SITE} ${TS_BROTLI}
  DEPENDS tapsphere ${CMAKE_SOURCE_DIR}/web/finish_site.py
  COMMENT "Naming the page's files after the build, its offline copy and compressed copies")

# Checks the desktop's tests run under node: MD5 against the RFC 1321 suite, and the compat
# number conversions (compared with the native build's output of the same program).
foreach(check md5_check charconv_probe)
  add_executable(${check} ${CMAKE_SOURCE_DIR}/tests/web/${check}.cpp)
  target_include_directories(${check} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${check} PRIVATE ts_checksums)
  target_link_options(${check} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1)
  set_target_properties(${check} PROPERTIES SUFFIX ".js")
endforeach()
