#!/usr/bin/env bash
# run.sh - fuzzes the .bmp reader for a while with the fuzz target CMake builds (KORVANE_FUZZ, clang).
#
# Usage: tests/fuzz/run.sh [SECONDS] [BUILD_DIR]   (default 90 s, build)
# Builds the bmp_fuzz_target of BUILD_DIR first. Works on a copy of
# tests/fuzz/corpus in a scratch folder, so the checkout is never written.
# Exits non-zero on any finding (crash, over-read, undefined behaviour, leak,
# time-out, oversized allocation) and keeps the scratch folder with the
# offending input; prints the run's figures either way.
set -euo pipefail
seconds="${1:-90}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${2:-$root/build}"
if ! cmake --build "$build" --target bmp_fuzz_target; then
  echo "run.sh: cannot build the fuzz target in $build (configure it with clang++ installed, KORVANE_FUZZ=ON)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/korvane-fuzz.XXXXXX")"
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

cp -r "$here/corpus" "$work/corpus"

status=0
"$build/tests/fuzz/bmp_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" > "$work/log" 2>&1 || status=$?

# Figures: the last status line (coverage, features, corpus) and the final stats.
last="$(grep -E '^#[0-9]+' "$work/log" | tail -n 1 || true)"
stat() { sed -n "s/^stat::$1: *//p" "$work/log" | tail -n 1; }
echo "bmp_fuzz: $(stat number_of_executed_units) execs, $(stat average_exec_per_sec)/s, budget ${seconds} s," \
  "peak RSS $(stat peak_rss_mb) MB, seed inputs $(ls "$here/corpus" | wc -l)"
echo "bmp_fuzz: last status: ${last:-none}"

findings="$(ls "$work" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || true)"
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  keep=1
  echo "bmp_fuzz: FINDING (exit $status); log and inputs kept in $work" >&2
  grep -E 'ERROR|SUMMARY|runtime error|==[0-9]+==' "$work/log" | head -n 20 >&2 || true
  for f in $findings; do
    echo "--- $work/$f" >&2
    od -A d -t x1 "$work/$f" | head -n 20 >&2
  done
  exit 1
fi
echo "bmp_fuzz: no findings"
