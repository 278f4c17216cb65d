#!/usr/bin/env bash
# play.sh - installs what is missing, builds Korvane and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --play
cmake --preset play >/dev/null
cmake --build --preset play
exec build/korvane
