# mingw-w64.cmake - toolchain file: cross-compile the game for 64-bit Windows with mingw-w64.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
#
# The headers and import libraries come from the mingw-w64 SDK (Debian:
# g++-mingw-w64-x86-64); resources/korvane.rc goes through its windres.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANE_MINGW_TRIPLET x86_64-w64-mingw32 CACHE STRING "Target triplet of the mingw-w64 tools")
set(CMAKE_C_COMPILER ${KORVANE_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime is linked in, so the .exe needs no DLL beyond
# the system's (a bare Wine prefix or Windows install has no libstdc++).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
