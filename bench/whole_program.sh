#!/usr/bin/env bash
# whole_program.sh - the real game under Xvfb: CPU and peak memory over 10 s, start-up and key latency.
# Usage: bench/whole_program.sh [build-dir]   (a Release build is what the README quotes)
set -euo pipefail
build="${1:-build-rel}"
display=":$((70 + RANDOM % 20))"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
export DISPLAY="$display"
echo "== 10 s paced run"
# SIGTERM after 10 s is the system's close request: the game ends with code 0.
/usr/bin/time -f "cpu %P of one core, user %U s, system %S s, peak RSS %M KiB, exit %x" \
  timeout --preserve-status -s TERM 10 "$build/korvane"
echo "== probe"
"$build/bench/korvane_probe" 200
