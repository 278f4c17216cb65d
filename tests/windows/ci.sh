#!/usr/bin/env bash
# ci.sh - installs what the Windows build and its Wine run need, then runs tests/windows/run_under_wine.sh.
#
# Arguments are passed on to run_under_wine.sh. Without them it cross-builds
# build-win and uses build/korvane when an earlier step built it (else it
# builds the native game into build-native).
set -euo pipefail
cd "$(dirname "$0")/../.."
packages=(
  cmake make
  g++-mingw-w64-x86-64 wine wine64
  xvfb xdotool imagemagick python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# The native side builds from source when build/korvane is not there yet.
[ -x build/korvane ] || scripts/deps.sh
exec tests/windows/run_under_wine.sh "$@"
