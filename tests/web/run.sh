#!/usr/bin/env bash
# run.sh - builds the web version (scripts/web.sh) and plays it in headless Chromium (browser_test.py);
# script_test.py checks what web.sh says without the network.
# Installs what is missing (emscripten, chromium, Xvfb) with the project's package script. The page's
# first frame is compared with the native program's when there is one ($KORVANE_BINARY, by
# default build/korvane, which ./test.sh builds).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh --play chromium python3 xvfb xdotool imagemagick
scripts/web.sh --build
KORVANE_WEB_BUILD="${KORVANE_WEB_BUILD:-$PWD/build-web}" KORVANE_BINARY="${KORVANE_BINARY:-$PWD/build/korvane}" \
  python3 tests/web/browser_test.py -v
KORVANE_WEB_BUILD="${KORVANE_WEB_BUILD:-$PWD/build-web}" python3 tests/web/rumble_test.py -v
python3 tests/web/script_test.py -v
# The hostile pads and the pads' paths again on a page built with AddressSanitizer, which stops the
# page at any access of the program's memory out of bounds (the FreeType source is the first build's).
asan="${KORVANE_WEB_ASAN_BUILD:-$PWD/build-web-asan}"
KORVANE_WEB_BUILD="$asan" KORVANE_WEB_SANITIZE=address \
  KORVANE_WEB_DEPS="${KORVANE_WEB_BUILD:-$PWD/build-web}/_deps" scripts/web.sh --build
KORVANE_WEB_BUILD="$asan" KORVANE_BINARY=/nonexistent \
  python3 tests/web/browser_test.py -v HostileSetUps IdenticalPads StandardGamepad PlainJoystick
# The distributable folder (scripts/web.sh --dist): installable, offline after one visit, updated.
KORVANE_WEB_BUILD="${KORVANE_WEB_BUILD:-$PWD/build-web}" python3 tests/web/release_test.py -v
