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


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, skin in SKINS.items():
        face(skin, False).write(OUT / f"Face{name}.png")
        face(skin, True).write(OUT / f"Face{name}Dead.png")
    help_emote().write(OUT / "EmoteHelp.png")
    happy_emote().write(OUT / "EmoteHappy.png")
    tutorial_hand().write(OUT / "TutorialHand.png")
    tutorial_ring().write(OUT / "TutorialRing.png")


if __name__ == "__main__":
    main()
