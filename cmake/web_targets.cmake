# The web build's programs: the game's main() for node (headless runs, compared line for line
# with the desktop's) and, once the web backend is there, the page.
add_executable(tapsphere-node src/app/main.cpp)
target_link_libraries(tapsphere-node PRIVATE ts_app)
# NODERAWFS: node's own files, so --data-dir and the asset folder are the host's.
target_link_options(tapsphere-node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sEXIT_RUNTIME=1 -sTOTAL_STACK=1048576)
set_target_properties(tapsphere-node PROPERTIES SUFFIX ".js")
