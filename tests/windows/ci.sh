#!/usr/bin/env bash
# ci.sh - installs what the Windows build and its Wine run need, then runs tests/windows/run_under_wine.sh.
#
# run_under_wine.sh builds the Windows programs and the native ones from the
# same tree, runs the conformance programs on both sides and the game's key
# script on both, and compares them.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh g++-mingw-w64-x86-64 wine wine64
exec tests/windows/run_under_wine.sh "$@"
