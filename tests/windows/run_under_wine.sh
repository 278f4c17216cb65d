#!/usr/bin/env bash
# run_under_wine.sh - the Windows build under Wine against the native build of the same sources: conformance programs, then the game playing one key script.
#
# Usage: tests/windows/run_under_wine.sh
#
# Builds, from the working tree as it is:
#   $KORVANE_WIN_BUILD (default build-win): korvane.exe (mingw-w64), and in
#     its conformance/ folder the conformance programs and overlay_text.exe;
#   $KORVANE_NATIVE_BUILD (default build-wine-native): the native korvane,
#     the same conformance programs and overlay_text, on our layer.
# Then runs the conformance programs on our layer and under Wine (a closing
# count for each side), and each game on an Xvfb of its own (640x480x24, the
# mode Wine's DirectDraw needs; auto-repeat only after 3 s, so a key held for
# less is one key-down), the .exe in a fresh Wine prefix under /tmp. Each game
# must show its window and a whole first frame, play tests/windows/play.py's
# key script (Q, A, Z, R, F, V, a strike on the target found in a shot, a held
# strike key, strikes on the right with C and E) and exit 0 on Escape; then
# each is started and quit with Escape $KORVANE_WINE_STARTS times (20), every
# exit counted; compare_frames.py compares the two first frames and
# compare_runs.py the two runs, step by step. Last, display_exit.exe shows
# Wine's own crash at the end of a process whose display is still alive
# (marked, see there). Exits non-zero on any failure. KORVANE_KEEP=1 keeps the shots and logs (kept anyway on a failure).
# KORVANE_WINE_RENDERER picks wined3d's renderer: gdi (the default here), gl,
# vulkan, or default.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
WINDOW_TIMEOUT=${KORVANE_WINDOW_TIMEOUT:-90}  # s; a cold Wine takes its time
EXIT_TIMEOUT=20

passed=0  # checks passed so far; the closing line counts them
failed=0
say() { echo "run_under_wine: $*"; }
pass() { say "$*"; passed=$((passed + 1)); }
fail() { say "FAIL: $*"; failed=$((failed + 1)); }
die() { fail "$*"; exit 1; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

for tool in Xvfb xdotool import wine wineboot wineserver python3 cmake; do
  command -v "$tool" >/dev/null || die "$tool is not installed (see tests/windows/ci.sh)"
done

work=$(mktemp -d /tmp/korvane-wine.XXXXXX)
pids=()   # the Xvfb servers, stopped at exit
game=""   # the program while it runs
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
trap 'failed=$((failed + ($? != 0 && failed == 0))); cleanup' EXIT

started=$(now)
win=${KORVANE_WIN_BUILD:-$repo/build-win}
native=${KORVANE_NATIVE_BUILD:-$repo/build-wine-native}
jobs=$(nproc)
# Ninja for a new build folder when there is one; an existing folder keeps its generator.
generator() { [ -f "$1/CMakeCache.txt" ] || ! command -v ninja >/dev/null || echo "-GNinja"; }
say "building the Windows programs in $win"
cmake -S "$repo" -B "$win" $(generator "$win") -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF >"$work/win-configure.log" 2>&1 ||
  { cat "$work/win-configure.log"; die "configuring the Windows build failed"; }
cmake --build "$win" --target korvane -j "$jobs" >"$work/win-build.log" 2>&1 ||
  { cat "$work/win-build.log"; die "building korvane.exe failed"; }
cmake -S "$repo/tests/conformance" -B "$win/conformance" $(generator "$win/conformance") -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
  >"$work/win-conformance-configure.log" 2>&1 ||
  { cat "$work/win-conformance-configure.log"; die "configuring the Windows conformance programs failed"; }
cmake --build "$win/conformance" -j "$jobs" >"$work/win-conformance-build.log" 2>&1 ||
  { cat "$work/win-conformance-build.log"; die "building the Windows conformance programs failed"; }
# The native side comes from the same tree, so both sides are the same commit.
say "building the native programs in $native"
cmake -S "$repo" -B "$native" $(generator "$native") -DKORVANE_BENCH=OFF >"$work/native-configure.log" 2>&1 ||
  { cat "$work/native-configure.log"; die "configuring the native build failed"; }
cmake --build "$native" -j "$jobs" --target korvane overlay_text user_conformance gdi_conformance \
  ddraw_conformance dinput_conformance >"$work/native-build.log" 2>&1 ||
  { cat "$work/native-build.log"; die "building the native programs failed"; }
exe=$win/korvane.exe
say "built in $(since "$started")s"

# Starts an Xvfb on a display it picks itself; sets $display.
start_xvfb() {
  local name=$1 fdfile=$work/$1.display i
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -ardelay 3000 3>"$fdfile" >"$work/$name.xvfb.log" 2>&1 &
  pids+=($!)
  for i in $(seq 200); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || die "$name: Xvfb did not start"
  display=:$(tr -d '\n' <"$fdfile")
}

shoot() { import -display "$1" -window root -depth 8 "rgb:$2"; }

# Runs one program until its first whole frame, shoots it, plays the key
# script, sends Escape and checks the exit code. $1 name, $2 display, $3 the
# overlay texts of its build, the rest the command.
run_game() {
  local name=$1 disp=$2 texts=$3 pid window="" t0 shot=$work/$1.rgb rc i
  shift 3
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

  if python3 "$here/play.py" "$disp" "$window" "$texts" "$work/$name.json"; then
    pass "$name: every step of the key script showed what the rules make of it"
  else
    fail "$name: a step of the key script showed something else"
  fi
  shoot "$disp" "$work/$name-last.rgb"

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

# Starts the game $3 times and quits each with Escape once its window shows,
# counting how each run ended. $1 name, $2 display, the rest the command.
# An exit that is not 0 (a crash at exit, say) fails the step, with each code.
STARTS=${KORVANE_WINE_STARTS:-20}
start_and_quit() {
  local name=$1 disp=$2 count=$3 i pid window rc codes="" clean=0
  shift 3
  for i in $(seq "$count"); do
    DISPLAY=$disp "$@" >"$work/$name-start$i.log" 2>&1 &
    pid=$!
    game=$pid
    window=""
    local deadline=$((SECONDS + WINDOW_TIMEOUT))
    while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
      window=$(DISPLAY=$disp xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n1 || true)
      [ -n "$window" ] && break
      sleep 0.05
    done
    if [ -n "$window" ]; then
      sleep 0.3  # a few frames
      DISPLAY=$disp xdotool windowfocus --sync "$window" 2>/dev/null || true
      DISPLAY=$disp xdotool key Escape
    fi
    for _ in $(seq $((EXIT_TIMEOUT * 20))); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
      codes="$codes stuck"
    fi
    rc=0
    wait "$pid" || rc=$?
    game=""
    [ -n "$window" ] || codes="$codes no-window"
    codes="$codes $rc"
    [ -n "$window" ] && [ "$rc" = 0 ] && clean=$((clean + 1))
  done
  if [ "$clean" = "$count" ]; then
    pass "$name: $count starts, each quit with Escape, $clean exits with code 0"
  else
    fail "$name: $count starts, $clean clean exits; exit codes:$codes (logs $work/$name-start*.log)"
  fi
}

# Our side first: the conformance programs, the overlay texts, the game.
if "$repo/tests/conformance/run.sh" ours "$native/tests/conformance"; then
  pass "the conformance programs pass on our layer"
else
  fail "a conformance program failed on our layer"
fi
SDL_VIDEODRIVER=dummy "$native/tests/conformance/overlay_text" >"$work/native.overlay" ||
  die "the native overlay_text failed"
start_xvfb native
say "native: Xvfb on $display"
run_game native "$display" "$work/native.overlay" env -u SDL_VIDEODRIVER "$native/korvane"
start_and_quit native "$display" "$STARTS" env -u SDL_VIDEODRIVER "$native/korvane"

start_xvfb windows
say "windows: Xvfb on $display"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the prefix would stop to offer their download.
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=$display
t=$(now)
wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; die "wineboot failed"; }
say "windows: fresh prefix booted in $(since "$t")s"
# wined3d draws DirectDraw through OpenGL by default, which under Xvfb means
# Mesa's software GL; its GDI renderer needs no GL at all.
renderer=${KORVANE_WINE_RENDERER:-gdi}
if [ "$renderer" != default ]; then
  wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d "$renderer" /f \
    >"$work/reg.log" 2>&1 || { cat "$work/reg.log"; die "cannot set the Direct3D renderer"; }
fi
say "windows: Direct3D renderer $renderer"
if "$repo/tests/conformance/run.sh" wine "$win/conformance"; then
  pass "the conformance programs pass under Wine"
else
  fail "a conformance program failed under Wine"
fi
(cd "$win/conformance" && wine ./overlay_text.exe) 2>"$work/windows.overlay.log" | tr -d '\r' >"$work/windows.overlay" ||
  { cat "$work/windows.overlay.log"; die "overlay_text.exe failed"; }
run_game windows "$display" "$work/windows.overlay" wine "$exe"
start_and_quit windows "$display" "$STARTS" wine "$exe"

# Wine's own fault, shown by the smallest program that has it: under wined3d's
# OpenGL renderer a process that ends with an exclusive full-screen DirectDraw
# display and its surfaces alive (as the game after Escape, which never
# releases them) often crashes in Wine's exit (SIGSEGV, or SIGKILL from
# wineserver); the same program releasing them first always ends well.
# Marked: the crashes are counted, not failed on; should Wine stop crashing,
# the mark fails until this becomes a plain check.
exit_runs() {  # $1 keep|release, $2 count; prints the exit codes
  local i rc codes=""
  for i in $(seq "$2"); do
    rc=0
    (cd "$win/conformance" && KORVANE_DISPLAY_EXIT=$1 timeout 60 wine ./display_exit.exe) \
      >"$work/display_exit-$1-$i.log" 2>&1 || rc=$?
    codes="$codes $rc"
  done
  echo "$codes"
}
wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gl /f >"$work/reg-gl.log" 2>&1 ||
  { cat "$work/reg-gl.log"; die "cannot set the Direct3D renderer to gl"; }
kept=$(exit_runs keep "$STARTS")
released=$(exit_runs release "$STARTS")
wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d "$renderer" /f >"$work/reg.log" 2>&1 || true
[ "$renderer" = default ] && wine reg delete 'HKCU\Software\Wine\Direct3D' /v renderer /f >"$work/reg.log" 2>&1
crashed=$(echo "$kept" | tr ' ' '\n' | grep -cv '^0*$' || true)
if [ -z "$(echo "$released" | tr -d ' 0')" ]; then
  pass "display_exit, display released before the end, gl renderer: $STARTS exits with code 0"
else
  fail "display_exit, display released before the end, gl renderer: exit codes$released"
fi
if [ "$crashed" -gt 0 ]; then
  pass "known difference of Wine: display_exit ending with its display alive, gl renderer: $crashed of $STARTS ended badly (codes$kept)"
else
  fail "display_exit ending with its display alive never crashed under Wine's gl renderer: the mark no longer holds"
fi

if python3 "$here/compare_frames.py" "$work/windows.rgb" "$work/native.rgb" "$repo/resources"; then
  pass "the first frames match"
else
  fail "the Windows build's first frame differs from the native one's"
fi
if python3 "$here/compare_runs.py" "$work/windows.json" "$work/native.json"; then
  pass "both runs of the key script show the same after every step"
else
  fail "the runs of the key script differ"
fi
say "done in $(since "$started")s"
[ "$failed" = 0 ]
