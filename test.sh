#!/usr/bin/env bash
# test.sh - installs what is missing, builds everything and runs the whole test suite.
#
# KORVANE_SANITIZE=ON builds into build-asan with AddressSanitizer and UBSan.
# KORVANE_WERROR=ON (as CI sets it) makes every compiler warning an error.
# Extra arguments go to ctest, e.g. ./test.sh -L package or ./test.sh -LE soak.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test
preset=test
[ "${KORVANE_SANITIZE:-OFF}" = "ON" ] && preset=asan
cmake --preset "$preset" -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
