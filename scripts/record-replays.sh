#!/usr/bin/env bash
# Records the regression replays of tests/replays/ anew: real games in a window on a virtual X display,
# played with xdotool clicks. Run it after a change of behaviour, then check that each game still
# ends as its name says (the test suite replays them and checks their outcome and hash).
#
# Each game is a scene and a list of clicks, "SECONDS X Y" in window points from the top-left
# corner, timed from the game's first frame.
#
# Needs Xvfb, xdotool and a build (bash scripts/build.sh). Usage: scripts/record-replays.sh [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
stillshot=${STILLSHOT:-build/stillshot}
out=tests/replays
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "record-replays: needs $tool (Debian package ${tool,,})" >&2; exit 1; }
done
[ -x "$stillshot" ] || { echo "record-replays: build first: bash scripts/build.sh" >&2; exit 1; }

# A free display, chosen by Xvfb itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "record-replays: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# Plays SCENE for SECONDS in a window, clicking the clicks read from standard input, and records it;
# more arguments go to `play`.
record() {
  local name=$1 scene=$2 seconds=$3
  shift 3
  local prefs="$work/$name-prefs.json"
  rm -f "$prefs"
  local trace="$work/$name.jsonl"
  rm -f "$trace"
  "$stillshot" play --scene "$scene" --seconds "$seconds" --prefs "$prefs" --record "$out/$name.json" \
    --trace "$trace" --trace-kinds scene "$@" >/dev/null 2>"$work/$name.err" &
  game_pid=$!
  local window=""
  for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name '^Stillshot$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "record-replays: no window for $name" >&2; exit 1; }
  # The game's clock starts with its first frame, once the scene has loaded: its trace shows the
  # scene's record after that frame.
  for _ in $(seq 1 400); do
    [ -s "$trace" ] && break
    sleep 0.025
  done
  local start
  start=$(date +%s.%N)
  while read -r at x y; do
    local wait
    wait=$(python3 -c "import sys; print(max(0.0, $at - ($(date +%s.%N) - $start)))")
    sleep "$wait"
    xdotool mousemove --window "$window" "$x" "$y" click 1
  done
  wait "$game_pid"
  game_pid=""
  "$stillshot" run --replay "$out/$name.json" 2>&1 >/dev/null | sed "s/^/$name: /"
}

# won-level: level 1, started with a click and shot through by the aiming bot playing in the window
# (clicks timed from a headless run miss now and then on a busy machine, where the window's frames
# drift from the headless ones; the bot aims at what the window's game shows).
won_level() {
  printf '%s\n' "0.3 270 480" | record won-level 1 36 --bot aim
}

# lost-level: level 1 with the other weapon browsed to, started, and no shot fired: the enemies win.
lost_level() {
  printf '%s\n' "1.0 425 780" "2.0 270 480" | record lost-level 1 18
}

# hostage-shot: level 3, started, then a shot at the first hostage beside the first two enemies.
hostage_shot() {
  printf '%s\n' "0.5 270 480" "5.8 254 540" "6.0 254 540" "6.2 254 540" | record hostage-shot 3 9
}

mkdir -p "$out"
for name in "${@:-won-level lost-level hostage-shot}"; do
  for each in $name; do
    "${each//-/_}"
  done
done
