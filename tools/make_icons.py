#!/usr/bin/env python3
"""Draws the app icon into assets/icons/quimbaro_SIZE.png, one file per size the desktop asks for.

The mark is the game's tilted die whose pips make a talking face, white on the game's night blue,
between the corner brackets of the scanner. Each size is drawn at its own resolution from the same
shapes (no downscaling), with the sprite generator's signed-distance shapes. Stdlib only and
deterministic: run again after changing a shape, and commit the PNGs.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import capsule, circle, ring, rounded_rect, subtract, union, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
UNITS = 256.0  # the shapes are drawn on a 256-unit square

NIGHT = (0x2C / 255, 0x3E / 255, 0x66 / 255)
NIGHT_LIGHT = (0x3B / 255, 0x52 / 255, 0x85 / 255)
ORANGE = (0xFF / 255, 0x9F / 255, 0x33 / 255)
WHITE = (1.0, 1.0, 1.0)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def below(y0):
    return lambda x, y: y0 - y


def rotated(shape, degrees, cx, cy):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def d(x, y):
        dx, dy = x - cx, y - cy
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return d


def die_face():
    body = rounded_rect(128, 130, 74, 74, 30)
    eyes = union(circle(100, 104, 11), circle(156, 104, 11))
    nose = circle(128, 134, 11)
    smile = intersect(ring(128, 122, 44, 13), below(150))
    return rotated(subtract(body, union(eyes, nose, smile)), -10, 128, 130)


def brackets():
    # The scanner's corner marks, inset from the tile's rounded corners.
    arms = []
    for cx, cy, sx, sy in ((40, 40, 1, 1), (216, 40, -1, 1), (40, 216, 1, -1), (216, 216, -1, -1)):
        arms.append(capsule(cx, cy, cx + 30 * sx, cy, 6))
        arms.append(capsule(cx, cy, cx, cy + 30 * sy, 6))
    return union(*arms)


TILE = rounded_rect(128, 128, 120, 120, 52)
LAYERS = [
    (TILE, NIGHT),
    (intersect(rounded_rect(128, 60, 150, 60, 44), TILE), NIGHT_LIGHT),  # light from above
    (brackets(), ORANGE),
    (die_face(), WHITE),
]


def render(size):
    scale = size / UNITS
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / scale, (y + 0.5) / scale
            r = g = b = a = 0.0
            for shape, colour in LAYERS:
                # Distances are in units; the edge is anti-aliased over one pixel of this size.
                c = max(0.0, min(1.0, 0.5 - shape(u, v) * scale))
                if c <= 0:
                    continue
                r = colour[0] * c + r * (1 - c)
                g = colour[1] * c + g * (1 - c)
                b = colour[2] * c + b * (1 - c)
                a = c + a * (1 - c)
            i = (y * size + x) * 4
            if a > 0:
                out[i:i + 4] = bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        path = os.path.join(OUT, "quimbaro_%d.png" % size)
        write_png(path, size, size, render(size))
        print("icon " + os.path.relpath(path))


if __name__ == "__main__":
    main()
