#!/usr/bin/env bash
# ci.sh - installs what the Windows build and its Wine runs need, then runs tests/windows/run_under_wine.sh and installer_test.py.
#
# run_under_wine.sh builds the Windows programs and the native ones from the
# same tree, runs the conformance programs on both sides and the game's key
# script on both, and compares them. installer_test.py makes the installer
# (NSIS) and the ZIP and installs, plays and uninstalls the game under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/deps.sh g++-mingw-w64-x86-64 wine wine64 nsis
tests/windows/run_under_wine.sh "$@"
python3 tests/windows/installer_test.py
