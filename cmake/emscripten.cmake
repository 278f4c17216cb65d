# emscripten.cmake - toolchain for the web build: Debian's emscripten, whose tools need Debian's node modules.
#
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
#         -DKORVANE_FREETYPE_SOURCE=<unpacked FreeType source>
# scripts/web.sh does this, FreeType's source included.
set(KORVANE_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Where emscripten is installed")
if(DEFINED ENV{EMSCRIPTEN} AND EXISTS "$ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake")
  set(KORVANE_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN}" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${KORVANE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten not found in ${KORVANE_EMSCRIPTEN_ROOT} (apt-get install emscripten)")
endif()

# emcc's last link step runs node scripts that need acorn; Debian ships it
# in its node module folder, where a node from elsewhere does not look.
set(KORVANE_NODE_PATH "/usr/share/nodejs" CACHE PATH "Node modules that emscripten's tools need")
set(ENV{NODE_PATH} "${KORVANE_NODE_PATH}")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KORVANE_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KORVANE_NODE_PATH})

include("${KORVANE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
