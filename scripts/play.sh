#!/usr/bin/env bash
# Sets up, builds and plays the game: in a window where a display is available; otherwise headless,
# with a scripted first tap, printing what happens.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
if ! bash scripts/build.sh >"$log" 2>&1; then
  cat "$log" >&2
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
