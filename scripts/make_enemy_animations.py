#!/usr/bin/env python3
"""Writes assets/animations/EnemyHumanoid.json: the humanoid's animation set with the spine of its
aiming clips ("Aim", "Shoot") turned right by SPINE_TURN degrees.

An aiming enemy turns its lower spine 10 degrees left every frame on top of the animated pose, and its
shot flies along the line from the enemy's origin toward the target. The humanoid's own aiming pose
already holds the weapon in front of the face, so with that extra turn the muzzle would sit a third of
a unit left of the line and the shot would pass its target by. Turned right by SPINE_TURN, the enemy's
aiming pose brings the muzzle back onto the line and the weapon points along it.

    python3 scripts/make_enemy_animations.py
"""

import json
import pathlib

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets" / "animations"
SPINE_TURN = 27.0  # degrees about the spine's vertical axis
AIMING_CLIPS = ("Aim", "Shoot")


def main():
    animations = json.loads((ASSETS / "Humanoid.json").read_text())
    for name in AIMING_CLIPS:
        for track in animations["clips"][name]["tracks"]:
            if track["path"] == "Pelvis/Spine" and track["property"] == "localRotation":
                for key in track["keys"]:
                    key["value"][1] += SPINE_TURN
    (ASSETS / "EnemyHumanoid.json").write_text(json.dumps(animations, indent=2) + "\n")


if __name__ == "__main__":
    main()
