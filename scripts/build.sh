#!/usr/bin/env bash
# Sets up and builds the optimised program at build/stillshot (preset "default").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
