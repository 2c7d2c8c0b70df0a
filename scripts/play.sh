#!/usr/bin/env bash
# Sets up, builds and plays the game: in a window where a display is available; otherwise headless,
# with a scripted first tap, printing what happens.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -x build/stillshot ]; then
  echo "play: bringing build/stillshot up to date" >&2
else
  echo "play: building build/stillshot; a first build takes several minutes, its steps follow" >&2
fi
# The whole log is kept for a failure; meanwhile only the build's "[step/steps] ..." lines are shown.
log=$(mktemp)
set +e
bash scripts/build.sh 2>&1 | tee "$log" | grep --line-buffered -E '^(setup:|\[[0-9]+/[0-9]+\])' >&2
build_status=${PIPESTATUS[0]}
set -e
if [ "$build_status" -ne 0 ]; then
  cat "$log" >&2
  rm -f "$log"
  echo "play: the build failed (see above)" >&2
  exit 1
fi
rm -f "$log"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/stillshot play "$@"
fi
echo "no display: running headless with a tap at 0.5 s" >&2
exec build/stillshot run --seconds 4 --input assets/input/first-tap.json --trace - \
  --trace-kinds scene,event,log,text,end "$@"
