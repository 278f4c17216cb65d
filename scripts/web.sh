#!/usr/bin/env bash
# web.sh - builds the game for the web into build-web/ and serves it on 127.0.0.1, printing the address.
#
#   scripts/web.sh            install what is missing, build, serve on port 8000 (or $KORVANE_WEB_PORT)
#   scripts/web.sh --build    install what is missing and build only
#   scripts/web.sh --dist [DIR]  build, then the folder and zip to put on a web server (packaging/web/dist.py)
# FreeType is built from Debian's source package, fetched once into build-web/_deps.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${KORVANE_WEB_BUILD:-$root/build-web}
scripts/deps.sh --play emscripten dpkg-dev xz-utils python3-fonttools

# One line on stderr for what could not be done, and out with an error.
die() {
  echo "web.sh: $*" >&2
  exit 1
}

# apt-get source with a private list of source archives, so that the
# machine's own apt configuration stays as it is. Prints the tree's path;
# on failure, says what failed in one line (apt's own words go to a log).
freetype_source() {
  local deps=$out/_deps
  local tree=$deps/freetype
  if [ -f "$tree/src/base/ftbase.c" ]; then
    echo "$tree"
    return
  fi
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian-security $suite-security main
LIST
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  local log=$deps/fetch.log
  : >"$log"
  # apt-get update reports an unreachable archive as a warning and succeeds;
  # the list it left says whether the sources came.
  apt-get "${opts[@]}" update -qq >>"$log" 2>&1 || true
  compgen -G "$apt/lists/*Sources*" >/dev/null ||
    die "cannot fetch the list of Debian's source packages from deb.debian.org (no network?); see $log"
  rm -rf "$deps/src" && mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get "${opts[@]}" source --download-only -qq freetype) >>"$log" 2>&1 ||
    die "cannot download FreeType's source package from deb.debian.org (no network?); see $log"
  rm -rf "$tree"
  dpkg-source --no-check -x "$deps"/src/freetype_*.dsc "$tree" >>"$log" 2>&1 ||
    die "cannot unpack FreeType's source package; see $log"
  echo "$tree"
}

# A failure inside the command substitution ends the script too.
ft=$(freetype_source) || exit 1
export NODE_PATH=/usr/share/nodejs
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE="${KORVANE_WEB_BUILD_TYPE:-MinSizeRel}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" -DKORVANE_FREETYPE_SOURCE="$ft" \
  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF >/dev/null
cmake --build "$out" --target korvane

if [ "${1:-}" = "--build" ]; then
  exit 0
fi
[ "${1:-}" != "--dist" ] || exec python3 packaging/web/dist.py "$out" ${2:+"$2"}
port=${KORVANE_WEB_PORT:-8000}
echo "Korvane in the browser: http://127.0.0.1:$port/korvane.html  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
