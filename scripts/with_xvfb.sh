#!/usr/bin/env bash
# with_xvfb.sh - runs a command on its own Xvfb, on a display number the server picks (-displayfd).
#
#   scripts/with_xvfb.sh [--screen WxHxD] COMMAND [ARG...]
#
# The command sees DISPLAY (and XVFB_PID); its exit status is the script's.
# Parallel runs never collide. The default screen is 640x480x24. Python
# tests use tests/support/xvfb.py, which starts the server the same way.
set -euo pipefail
screen=640x480x24
if [ "${1:-}" = "--screen" ]; then
  screen="$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] COMMAND [ARG...]" >&2; exit 2; }

fifo_dir="$(mktemp -d "${TMPDIR:-/tmp}/korvane-xvfb.XXXXXX")"
mkfifo "$fifo_dir/display"
# -noreset: a server that resets when its last client goes hangs up on one
# connecting meanwhile (see tests/support/xvfb.py).
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
# The server writes its number once it accepts connections; a read that gets
# nothing means it did not start.
number=""
read -r -t 20 number <"$fifo_dir/display" || true
[ -n "$number" ] || { echo "with_xvfb.sh: Xvfb did not start (screen $screen)" >&2; exit 1; }
export DISPLAY=":$number" XVFB_PID="$xvfb"
unset SDL_VIDEODRIVER
status=0
"$@" || status=$?
exit "$status"
