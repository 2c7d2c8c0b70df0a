#!/usr/bin/env python3
"""Draws the characters' pictures into assets/pictures: faces for each skin tone (living and dead)
and the hostage's emotes (a call for help and a happy face). Each is drawn on a clear ground and
its material blends it, so only the shapes show.

Only the standard library: shapes are rasterised here and written as 8-bit RGBA PNG (zlib + struct).
Run from anywhere; the output is deterministic, so rebuilt pictures match the committed ones.

    python3 scripts/make_pictures.py
"""

import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "pictures"

CLEAR = (0, 0, 0, 0)
INK = (40, 28, 24, 255)
WHITE = (255, 255, 255, 255)
RED = (214, 48, 40, 255)
YELLOW = (255, 206, 58, 255)
OUTLINE = (60, 40, 20, 255)

# Skin tones in 0..255, the same as the skin palettes' "_Color" in assets/materials; the faces' lips
# are a darker shade of them.
SKINS = {
    "Light": (237, 194, 158),
    "Tan": (196, 140, 96),
    "Dark": (120, 80, 56),
}


class Canvas:
    """A square picture whose shapes are drawn in unit coordinates: (0, 0) the top left, (1, 1) the
    bottom right. Each pixel is sampled at 4 × 4 points so that edges are smooth."""

    Samples = 4

    def __init__(self, size, background):
        self.size = size
        self.pixels = [list(background) for _ in range(size * size)]

    def fill(self, inside, color):
        n = self.Samples
        for py in range(self.size):
            for px in range(self.size):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        x = (px + (sx + 0.5) / n) / self.size
                        y = (py + (sy + 0.5) / n) / self.size
                        hits += inside(x, y)
                if hits:
                    self.blend(px, py, color, hits / (n * n))

    def blend(self, px, py, color, coverage):
        dst = self.pixels[py * self.size + px]
        a = color[3] / 255.0 * coverage
        out_a = a + dst[3] / 255.0 * (1.0 - a)
        for c in range(3):
            src = color[c] * a + dst[c] * dst[3] / 255.0 * (1.0 - a)
            dst[c] = round(src / out_a) if out_a > 0 else 0
        dst[3] = round(out_a * 255.0)

    def ellipse(self, cx, cy, rx, ry, color):
        self.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, color)

    def ring(self, cx, cy, r, width, color, start=0.0, end=360.0):
        """An arc of a circle, angles in degrees clockwise from +x (y grows downward)."""

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
            return start <= angle <= end

        self.fill(inside, color)

    def segment(self, x0, y0, x1, y1, width, color):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2

        self.fill(inside, color)

    def triangle(self, a, b, c, color):
        def side(p, q, x, y):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

        def inside(x, y):
            s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
            return all(v >= 0 for v in s) or all(v <= 0 for v in s)

        self.fill(inside, color)

    def write(self, path):
        rows = b"".join(b"\x00" + bytes(v for p in self.pixels[y * self.size:(y + 1) * self.size] for v in p)
                        for y in range(self.size))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(
            b"IEND", b"")
        path.write_bytes(png)


def face(skin, dead):
    """The eyes and mouth of a head on a clear ground (the head's own skin shows around them), the
    lips a darker shade of the skin; a dead face has crossed eyes and a flat mouth."""
    canvas = Canvas(32, CLEAR)
    lips = tuple(round(c * 0.55) for c in skin) + (255,)
    for cx in (0.3, 0.7):
        if dead:
            canvas.segment(cx - 0.1, 0.2, cx + 0.1, 0.4, 0.07, INK)
            canvas.segment(cx - 0.1, 0.4, cx + 0.1, 0.2, 0.07, INK)
        else:
            canvas.ellipse(cx, 0.3, 0.1, 0.12, WHITE)
            canvas.ellipse(cx, 0.32, 0.055, 0.07, INK)
    if dead:
        canvas.segment(0.3, 0.8, 0.7, 0.8, 0.07, lips)
    else:
        canvas.ring(0.5, 0.56, 0.24, 0.08, lips, 35.0, 145.0)
    return canvas


def help_emote():
    """A white speech bubble with a red exclamation mark."""
    canvas = Canvas(64, CLEAR)
    canvas.ellipse(0.5, 0.42, 0.46, 0.38, OUTLINE)
    canvas.triangle((0.3, 0.7), (0.5, 0.74), (0.26, 0.98), OUTLINE)
    canvas.ellipse(0.5, 0.42, 0.42, 0.34, WHITE)
    canvas.triangle((0.32, 0.68), (0.48, 0.7), (0.3, 0.91), WHITE)
    canvas.segment(0.5, 0.18, 0.5, 0.5, 0.13, RED)
    canvas.ellipse(0.5, 0.64, 0.07, 0.07, RED)
    return canvas


def happy_emote():
    """A yellow smiley."""
    canvas = Canvas(64, CLEAR)
    canvas.ellipse(0.5, 0.5, 0.47, 0.47, OUTLINE)
    canvas.ellipse(0.5, 0.5, 0.43, 0.43, YELLOW)
    canvas.ellipse(0.35, 0.38, 0.06, 0.1, INK)
    canvas.ellipse(0.65, 0.38, 0.06, 0.1, INK)
    canvas.ring(0.5, 0.5, 0.27, 0.07, INK, 25.0, 155.0)
    return canvas


# The weapon menu: a round side button and each weapon's icon, a side view with the muzzle to the
# right, drawn white on a clear ground so that the menu's image colours tint them (full for a weapon
# that can be chosen, grey for a locked one).

def weapon_shape(canvas, points, color):
    """A closed polygon of unit points, filled by the even-odd rule."""

    def inside(x, y):
        hit = False
        for i, (x0, y0) in enumerate(points):
            x1, y1 = points[(i + 1) % len(points)]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    canvas.fill(inside, color)


def weapon_box(canvas, x0, y0, x1, y1, color):
    weapon_shape(canvas, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color)


def pistol_outline(canvas, dx, dy, k, color):
    def at(x, y):
        return (dx + x * k, dy + y * k)

    weapon_shape(canvas, [at(0.16, 0.36), at(0.86, 0.36), at(0.86, 0.50), at(0.16, 0.50)], color)
    weapon_shape(canvas, [at(0.18, 0.50), at(0.40, 0.50), at(0.34, 0.82), at(0.14, 0.82)], color)
    canvas.ring(*at(0.47, 0.55), 0.07 * k, 0.03 * k, color, 0.0, 180.0)
    weapon_box(canvas, *at(0.80, 0.32), *at(0.84, 0.36), color)


def pistol_icon():
    c = Canvas(192, CLEAR)
    pistol_outline(c, 0.0, 0.0, 1.0, WHITE)
    return c


def dual_pistols_icon():
    c = Canvas(192, CLEAR)
    pistol_outline(c, -0.06, -0.12, 0.8, WHITE)
    pistol_outline(c, 0.24, 0.22, 0.8, WHITE)
    return c


def knife_icon():
    c = Canvas(192, CLEAR)
    weapon_shape(c, [(0.44, 0.44), (0.78, 0.44), (0.94, 0.52), (0.80, 0.56), (0.44, 0.56)], WHITE)
    weapon_box(c, 0.40, 0.36, 0.45, 0.64, WHITE)
    weapon_shape(c, [(0.08, 0.45), (0.40, 0.46), (0.40, 0.55), (0.08, 0.56), (0.05, 0.505)], WHITE)
    return c


def shotgun_icon():
    c = Canvas(192, CLEAR)
    weapon_box(c, 0.30, 0.40, 0.97, 0.46, WHITE)
    weapon_box(c, 0.52, 0.48, 0.78, 0.55, WHITE)
    weapon_box(c, 0.26, 0.40, 0.52, 0.54, WHITE)
    weapon_shape(c, [(0.26, 0.42), (0.26, 0.54), (0.06, 0.66), (0.02, 0.58), (0.02, 0.50)], WHITE)
    c.ring(0.38, 0.57, 0.045, 0.02, WHITE, 0.0, 180.0)
    return c


def rifle_icon():
    c = Canvas(192, CLEAR)
    weapon_box(c, 0.56, 0.44, 0.98, 0.48, WHITE)
    weapon_box(c, 0.24, 0.40, 0.66, 0.52, WHITE)
    weapon_box(c, 0.34, 0.33, 0.56, 0.37, WHITE)
    weapon_box(c, 0.38, 0.36, 0.42, 0.40, WHITE)
    weapon_box(c, 0.50, 0.36, 0.54, 0.40, WHITE)
    weapon_shape(c, [(0.44, 0.52), (0.54, 0.52), (0.60, 0.74), (0.50, 0.76)], WHITE)
    weapon_shape(c, [(0.28, 0.52), (0.36, 0.52), (0.32, 0.66), (0.24, 0.66)], WHITE)
    weapon_shape(c, [(0.24, 0.41), (0.24, 0.52), (0.04, 0.60), (0.02, 0.44)], WHITE)
    return c


def weapon_button():
    c = Canvas(256, CLEAR)
    c.ellipse(0.5, 0.5, 0.48, 0.48, WHITE)
    c.ring(0.5, 0.5, 0.44, 0.025, (205, 205, 205, 255))
    return c


# Props: the wooden crate's faces and loose planks, and the explosive barrel's warning label.

WOOD = (184, 128, 74, 255)
WOOD_DARK = (122, 80, 42, 255)
WOOD_GROOVE = (92, 58, 30, 255)
NAIL = (70, 70, 74, 255)
HAZARD = (255, 196, 32, 255)
HAZARD_EDGE = (30, 24, 20, 255)


def rectangle(canvas, x0, y0, x1, y1, color):
    canvas.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)


def crate_face():
    """One face of a crate: vertical boards inside a dark frame, braced by a diagonal, nailed at the
    corners."""
    canvas = Canvas(64, WOOD)
    for groove in (0.25, 0.5, 0.75):
        rectangle(canvas, groove - 0.012, 0.0, groove + 0.012, 1.0, WOOD_GROOVE)
    canvas.segment(0.1, 0.9, 0.9, 0.1, 0.16, WOOD_DARK)
    canvas.segment(0.1, 0.9, 0.9, 0.1, 0.1, WOOD)
    for x0, y0, x1, y1 in ((0.0, 0.0, 1.0, 0.12), (0.0, 0.88, 1.0, 1.0), (0.0, 0.0, 0.12, 1.0), (0.88, 0.0, 1.0, 1.0)):
        rectangle(canvas, x0, y0, x1, y1, WOOD_DARK)
    for cx in (0.06, 0.94):
        for cy in (0.06, 0.94):
            canvas.ellipse(cx, cy, 0.025, 0.025, NAIL)
    return canvas


def crate_plank():
    """A loose board of a broken crate: wood with a few lines of grain and a nail at each end."""
    canvas = Canvas(32, WOOD)
    for y in (0.3, 0.55, 0.78):
        canvas.segment(0.05, y, 0.95, y + 0.04, 0.03, WOOD_DARK)
    for cx in (0.12, 0.88):
        canvas.ellipse(cx, 0.5, 0.05, 0.05, NAIL)
    return canvas


def hazard_label():
    """The barrel's warning: a yellow diamond with a dark edge and a dark flame, on a clear ground."""
    canvas = Canvas(64, CLEAR)

    def diamond(r):
        return lambda x, y: abs(x - 0.5) + abs(y - 0.5) <= r

    canvas.fill(diamond(0.49), HAZARD_EDGE)
    canvas.fill(diamond(0.42), HAZARD)
    canvas.ellipse(0.5, 0.62, 0.13, 0.12, HAZARD_EDGE)
    canvas.triangle((0.37, 0.6), (0.63, 0.6), (0.52, 0.24), HAZARD_EDGE)
    canvas.triangle((0.43, 0.58), (0.5, 0.58), (0.38, 0.4), HAZARD_EDGE)
    canvas.ellipse(0.5, 0.66, 0.055, 0.06, HAZARD)
    return canvas


# The combat tutorial's pictures: a pointing hand whose fingertip sits at (0.40, 0.14) of its
# picture, and the ring that pulses out from under the fingertip with each tap.

TUTORIAL_FINGERTIP = (0.40, 0.14)


def tutorial_hand_shapes(canvas, grow, color):
    """The hand as capsules and an ellipse, each widened by `grow` (the outline pass draws it wider)."""
    tip_x, tip_y = TUTORIAL_FINGERTIP
    canvas.segment(tip_x, tip_y + 0.07, tip_x, 0.62, 0.15 + grow, color)
    canvas.segment(0.55, 0.50, 0.55, 0.66, 0.14 + grow, color)
    canvas.segment(0.69, 0.54, 0.69, 0.70, 0.13 + grow, color)
    canvas.segment(0.81, 0.60, 0.81, 0.72, 0.11 + grow, color)
    canvas.segment(0.34, 0.74, 0.20, 0.58, 0.13 + grow, color)
    canvas.ellipse(0.58, 0.76, 0.25 + grow / 2, 0.18 + grow / 2, color)


def tutorial_hand():
    """A white pointing hand with a dark outline, index finger up, as on a tap hint."""
    canvas = Canvas(128, CLEAR)
    tutorial_hand_shapes(canvas, 0.07, INK)
    tutorial_hand_shapes(canvas, 0.0, WHITE)
    canvas.segment(0.46, 0.66, 0.46, 0.72, 0.02, (190, 190, 196, 255))
    return canvas


def tutorial_ring():
    """A white ring on a clear ground; the animation scales and fades it."""
    canvas = Canvas(128, CLEAR)
    canvas.ring(0.5, 0.5, 0.42, 0.09, WHITE)
    return canvas


# The end-of-level screens and the pause: emotes shown big on the menus and white icons that the
# buttons tint. Drawn at 192 pixels (icons at 128) so that they stay sharp at the size the phone
# screen shows them.

GREEN = (76, 200, 96, 255)
SKY = (120, 196, 255, 255)
PALE = (236, 226, 214, 255)
BANDANA = (176, 30, 36, 255)
TEAR = (110, 190, 255, 255)


def rounded_rect(canvas, x0, y0, x1, y1, r, color):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r

    canvas.fill(inside, color)


def cheer_emote():
    """The winning hero: a yellow face laughing with closed eyes, and two sparkles."""
    canvas = Canvas(192, CLEAR)
    canvas.ellipse(0.5, 0.54, 0.42, 0.42, OUTLINE)
    canvas.ellipse(0.5, 0.54, 0.385, 0.385, YELLOW)
    for cx in (0.35, 0.65):
        canvas.ring(cx, 0.47, 0.08, 0.05, INK, 190.0, 350.0)
    canvas.ellipse(0.5, 0.66, 0.2, 0.15, INK)
    canvas.fill(lambda x, y: y < 0.62 and ((x - 0.5) / 0.21) ** 2 + ((y - 0.66) / 0.16) ** 2 <= 1.0, YELLOW)
    canvas.ellipse(0.5, 0.75, 0.1, 0.05, RED)
    for cx, cy, r in ((0.13, 0.14, 0.09), (0.87, 0.2, 0.065)):
        canvas.triangle((cx - r, cy), (cx, cy - 0.3 * r), (cx + r, cy), YELLOW)
        canvas.triangle((cx - r, cy), (cx, cy + 0.3 * r), (cx + r, cy), YELLOW)
        canvas.triangle((cx, cy - r), (cx + 0.3 * r, cy), (cx, cy + r), YELLOW)
        canvas.triangle((cx, cy - r), (cx - 0.3 * r, cy), (cx, cy + r), YELLOW)
    return canvas


def enemy_head(canvas):
    """A tan face under a red bandana with its knot's tails, the brows drawn low and angry."""
    skin = SKINS["Tan"] + (255,)
    canvas.ellipse(0.5, 0.55, 0.41, 0.41, OUTLINE)
    canvas.ellipse(0.5, 0.55, 0.375, 0.375, skin)
    canvas.fill(lambda x, y: y < 0.36 and ((x - 0.5) / 0.39) ** 2 + ((y - 0.55) / 0.39) ** 2 <= 1.0, BANDANA)
    canvas.triangle((0.84, 0.28), (0.98, 0.2), (0.95, 0.36), BANDANA)
    canvas.triangle((0.84, 0.3), (0.99, 0.4), (0.88, 0.46), BANDANA)
    canvas.segment(0.24, 0.4, 0.42, 0.46, 0.05, INK)
    canvas.segment(0.58, 0.46, 0.76, 0.4, 0.05, INK)


def smirk_emote():
    """An enemy who won: half-shut eyes and a lopsided smirk."""
    canvas = Canvas(192, CLEAR)
    enemy_head(canvas)
    for cx in (0.35, 0.65):
        canvas.ellipse(cx, 0.53, 0.07, 0.05, WHITE)
        canvas.ellipse(cx + 0.02, 0.545, 0.035, 0.035, INK)
        canvas.segment(cx - 0.075, 0.515, cx + 0.075, 0.515, 0.03, OUTLINE)
    canvas.ring(0.58, 0.62, 0.16, 0.05, INK, 20.0, 110.0)
    canvas.segment(0.38, 0.72, 0.56, 0.775, 0.05, INK)
    return canvas


def laugh_emote():
    """An enemy laughing at the loss: eyes squeezed shut, a wide open mouth and a tear of laughter."""
    canvas = Canvas(192, CLEAR)
    enemy_head(canvas)
    for cx in (0.35, 0.65):
        canvas.ring(cx, 0.56, 0.065, 0.045, INK, 190.0, 350.0)
    canvas.ellipse(0.5, 0.72, 0.19, 0.13, INK)
    canvas.fill(lambda x, y: y < 0.68 and ((x - 0.5) / 0.2) ** 2 + ((y - 0.72) / 0.14) ** 2 <= 1.0,
                SKINS["Tan"] + (255,))
    canvas.ellipse(0.5, 0.8, 0.09, 0.045, RED)
    canvas.ellipse(0.84, 0.62, 0.045, 0.065, TEAR)
    canvas.triangle((0.805, 0.6), (0.875, 0.6), (0.84, 0.5), TEAR)
    return canvas


def cry_emote():
    """A hostage who died: a pale, sad face with tears streaming down."""
    canvas = Canvas(192, CLEAR)
    canvas.ellipse(0.5, 0.52, 0.42, 0.42, OUTLINE)
    canvas.ellipse(0.5, 0.52, 0.385, 0.385, PALE)
    canvas.segment(0.24, 0.37, 0.4, 0.32, 0.045, INK)
    canvas.segment(0.6, 0.32, 0.76, 0.37, 0.045, INK)
    for cx in (0.35, 0.65):
        canvas.ring(cx, 0.5, 0.065, 0.045, INK, 10.0, 170.0)
        canvas.segment(cx, 0.58, cx, 0.86, 0.07, TEAR)
        canvas.ellipse(cx, 0.88, 0.05, 0.05, TEAR)
    canvas.ring(0.5, 0.82, 0.15, 0.055, INK, 215.0, 325.0)
    return canvas


def pause_icon():
    canvas = Canvas(128, CLEAR)
    rounded_rect(canvas, 0.24, 0.18, 0.42, 0.82, 0.05, WHITE)
    rounded_rect(canvas, 0.58, 0.18, 0.76, 0.82, 0.05, WHITE)
    return canvas


def play_icon():
    canvas = Canvas(128, CLEAR)
    canvas.triangle((0.28, 0.16), (0.84, 0.5), (0.28, 0.84), WHITE)
    return canvas


def restart_icon():
    """An arrow three quarters round a circle, its head at the top pointing on clockwise."""
    canvas = Canvas(128, CLEAR)
    canvas.ring(0.5, 0.54, 0.3, 0.13, WHITE, 0.0, 280.0)
    canvas.triangle((0.5, 0.06), (0.5, 0.42), (0.76, 0.24), WHITE)
    return canvas


def next_icon():
    """A bold arrow pointing right."""
    canvas = Canvas(128, CLEAR)
    canvas.segment(0.14, 0.5, 0.6, 0.5, 0.2, WHITE)
    canvas.triangle((0.5, 0.18), (0.9, 0.5), (0.5, 0.82), WHITE)
    return canvas


def skull_icon():
    """A white skull with dark eyes, the kill count's mark."""
    canvas = Canvas(128, CLEAR)
    canvas.ellipse(0.5, 0.42, 0.36, 0.33, WHITE)
    rounded_rect(canvas, 0.3, 0.55, 0.7, 0.86, 0.07, WHITE)
    canvas.ellipse(0.36, 0.46, 0.095, 0.105, INK)
    canvas.ellipse(0.64, 0.46, 0.095, 0.105, INK)
    canvas.triangle((0.5, 0.58), (0.45, 0.67), (0.55, 0.67), INK)
    for x in (0.4, 0.5, 0.6):
        canvas.segment(x, 0.76, x, 0.86, 0.035, INK)
    return canvas


def end_of_level_pictures():
    return {
        "EmoteCheer.png": cheer_emote,
        "EmoteEnemySmirk.png": smirk_emote,
        "EmoteEnemyLaugh.png": laugh_emote,
        "EmoteHostageCry.png": cry_emote,
        "IconPause.png": pause_icon,
        "IconPlay.png": play_icon,
        "IconRestart.png": restart_icon,
        "IconNext.png": next_icon,
        "IconSkull.png": skull_icon,
    }


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, skin in SKINS.items():
        face(skin, False).write(OUT / f"Face{name}.png")
        face(skin, True).write(OUT / f"Face{name}Dead.png")
    help_emote().write(OUT / "EmoteHelp.png")
    happy_emote().write(OUT / "EmoteHappy.png")
    weapon_button().write(OUT / "WeaponButton.png")
    pistol_icon().write(OUT / "IconPistol.png")
    dual_pistols_icon().write(OUT / "IconDualPistols.png")
    knife_icon().write(OUT / "IconKnife.png")
    shotgun_icon().write(OUT / "IconShotgun.png")
    rifle_icon().write(OUT / "IconRifle.png")
    crate_face().write(OUT / "CrateFace.png")
    crate_plank().write(OUT / "CratePlank.png")
    hazard_label().write(OUT / "HazardLabel.png")
    tutorial_hand().write(OUT / "TutorialHand.png")
    tutorial_ring().write(OUT / "TutorialRing.png")
    for name, draw in end_of_level_pictures().items():
        draw().write(OUT / name)


if __name__ == "__main__":
    main()
