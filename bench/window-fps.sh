#!/usr/bin/env bash
# The window's frame rate on software GL, as a player sees it: `stillshot play` of a level in a
# 540x960 window under Xvfb, a passive bot tapping it into motion, on two cores (Mesa's llvmpipe
# with two rasteriser threads, the program pinned to CPUs 0 and 1). From the run's trace it prints
# the frames a second travelling to the first fight and during that fight (time slowed, the
# vignette on). The window is paced to the display's 60 Hz, so 60 is the most it shows.
#
#   bench/window-fps.sh [BUILD_DIR] [LEVEL...]     default: build, levels 1 5 10
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
levels=("${@:-1 5 10}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for level in ${levels[@]}; do
  LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 0,1 \
    "$build/stillshot" play --scene "$level" --seconds 40 --bot passive \
    --prefs "$work/prefs.json" --trace "$work/trace.jsonl" --trace-kinds routine >/dev/null 2>&1 || true
  python3 - "$level" "$work/trace.jsonl" <<'PY'
import json, sys
level, path = sys.argv[1], sys.argv[2]
combat = [json.loads(line) for line in open(path)
          if '"routine":"Combat"' in line]
start = next((r for r in combat if r.get("what") == "start"), None)
finish = next((r for r in combat if r.get("what") == "finish"), None)
if start is None or finish is None:
    print(f"level {level}: no whole fight in the run")
    sys.exit(0)
travel = start["frame"] / start["real"]
fight = (finish["frame"] - start["frame"]) / (finish["real"] - start["real"])
print(f"level {level}: {travel:.1f} fps travelling to the first fight, {fight:.1f} fps during it")
PY
done
