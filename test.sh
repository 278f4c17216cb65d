#!/usr/bin/env bash
# test.sh - installs what is missing, builds everything and runs the whole test suite.
# With KORVANE_SANITIZE=ON it builds into build-asan with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
sanitize="${KORVANE_SANITIZE:-OFF}"
dir=build
if [ "$sanitize" = "ON" ]; then
  dir=build-asan
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
