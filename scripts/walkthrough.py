#!/usr/bin/env python3
"""Plays the game in its real window on a virtual display, as a new player would, pressing the
mouse with xdotool, and keeps a picture of each step in docs/walkthrough/: the weapon menu and
browsing it, the first tap, pause and resume, a lost level and its restart, a won level and the next
one.

Every step is checked against the game's own trace, read while the game writes it (`play --trace
FILE`, flushed each frame): a picture is taken only once the trace shows what its caption says, and
when the game does something else the walkthrough stops, names the step and exits 1. Delays are
counted in the real seconds the trace records, so that each picture is as far into the game as its
caption means, however late the script itself gets to it.

The shots of the won level go where the aiming bot aims in the same level headless (`stillshot run
--bot aim`). Each is timed from a moment the live trace shows: the first shot of a fight from the
start of its slow motion, every later one from the bullet of the shot before, as many real seconds
later as in the headless run; a shot whose enemy does not fall is pressed again.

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

HERO = "Hero/Player"
OUTCOME_STATE = "Level Canvas/Level Title/Outcome/State"
LEVEL_NUMBER = "Level Canvas/Level Title/Number"
RETRY = "Level Canvas/Defeat Menu/Retry"
NEXT = "Level Canvas/Victory Menu/Next"
# Watched every frame: the trace then has a record, and a real time, in every frame, and it carries
# the level the game is on.
HEARTBEAT = "Level Manager:LevelManager.CurrentLevel"
TRACE_KINDS = "scene,event,timescale,pause,death,text,active,watch"

# Wall-clock seconds a step may take beyond the real seconds it waits for before it counts as not
# done: generous, since a loaded machine draws few frames.
PATIENCE = 30.0
# Real seconds after a press within which its bullet leaves (a few frames when the weapon was ready)
# and within which its enemy falls; a shot that did not take is pressed again, at most SHOT_PRESSES
# times in all, well within the 5 real seconds a fight of level 1 lasts before its enemies fire.
BULLET_SECONDS = 0.4
FALL_SECONDS = 1.0
SHOT_PRESSES = 3


class StepFailed(Exception):
    pass


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def is_event(name):
    return lambda r: r["kind"] == "event" and r["name"] == name


def is_death(path):
    return lambda r: r["kind"] == "death" and r["object"] == path


def is_text(path, value):
    return lambda r: r["kind"] == "text" and r["object"] == path and r["value"] == value


def is_shown(path):
    return lambda r: r["kind"] == "active" and r["object"] == path and r["value"] is True


def is_scene(name):
    return lambda r: r["kind"] == "scene" and r["name"] == name


def is_pause(value):
    return lambda r: r["kind"] == "pause" and r["value"] is value


def is_fight_start(record):
    return record.get("fight") == "start"


def is_fight_end(record):
    return record.get("fight") == "end"


class FightMarks:
    """Marks the timescale records where a fight's slow motion begins (the scale drops below 1)
    and where it has run out (the scale is back at 1), as "fight": "start" or "end"."""

    def __init__(self):
        self._scale = 1.0

    def mark(self, record):
        if record["kind"] != "timescale":
            return
        if record["scale"] < 1.0 <= self._scale:
            record["fight"] = "start"
        elif record["scale"] >= 1.0 > self._scale:
            record["fight"] = "end"
        self._scale = record["scale"]


class LiveTrace:
    """The game's trace file, read as the game writes it: complete lines only."""

    def __init__(self, path, game):
        self.path = path
        self.game = game
        self.records = []
        self._file = None
        self._rest = ""
        self._fights = FightMarks()

    def close(self):
        if self._file is not None:
            self._file.close()

    def read(self):
        if self._file is None:
            if not self.path.exists():
                return
            self._file = open(self.path, encoding="utf-8")
        lines = (self._rest + self._file.read()).split("\n")
        self._rest = lines.pop()
        for line in lines:
            if line:
                record = json.loads(line)
                self._fights.mark(record)
                self.records.append(record)

    def now(self):
        """The real seconds of the latest frame the game has written."""
        return self.records[-1]["real"] if self.records else 0.0

    def mark(self):
        """The index of the next record to be read: what follows it happened after now."""
        self.read()
        return len(self.records)

    def first(self, matches, since=0):
        return next((r for r in self.records[since:] if matches(r)), None)

    def wait(self, matches, since, seconds, refuse=None):
        """The first record from index `since` on that matches, read within `seconds` real seconds
        of the game (and PATIENCE wall seconds more); None when none came. A record that refuse's
        test matches first raises StepFailed with refuse's message."""
        deadline_real = self.now() + seconds
        deadline_wall = time.monotonic() + seconds + PATIENCE
        index = since
        while True:
            self.read()
            for index in range(index, len(self.records)):
                record = self.records[index]
                if refuse is not None and refuse[0](record):
                    raise StepFailed(refuse[1])
                if matches(record):
                    return record
            index = len(self.records)
            if self.now() >= deadline_real or time.monotonic() >= deadline_wall:
                return None
            if self.game.poll() is not None:
                raise StepFailed("the game exited (status %d)" % self.game.returncode)
            time.sleep(0.005)

    def expect(self, matches, since, seconds, what, refuse=None):
        record = self.wait(matches, since, seconds, refuse)
        if record is None:
            raise StepFailed("the trace shows no %s within %.1f s" % (what, seconds))
        return record

    def wait_until(self, moment, refuse=None):
        """Returns once the game has written a frame at `moment` real seconds of its run or later."""
        self.expect(lambda r: r["real"] >= moment, self.mark(), max(0.0, moment - self.now()) + 1.0,
                    "frame at %.2f s" % moment, refuse)


class Window:
    def __init__(self, prefs, trace_file):
        self.game = subprocess.Popen([str(GAME), "play", "--prefs", str(prefs), "--trace", str(trace_file),
                                      "--trace-kinds", TRACE_KINDS, "--watch", HEARTBEAT],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.id = None
        for _ in range(300):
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

    def picture(self, name):
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", self.id).split())
        crop = "%sx%s+%s+%s" % (geometry["WIDTH"], geometry["HEIGHT"], geometry["X"], geometry["Y"])
        run("import", "-window", "root", "-crop", crop, str(OUT / (name + ".png")))

    def close(self):
        self.game.terminate()
        self.game.wait()


class Shot:
    """One of the aiming bot's shots: the reference point it pressed, the enemy it aimed at, and its
    delay in real seconds after its anchor, which is the start of the fight's slow motion for the
    fight's first shot and the bullet of the shot before for the others."""

    def __init__(self, point, target, delay, opens_fight):
        self.point = point
        self.target = target
        self.delay = delay
        self.opens_fight = opens_fight


def bot_shots(level):
    """The aiming bot's shots in `level`, played headless to its victory."""
    with tempfile.TemporaryDirectory() as folder:
        prefs = pathlib.Path(folder) / "prefs.json"
        prefs.write_text(json.dumps({"CurrentLevel": level}))
        trace = run(str(GAME), "run", "--scene", "0", "--prefs", str(prefs), "--bot", "aim", "--until-outcome",
                    "--seconds", "90", "--trace", "-", "--trace-kinds", "bot,event,timescale")
    records = [json.loads(line) for line in trace.splitlines()]
    if not any(is_event("OnVictory")(r) for r in records):
        sys.exit("walkthrough: the aiming bot does not win level %d headless: there is nothing to aim by" % level)
    fights = FightMarks()
    shots = []
    anchor = None
    opens_fight = False
    awaiting_bullet = False
    for record in records:
        fights.mark(record)
        if is_fight_start(record):
            anchor, opens_fight = record["real"], True
        elif record["kind"] == "bot" and record["what"] == "shot":
            point = (record["point"][0], REFERENCE_HEIGHT - record["point"][1])
            shots.append(Shot(point, record["target"], record["real"] - anchor, opens_fight))
            opens_fight = False
            awaiting_bullet = True
        elif awaiting_bullet and is_event("OnCallingBullet")(record):
            anchor = record["real"]
            awaiting_bullet = False
    return shots


class Walkthrough:
    """The steps in order. Each waits on the live trace for what its picture shows, then takes the
    picture; a step the game did not do raises StepFailed, named by `self.step`."""

    def __init__(self, window, trace, shots):
        self.window = window
        self.trace = trace
        self.shots = shots
        self.step = None

    def picture(self, name, what):
        self.window.picture(name)
        print("walkthrough: %-24s %s" % (name + ".png", what), flush=True)

    def press(self, point):
        """Presses at the point; returns the index of the first trace record that can show its effect."""
        since = self.trace.mark()
        self.window.press(point)
        return since

    def after(self, record, seconds, refuse=None):
        self.trace.wait_until(record["real"] + seconds, refuse)

    def play(self):
        trace = self.trace
        self.step = "01-weapon-menu"
        loaded = trace.expect(is_scene("Level 01"), 0, 20.0, "load of level 1")
        trace.expect(is_text(LEVEL_NUMBER, "LEVEL 1"), 0, 5.0, "title LEVEL 1")
        trace.expect(lambda r: is_event("OnSwapingWeapon")(r) and r["weapon"] == "Pistol", 0, 5.0,
                     "pistol in hand")
        self.after(loaded, 2.0)
        if trace.first(is_event("OnFirstTap")) is not None:
            raise StepFailed("the run started without a tap")
        self.picture(self.step, "a new player's first level: the pistol in hand, the side buttons")

        self.step = "02-browse-weapons"
        self.choose_weapon(RIGHT_WEAPON, "Dual Pistols")
        self.picture(self.step, "the right button chose the dual pistols")
        self.step = "02-browse-weapons (back to the pistol)"
        self.choose_weapon(LEFT_WEAPON, "Pistol")

        self.step = "03-first-tap"
        since = self.press(OPEN_GROUND)
        start = trace.expect(is_event("OnFirstTap"), since, 5.0, "OnFirstTap")
        self.after(start, 1.0)
        self.picture(self.step, "the first tap: the buttons slide away, the camera flies down")

        self.step = "04-paused"
        self.after(start, 4.0)
        since = self.press(PAUSE)
        paused = trace.expect(is_pause(True), since, 5.0, "pause")
        self.after(paused, 1.0)
        if trace.first(lambda r: r["kind"] == "pause", trace.records.index(paused) + 1) is not None:
            raise StepFailed("the pause ended by itself")
        self.picture(self.step, "paused: the world stands still, the panel offers Resume and Restart")

        self.step = "05-resumed"
        self.after(paused, 3.0)
        since = self.press(RESUME)
        resumed = trace.expect(is_pause(False), since, 5.0, "resume")
        self.after(resumed, 0.5)
        self.picture(self.step, "resumed: the run goes on where it stood")

        # No shot: the fight's time runs out, the enemy fires back, the hero dies.
        self.step = "06-death-camera"
        death = trace.expect(is_death(HERO), since, 40.0, "death of the hero")
        self.after(death, 2.7)
        self.picture(self.step, "the hero is shot; the camera glides to the death view")

        self.step = "07-defeat"
        self.outcome_menu("FAILED", RETRY, since)
        self.picture(self.step, "FAILED and the defeat menu")

        self.step = "08-restart"
        since = self.press(MENU_BUTTON)
        self.after(self.level_loaded(1, since, "reload"), 2.0)
        self.picture(self.step, "RETRY reloads the level")

        self.step = "09-slow-motion"
        won_since = self.win_fights()
        self.step = "11-victory"
        self.outcome_menu("COMPLETED", NEXT, won_since)
        self.picture(self.step, "COMPLETED, the kill count and NEXT")

        self.step = "12-next-level"
        since = self.press(MENU_BUTTON)
        loaded = self.level_loaded(2, since, "load")
        trace.expect(lambda r: r["kind"] == "watch" and r.get("value") == 2, since, 5.0,
                     "level 2 as the current level")
        self.after(loaded, 2.5)
        self.picture(self.step, "NEXT opened level 2")

    def choose_weapon(self, button, weapon):
        since = self.press(button)
        chosen = self.trace.expect(is_event("OnSwapingWeapon"), since, 5.0, "change of weapon")
        if chosen["weapon"] != weapon:
            raise StepFailed("the button chose the %s, not the %s" % (chosen["weapon"], weapon))
        self.after(chosen, 0.8)

    def level_loaded(self, number, since, what):
        """The scene record of level `number` loaded after `since`, once its title shows too."""
        loaded = self.trace.expect(is_scene("Level %02d" % number), since, 10.0, "%s of level %d" % (what, number))
        self.trace.expect(is_text(LEVEL_NUMBER, "LEVEL %d" % number), since, 5.0, "title LEVEL %d" % number)
        return loaded

    def outcome_menu(self, state, button, since):
        won = state == "COMPLETED"
        event, other = ("OnVictory", "OnDefeat") if won else ("OnDefeat", "OnVictory")
        self.trace.expect(is_event(event), since, 15.0, event, (is_event(other), "the game raised %s" % other))
        refused = "FAILED" if won else "COMPLETED"
        refuse = (is_text(OUTCOME_STATE, refused), "the level ended %s" % refused)
        self.trace.expect(is_text(OUTCOME_STATE, state), since, 15.0, "outcome %s" % state, refuse)
        shown = self.trace.expect(is_shown(button), since, 5.0, "button %s" % button)
        # The menu's button grows in: the picture waits until it stands.
        self.after(shown, 1.3)

    def win_fights(self):
        """Taps to start, then presses every shot of the bot, each when its fight or the shot before
        lets it; takes pictures 09 and 10 on the way. Returns the index of the run's first record."""
        trace = self.trace
        since = self.press(OPEN_GROUND)
        trace.expect(is_event("OnFirstTap"), since, 5.0, "OnFirstTap")
        refuse = (is_death(HERO), "the hero was shot")
        anchor = None
        for index, shot in enumerate(self.shots):
            if shot.opens_fight:
                anchor = trace.expect(is_fight_start, trace.mark(), 60.0, "slow motion of a fight", refuse)["real"]
            bullet = self.shoot(shot, anchor)
            anchor = bullet["real"]
            if index == 0:
                self.after(bullet, 0.3)
                self.picture(self.step, "slow motion: a tap on an enemy shoots")
                self.step = "10-last-enemy"
            if index + 1 < len(self.shots) and self.shots[index + 1].opens_fight:
                trace.expect(is_fight_end, trace.mark(), 10.0, "end of a fight's slow motion", refuse)
        self.after(bullet, 0.6, refuse)
        for shot in self.shots:
            if trace.first(is_death(shot.target), since) is None:
                raise StepFailed("%s is standing" % shot.target)
        self.picture(self.step, "the last group falls")
        return since

    def shoot(self, shot, anchor):
        """Presses the shot its delay after the anchor, and again while its enemy stands; returns the
        record of the bullet that felled it."""
        trace = self.trace
        refuse = (is_death(HERO), "the hero was shot before %s fell" % shot.target)
        trace.wait_until(anchor + shot.delay, refuse)
        for presses in range(1, SHOT_PRESSES + 1):
            since = self.press(shot.point)
            bullet = trace.wait(is_event("OnCallingBullet"), since, BULLET_SECONDS, refuse)
            if bullet is not None and trace.wait(is_death(shot.target), since, FALL_SECONDS, refuse) is not None:
                if presses > 1:
                    print("walkthrough: %s fell to press %d" % (shot.target, presses), flush=True)
                return bullet
        raise StepFailed("%s did not fall to %d presses at (%.0f, %.0f)" % (shot.target, SHOT_PRESSES, *shot.point))


def start_display():
    """A virtual display on a free number, which Xvfb picks and writes to a pipe once it is ready."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("walkthrough: Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    return xvfb


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    shots = bot_shots(1)
    xvfb = start_display()
    with tempfile.TemporaryDirectory() as folder:
        window = Window(pathlib.Path(folder) / "prefs.json", pathlib.Path(folder) / "trace.jsonl")
        trace = LiveTrace(pathlib.Path(folder) / "trace.jsonl", window.game)
        walkthrough = Walkthrough(window, trace, shots)
        try:
            walkthrough.play()
        except StepFailed as failure:
            sys.exit("walkthrough: step %s failed: %s" % (walkthrough.step, failure))
        finally:
            trace.close()
            window.close()
            xvfb.terminate()
    print("walkthrough: all 12 steps done, each as the game's trace shows")


if __name__ == "__main__":
    main()
