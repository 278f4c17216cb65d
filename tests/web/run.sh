#!/usr/bin/env bash
# run.sh - builds the web version (scripts/web.sh) and plays it in headless Chromium (browser_test.py).
# Installs what is missing (emscripten, chromium) with the project's package script.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh --play chromium python3
scripts/web.sh --build
KORVANE_WEB_BUILD="${KORVANE_WEB_BUILD:-$PWD/build-web}" python3 tests/web/browser_test.py -v
