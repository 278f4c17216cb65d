#!/usr/bin/env bash
# run.sh - builds the game from another CMake project that adds this one with add_subdirectory.
#
# Usage: tests/subproject/run.sh [BUILD_DIR]   (default: a scratch folder, removed afterwards)
# The outer project is written to a scratch folder, so that neither its source
# nor its build folder is ours. It checks that tests and benchmarks stay off
# there, builds the game, and runs it for a moment on SDL's dummy video driver.
# First, since tests, benchmarks and the Windows files are not configured there,
# no CMake file below the top may name CMAKE_SOURCE_DIR or CMAKE_BINARY_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-subproject.XXXXXX")"
trap 'rm -rf "$work"' EXIT
build="${1:-$work/build}"

# Below the top level a place is named from this project or the current
# folder: CMAKE_SOURCE_DIR and CMAKE_BINARY_DIR are the outer project's there.
if found="$(cd "$root" && git ls-files -- '*CMakeLists.txt' '*.cmake' | grep -v '^CMakeLists.txt$' |
  xargs grep -n 'CMAKE_SOURCE_DIR\|CMAKE_BINARY_DIR')"; then
  echo "run.sh: the outer project's folders named below the top level:" >&2
  echo "$found" >&2
  exit 1
fi

mkdir -p "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(Outer LANGUAGES C CXX)
add_subdirectory("$root" korvane)
foreach(target test_app test_platform render_bench bmp_fuzz_target)
  if(TARGET \${target})
    message(FATAL_ERROR "\${target} is built although Korvane is not the top-level project")
  endif()
endforeach()
if(NOT TARGET korvane)
  message(FATAL_ERROR "no korvane target")
endif()
CMAKE

cmake -S "$work/outer" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$build" --target korvane
game="$build/korvane/korvane"
[ -x "$game" ] || { echo "run.sh: no game at $game" >&2; exit 1; }

# The game plays until Esc: still running after two seconds is a start that worked.
status=0
SDL_VIDEODRIVER=dummy timeout 2 "$game" >"$work/game.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  echo "run.sh: the game built as a subproject ended with status $status:" >&2
  cat "$work/game.log" >&2
  exit 1
fi
echo "run.sh: the game builds and starts as a subproject ($game)"
