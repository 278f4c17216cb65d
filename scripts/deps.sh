#!/usr/bin/env bash
# deps.sh - installs the Debian packages Korvane needs (only what is missing).
#
#   scripts/deps.sh --play [PACKAGE...]   what building and running the game need (./play.sh)
#   scripts/deps.sh [--test] [PACKAGE...] that and the test, benchmark and packaging tools (./test.sh)
#
# Further package names given as arguments are installed too.
set -euo pipefail
play=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core python3-fonttools
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
  xvfb xdotool imagemagick x11-utils libx11-dev libxdamage-dev libxtst-dev weston libwayland-dev
  clang libclang-rt-14-dev
  appstream desktop-file-utils file lintian man-db
)
packages=("${play[@]}")
case "${1:-}" in
  --play) shift ;;
  --test) shift; packages+=("${test[@]}") ;;
  *) packages+=("${test[@]}") ;;
esac
packages+=("$@")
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
