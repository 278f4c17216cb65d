#!/usr/bin/env bash
# whole_program.sh - the real game measured from outside: CPU of the game and the X server, peak memory, start-up, input-to-screen latency, pad polling.
# Usage: bench/whole_program.sh [build-dir] [seconds]   (a Release build is what the README quotes; seconds per load phase, 10 by default)
# Every run gets its own Xvfb (-displayfd), so runs never collide. Keys go in
# through XTEST, the pad is the virtual one preloaded into the game, and each
# latency ends at the XDamage event after which the screen shows the change.
set -euo pipefail
build="${1:-build-rel}"
seconds="${2:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
resources="$here/../resources"
tool="$build/bench/korvane_outside"
pad="$build/virtual_pad.so"
for f in "$build/korvane" "$tool" "$pad"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f: build $build first" >&2; exit 1; }
done
type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ "$type" = "Release" ] || echo "note: $build is a '$type' build; the README quotes Release" >&2
# A run whose game does not end with exit code 0 is still reported, with a note.
run() { "$tool" --game "$build/korvane" --resources "$resources" "$@" || echo "  (that run: see standard error)" >&2; }

echo "Game and X server CPU in % of one core over ${seconds} s after the first second; peak RSS (VmHWM) of the game;"
echo "poll interval = time between the game's reads of the pad (median / p95, ms). Busy = a key every 50 ms; held = one key held down."
echo
echo "| pad | screen | phase | game CPU % | X server CPU % | game peak RSS MB | poll interval ms |"
echo "|---|---|---|---|---|---|---|"
for screen in 640x480 1920x1080; do
  run --screen "$screen" --idle "$seconds" --busy "$seconds"
  run --screen "$screen" --preload "$pad" --idle "$seconds" --busy "$seconds"
done
run --screen 3840x2160 --preload "$pad" --busy "$seconds"
# Auto-repeat, and a flood of 20,000 keys as fast as the server takes them
# and paced at 1,000 a second (the row says how fast and what a key cost).
run --held "$seconds" --flood 20000
run --flood 10000 --flood-rate 1000
"$tool" --wake-floor "$seconds"
KORVANE_RENDERER=software run --screen 1920x1080 --label "no pad, KORVANE_RENDERER=software" --idle "$seconds"
echo
echo "| start-up: exec to the first frame on screen | | screen | runs | median ms | p95 ms | max ms |"
echo "|---|---|---|---|---|---|---|"
run --startups 20
run --startups 20 --preload "$pad"
echo
echo "| latency: input to the damage that shows it | | screen | samples | median ms | p95 ms | p99 ms | max ms | missed |"
echo "|---|---|---|---|---|---|---|---|---|"
run --keys 200
run --screen 3840x2160 --keys 200
run --preload "$pad" --pad-moves 200
