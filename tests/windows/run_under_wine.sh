#!/usr/bin/env bash
# run_under_wine.sh - the Windows build under Wine and Xvfb, its first frame against the native build's.
#
# Usage: tests/windows/run_under_wine.sh [KORVANE_EXE [NATIVE_KORVANE]]
#
# Without KORVANE_EXE it cross-builds one into $KORVANE_WIN_BUILD (default
# build-win) with cmake/mingw-w64.cmake; without NATIVE_KORVANE it takes
# build/korvane, or builds the game alone into $KORVANE_NATIVE_BUILD (default
# build-native). Each program runs on its own Xvfb (640x480x24, a free display),
# the .exe in a fresh Wine prefix under /tmp. Each must show its window, draw
# a whole frame, and exit 0 on Escape; then compare_frames.py compares the two
# first frames. Exits non-zero on any failure. KORVANE_KEEP=1 keeps the shots
# and logs; they are kept anyway when something failed. KORVANE_WINE_RENDERER
# picks wined3d's renderer: gdi (the default here), gl, vulkan, or default.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
exe=${1:-}
native=${2:-}
WINDOW_TIMEOUT=${KORVANE_WINDOW_TIMEOUT:-90}  # s; a cold Wine takes its time
EXIT_TIMEOUT=20

passed=0  # checks passed so far; the closing line counts them
say() { echo "run_under_wine: $*"; }
pass() { say "$*"; passed=$((passed + 1)); }
die() { say "FAIL: $*"; exit 1; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

for tool in Xvfb xdotool import wine wineboot wineserver python3 cmake; do
  command -v "$tool" >/dev/null || die "$tool is not installed (see tests/windows/ci.sh)"
done

started=$(now)
if [ -z "$exe" ]; then
  dir=${KORVANE_WIN_BUILD:-$repo/build-win}
  say "building the Windows program in $dir"
  cmake -S "$repo" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF >/dev/null
  cmake --build "$dir" --target korvane -j "$(nproc)" >/dev/null
  exe=$dir/korvane.exe
fi
if [ -z "$native" ]; then
  if [ -x "$repo/build/korvane" ]; then
    native=$repo/build/korvane
  else
    dir=${KORVANE_NATIVE_BUILD:-$repo/build-native}
    say "building the native program in $dir"
    cmake -S "$repo" -B "$dir" -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF >/dev/null
    cmake --build "$dir" --target korvane -j "$(nproc)" >/dev/null
    native=$dir/korvane
  fi
fi
[ -f "$exe" ] || die "no such program: $exe"
[ -x "$native" ] || die "no such program: $native"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
say "windows program: $exe"
say "native program:  $native"

work=$(mktemp -d /tmp/korvane-wine.XXXXXX)
pids=()   # the Xvfb servers, stopped at exit
game=""   # the program while it runs
failed=1
cleanup() {
  local pid
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
  if [ -d "$work/prefix" ]; then WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$failed" = 0 ] && [ "${KORVANE_KEEP:-0}" != 1 ]; then
    rm -rf "$work"
  else
    say "shots and logs kept in $work"
  fi
  say "$passed passed, $failed failed"
}
trap cleanup EXIT

# Starts an Xvfb on a display it picks itself; sets $display.
start_xvfb() {
  local name=$1 fdfile=$work/$1.display i
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fdfile" >"$work/$name.xvfb.log" 2>&1 &
  pids+=($!)
  for i in $(seq 200); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || die "$name: Xvfb did not start"
  display=:$(tr -d '\n' <"$fdfile")
}

shoot() { import -display "$1" -window root -depth 8 "rgb:$2"; }

# Runs one program until its first whole frame, shoots it, sends Escape and
# checks the exit code. $1 name, $2 display, the rest the command.
run_game() {
  local name=$1 disp=$2 pid window="" t0 shot=$work/$1.rgb rc i
  shift 2
  t0=$(now)
  DISPLAY=$disp "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  game=$pid
  local deadline=$((SECONDS + WINDOW_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    window=$(DISPLAY=$disp xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.log"; die "$name: exited before showing its window"; }
    sleep 0.05
  done
  [ -n "$window" ] || { cat "$work/$name.log"; die "$name: no window after ${WINDOW_TIMEOUT}s"; }
  pass "$name: window $window shown after $(since "$t0")s"
  local shown=$(now)
  for i in $(seq 200); do
    shoot "$disp" "$shot"
    python3 "$here/compare_frames.py" --drawn "$shot" && break
    sleep 0.05
  done
  python3 "$here/compare_frames.py" --drawn "$shot" || die "$name: no whole frame on the screen"
  pass "$name: first whole frame shot $(since "$shown")s after the window showed"
  convert -size 640x480 -depth 8 "rgb:$shot" "$work/$name.png" 2>/dev/null || true

  DISPLAY=$disp xdotool windowfocus --sync "$window" 2>/dev/null || true
  DISPLAY=$disp xdotool key Escape
  for i in $(seq $((EXIT_TIMEOUT * 20))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && die "$name: still running ${EXIT_TIMEOUT}s after Escape"
  rc=0
  wait "$pid" || rc=$?
  game=""
  [ "$rc" = 0 ] || { cat "$work/$name.log"; die "$name: exit code $rc after Escape, expected 0"; }
  pass "$name: exit code 0 after Escape"
}

start_xvfb native
say "native: Xvfb on $display"
run_game native "$display" env -u SDL_VIDEODRIVER "$native"

start_xvfb windows
say "windows: Xvfb on $display"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the prefix would stop to offer their download.
export WINEDLLOVERRIDES="mscoree,mshtml="
t=$(now)
DISPLAY=$display wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; die "wineboot failed"; }
say "windows: fresh prefix booted in $(since "$t")s"
# wined3d draws DirectDraw through OpenGL by default, which under Xvfb means
# Mesa's software GL; its GDI renderer needs no GL at all.
renderer=${KORVANE_WINE_RENDERER:-gdi}
if [ "$renderer" != default ]; then
  DISPLAY=$display wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d "$renderer" /f \
    >"$work/reg.log" 2>&1 || { cat "$work/reg.log"; die "cannot set the Direct3D renderer"; }
fi
say "windows: Direct3D renderer $renderer"
run_game windows "$display" wine "$exe"

python3 "$here/compare_frames.py" "$work/windows.rgb" "$work/native.rgb" "$repo/resources" \
  || die "the Windows build's first frame differs from the native one's"
pass "the first frames match"
failed=0
say "passed in $(since "$started")s"
