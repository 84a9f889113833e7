#!/usr/bin/python3
"""Draws the app icon into assets/icons/quimbaro_SIZE.png, one file per size desktops ask for.

The game's mark (tools/art/logo_mark.svg, the tilted die whose pips make a talking face) in white on
the game's night blue, between the orange corner brackets of the scanner. Each size is drawn at its
own resolution (no downscaling of a big one): the tile and brackets with the sprite generator's
signed-distance shapes, the mark by rsvg-convert. Deterministic; run by hand after changing the
mark or a shape, then commit the PNGs. Needs librsvg2-bin and python3-pil.
"""
import io
import os
import subprocess
import sys

from PIL import Image

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
from make_sprites import capsule, rounded_rect, union  # noqa: E402

OUT = os.path.join(TOOLS, "..", "assets", "icons")
MARK = os.path.join(TOOLS, "art", "logo_mark.svg")
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
UNITS = 256.0  # the tile is drawn on a 256-unit square
MARK_SHARE = 0.74  # of the icon's side, centred

NIGHT = (0x2C, 0x3E, 0x66)  # the "general" box colour of assets/catalogue/boxes.json
NIGHT_LIGHT = (0x3B, 0x52, 0x85)
ORANGE = (0xFF, 0x9F, 0x33)  # its accent

TILE = rounded_rect(128, 128, 120, 120, 52)


def light(x, y):
    # Light from above: the upper part of the tile, clipped to it.
    return max(rounded_rect(128, 60, 150, 60, 44)(x, y), TILE(x, y))


def brackets():
    arms = []
    for cx, cy, sx, sy in ((40, 40, 1, 1), (216, 40, -1, 1), (40, 216, 1, -1), (216, 216, -1, -1)):
        arms.append(capsule(cx, cy, cx + 30 * sx, cy, 6))
        arms.append(capsule(cx, cy, cx, cy + 30 * sy, 6))
    return union(*arms)


LAYERS = [(TILE, NIGHT), (light, NIGHT_LIGHT), (brackets(), ORANGE)]


def tile(size):
    scale = size / UNITS
    img = Image.new("RGBA", (size, size))
    px = img.load()
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / scale, (y + 0.5) / scale
            rgb, a = [0.0, 0.0, 0.0], 0.0
            for shape, colour in LAYERS:
                # Distances are in units; edges are anti-aliased over one pixel of this size.
                c = max(0.0, min(1.0, 0.5 - shape(u, v) * scale))
                if c > 0:  # "over", premultiplied
                    rgb = [colour[i] * c + rgb[i] * (1 - c) for i in range(3)]
                    a = c + a * (1 - c)
            if a > 0:
                px[x, y] = tuple(round(channel / a) for channel in rgb) + (round(a * 255),)
    return img


def mark(side):
    png = subprocess.run(["rsvg-convert", "-w", str(side), "-h", str(side), MARK], check=True,
                         stdout=subprocess.PIPE).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        icon = tile(size)
        side = max(1, round(size * MARK_SHARE))
        offset = (size - side) // 2
        icon.alpha_composite(mark(side), (offset, offset))
        path = os.path.join(OUT, "quimbaro_%d.png" % size)
        icon.save(path, optimize=True)
        print("icon " + os.path.relpath(path))


if __name__ == "__main__":
    main()
