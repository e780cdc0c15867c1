# The layers of src/, bottom first. Each layer is one folder and one library, and it may include
# the layers it names here and, through them, everything they may include. CMakeLists.txt builds
# one library per layer, links exactly these and shows each library only the folders of the
# layers it may use; cmake/check_layers.cmake scans every #include in src/ against the same table,
# which also catches a header that only a higher layer happens to compile.
set(TS_LAYERS)
macro(ts_layer name dir)
  list(APPEND TS_LAYERS ${name})
  set(TS_LAYER_${name}_DIR ${dir})
  set(TS_LAYER_${name}_USES ${ARGN})
endmacro()

# Pure code every program may share: no engine, no game.
ts_layer(text           src/text)
ts_layer(build_settings src/build_settings)
ts_layer(checksums      src/checksums            build_settings)

# The engine and the narrow interfaces to the outside world, each with its implementations.
ts_layer(engine         src/platform/engine      text)
ts_layer(net            src/platform/net)
ts_layer(files          src/platform/files       engine)
ts_layer(store          src/platform/store       files engine)
ts_layer(device         src/platform/device      engine)
ts_layer(share          src/platform/share       device engine)
ts_layer(ads            src/platform/ads         engine build_settings)
ts_layer(gameservices   src/platform/gameservices store files engine)

# The drawing both windowed backends share: OpenGL ES 3.0 calls that are WebGL 2 calls too, and
# the text layout over a backend's fonts.
ts_layer(gl             src/platform/gl          device engine)

# The backends: they drive the engine and implement the interfaces, and know nothing of the game.
ts_layer(headless       src/platform/headless    engine files store device share ads gameservices)
ts_layer(sdl            src/platform/sdl         gl engine files store device share ads gameservices)
ts_layer(web            src/platform/web         gl net engine files store device share ads gameservices)

# The two-player wire: the texts on the wire, shared by the game, the room service and the tool.
ts_layer(wire           src/twoplayer/wire       checksums net text)

# The game, bottom first.
ts_layer(services       src/services             checksums text engine files store device share ads
                                                 gameservices)
ts_layer(menus          src/menus                services)
ts_layer(twoplayer      src/twoplayer            wire services)
ts_layer(scenes         src/scenes               menus services)
ts_layer(gameplay       src/gameplay             menus twoplayer services)
ts_layer(content        src/content              gameplay scenes menus twoplayer services)

# The programs.
ts_layer(rooms          src/rooms                wire)
ts_layer(app            src/app                  content rooms headless sdl web)
ts_layer(tool           src/tool                 app gameplay wire)
