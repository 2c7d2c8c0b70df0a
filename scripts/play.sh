#!/usr/bin/env bash
# Sets up, builds and runs the game on the shipped content, printing what happens.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
exec build/stillshot run --seconds 5 --trace - --trace-kinds scene,event,log,text,end "$@"
