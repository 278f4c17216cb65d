#!/usr/bin/env bash
# ci.sh - installs what the Windows build and its Wine run need, then runs tests/windows/run_under_wine.sh.
#
# Arguments are passed on to run_under_wine.sh. Without them it cross-builds
# build-win and uses build/korvane when an earlier step built it (else it
# builds the native game into build-native).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh g++-mingw-w64-x86-64 wine wine64
exec tests/windows/run_under_wine.sh "$@"
