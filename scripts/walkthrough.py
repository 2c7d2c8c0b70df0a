#!/usr/bin/env python3
"""Plays the game in its real window on a virtual display, as a new player would, pressing the
mouse with xdotool, and keeps a picture of each step in docs/walkthrough/: the weapon menu and
browsing it, the first tap, pause and resume, a lost level and its restart, a won level and the next
one. The shots of the won level are aimed where the aiming bot aims in the same level headless
(`stillshot run --bot aim`), at the same real times after the first tap, so the run wins without a
hand on the mouse.

Needs Xvfb, xdotool and ImageMagick's `import` (Debian packages xvfb, xdotool, imagemagick) and a
built `build/stillshot`. Standard library only.

    python3 scripts/walkthrough.py
"""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME = ROOT / "build" / "stillshot"
OUT = ROOT / "docs" / "walkthrough"
DISPLAY = ":%d" % (90 + os.getpid() % 9)
# The window is half the 1080x1920 reference screen that the canvases and the bot's points use.
SCALE = 0.5
REFERENCE_HEIGHT = 1920

# Centres of the controls on the reference screen, in pixels from the top left (the canvases'
# layout in assets/templates/LevelCanvas.json and WeaponMenu.json).
LEFT_WEAPON = (230, 1560)
RIGHT_WEAPON = (850, 1560)
OPEN_GROUND = (540, 700)
PAUSE = (965, 115)
RESUME = (540, 930)
MENU_BUTTON = (540, 1520)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


class Window:
    def __init__(self, prefs):
        self.game = subprocess.Popen([str(GAME), "play", "--prefs", str(prefs)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.id = None
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Stillshot$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                self.id = found[0]
                break
            time.sleep(0.1)
        if self.id is None:
            sys.exit("walkthrough: the game's window did not open")

    def press(self, point):
        x, y = (round(c * SCALE) for c in point)
        run("xdotool", "mousemove", "--window", self.id, str(x), str(y), "click", "1")

    def picture(self, name, what):
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", self.id).split())
        crop = "%sx%s+%s+%s" % (geometry["WIDTH"], geometry["HEIGHT"], geometry["X"], geometry["Y"])
        run("import", "-window", "root", "-crop", crop, str(OUT / (name + ".png")))
        print("walkthrough: %-24s %s" % (name + ".png", what))

    def close(self):
        self.game.terminate()
        self.game.wait()


def bot_shots(level):
    """The aiming bot's shots in `level` headless: (real seconds after its first tap, reference point
    from the top left)."""
    with tempfile.TemporaryDirectory() as folder:
        prefs = pathlib.Path(folder) / "prefs.json"
        prefs.write_text(json.dumps({"CurrentLevel": level}))
        trace = run(str(GAME), "run", "--scene", "0", "--prefs", str(prefs), "--bot", "aim", "--until-outcome",
                    "--seconds", "90", "--trace", "-", "--trace-kinds", "bot")
    records = [json.loads(line) for line in trace.splitlines()]
    start = next(r["real"] for r in records if r["what"] == "start")
    return [(r["real"] - start, (r["point"][0], REFERENCE_HEIGHT - r["point"][1]))
            for r in records if r["what"] == "shot"]


def wait_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    shots = bot_shots(1)
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = DISPLAY
    time.sleep(1.0)
    with tempfile.TemporaryDirectory() as folder:
        prefs = pathlib.Path(folder) / "prefs.json"
        window = Window(prefs)
        try:
            play(window, shots)
        finally:
            window.close()
            xvfb.terminate()


def play(window, shots):
    time.sleep(2.0)
    window.picture("01-weapon-menu", "a new player's first level: the pistol in hand, the side buttons")
    window.press(RIGHT_WEAPON)
    time.sleep(0.8)
    window.picture("02-browse-weapons", "the right button chose the dual pistols")
    window.press(LEFT_WEAPON)
    time.sleep(0.8)

    window.press(OPEN_GROUND)
    start = time.monotonic()
    time.sleep(1.0)
    window.picture("03-first-tap", "the first tap: the buttons slide away, the camera flies down")
    wait_until(start + 4.0)
    window.press(PAUSE)
    time.sleep(1.0)
    window.picture("04-paused", "paused: the world stands still, the panel offers Resume and Restart")
    time.sleep(2.0)
    window.press(RESUME)
    paused = time.monotonic() - (start + 4.0)
    time.sleep(0.5)
    window.picture("05-resumed", "resumed: the run goes on where it stood")

    # No shot: the phase runs out, the enemy fires back, the hero dies.
    wait_until(start + paused + 15.5)
    window.picture("06-death-camera", "the hero is shot; the camera glides to the death view")
    wait_until(start + paused + 19.5)
    window.picture("07-defeat", "FAILED and the defeat menu")
    window.press(MENU_BUTTON)
    time.sleep(2.0)
    window.picture("08-restart", "RETRY reloads the level")

    window.press(OPEN_GROUND)
    start = time.monotonic()
    for index, (moment, point) in enumerate(shots):
        wait_until(start + moment)
        window.press(point)
        if index == 0:
            time.sleep(0.3)
            window.picture("09-slow-motion", "slow motion: a tap on an enemy shoots")
    last = shots[-1][0] if shots else 0.0
    time.sleep(0.6)
    window.picture("10-last-enemy", "the last group falls")
    wait_until(start + last + 9.5)
    window.picture("11-victory", "COMPLETED, the kill count and NEXT")
    window.press(MENU_BUTTON)
    time.sleep(2.5)
    window.picture("12-next-level", "NEXT opened level 2")


if __name__ == "__main__":
    main()
