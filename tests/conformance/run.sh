#!/usr/bin/env bash
# run.sh - runs the conformance programs of one build on one side and prints that side's closing count.
#
# Usage: tests/conformance/run.sh ours DIR   (programs built on our layer, in DIR)
#        tests/conformance/run.sh wine DIR   (the .exe files in DIR, under the Wine set up by the caller:
#                                             WINEPREFIX, DISPLAY)
# Each program prints its own "<program>: N passed, N failed"; a program that
# ends without one (a crash) counts as one failed check. The last line is
# "<side>: N passed, N failed"; the exit code is 0 only when nothing failed.
set -uo pipefail
side=${1:-}
dir=${2:-}
case "$side" in
  ours) suffix="" ;;
  wine) suffix=".exe" ;;
  *) echo "usage: $0 ours|wine DIR" >&2; exit 2 ;;
esac
[ -d "$dir" ] || { echo "run.sh: no such directory: $dir" >&2; exit 2; }
dir=$(cd "$dir" && pwd)
passed=0
failed=0
for name in user gdi ddraw dinput; do
  program=$dir/${name}_conformance$suffix
  if [ ! -f "$program" ]; then
    echo "$side: ${name}_conformance$suffix was not built"
    failed=$((failed + 1))
    continue
  fi
  log=$(mktemp)
  # The programs write files of their own into the working directory.
  if [ "$side" = wine ]; then
    # Wine's console ends lines with CR LF.
    (cd "$dir" && timeout 300 wine "$program") 2>&1 | tr -d '\r' >"$log"
  else
    (cd "$dir" && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} timeout 300 "$program") >"$log" 2>&1
  fi
  rc=$?
  grep -v ': [0-9]* passed, [0-9]* failed$' "$log" | sed "s/^/$side: /" || true
  count=$(grep -E "^${name}_conformance: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -n1)
  rm -f "$log"
  if [ -z "$count" ]; then
    echo "$side: ${name}_conformance ended (exit code $rc) without its count"
    failed=$((failed + 1))
    continue
  fi
  echo "$side: $count"
  p=$(sed -E 's/.*: ([0-9]+) passed, ([0-9]+) failed$/\1/' <<<"$count")
  f=$(sed -E 's/.*: ([0-9]+) passed, ([0-9]+) failed$/\2/' <<<"$count")
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then
    echo "$side: ${name}_conformance exited with $rc"
    failed=$((failed + 1))
  fi
done
echo "$side: $passed passed, $failed failed"
[ "$failed" = 0 ]
