#!/usr/bin/python3
"""Renders the committed art into assets/sprites/: every tools/art/*.svg as a 256 px PNG (white
shapes, tinted when drawn), each box's badge (badge_BOX.png, from assets/catalogue/boxes.json), the
screen backgrounds (drawn here), then the UI sprites of
tools/make_sprites.py. Deterministic; run by `tools/make_media.py all` or by hand, then commit the
PNGs. Needs librsvg2-bin and python3-pil.
"""
import glob
import json
import math
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

TOOLS = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(TOOLS, "..", "assets", "sprites")



def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# The boxes' looks, shared with every screen, video and card.
with open(os.path.join(TOOLS, "..", "assets", "catalogue", "boxes.json"), encoding="utf-8") as f:
    BOXES = json.load(f)["boxes"]
# Confetti of the game's own pieces: the four boxes' colours and two of their accents.
BOX_COLOURS = [hex_colour(BOXES[b]["colour"]) for b in ("situacion", "silaba", "categoria", "unatras")] + [
    hex_colour(BOXES["general"]["accent"]), hex_colour(BOXES["situacion"]["accent"])]


def badge(key, look):
    """A box's badge as every screen shows it: its icon in white on a disc of its colour."""
    side, scale = 256, 4
    disc = Image.new("RGBA", (side * scale, side * scale), (0, 0, 0, 0))
    ImageDraw.Draw(disc).ellipse((0, 0, side * scale - 1, side * scale - 1), fill=hex_colour(look["colour"]) + (255,))
    img = disc.resize((side, side), Image.LANCZOS)
    icon_side = round(side * 0.64)
    icon_path = os.path.join(SPRITES, "_badge_icon.png")
    subprocess.run(["rsvg-convert", "-w", str(icon_side), "-h", str(icon_side),
                    os.path.join(TOOLS, "art", look["icon"] + ".svg"), "-o", icon_path], check=True)
    icon = Image.open(icon_path).convert("RGBA")
    os.remove(icon_path)
    at = (side - icon_side) // 2
    img.alpha_composite(icon, (at, at))
    img.save(os.path.join(SPRITES, "badge_" + key + ".png"), optimize=True)


def background(name, top, bottom, light, confetti, seed):
    """A lit gradient with two layers of blurred confetti (far ones softer and fainter) for depth."""
    w, h = 1280, 720
    small = Image.new("RGB", (128, 72))
    px = small.load()
    for y in range(72):
        for x in range(128):
            t = y / 71
            base = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            glow = max(0.0, 1 - math.hypot((x - 64) / 70, (y - 24) / 46))
            px[x, y] = tuple(min(255, int(c + (lc - c) * glow * 0.35)) for c, lc in zip(base, light))
    img = small.resize((w, h), Image.BICUBIC).convert("RGBA")
    rng = random.Random(seed)
    for blur, alpha, scale in ((9, 40, 1.6), (2, 70, 1.0)):
        layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        for _ in range(confetti):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            # Leave the middle calm, where the screens put their content.
            if abs(x - w / 2) < 380 and abs(y - h / 2) < 250:
                continue
            r = rng.uniform(6, 16) * scale
            colour = rng.choice(BOX_COLOURS) + (alpha,)
            kind = rng.randrange(3)
            if kind == 0:
                d.ellipse((x - r, y - r, x + r, y + r), fill=colour)
            elif kind == 1:
                a = rng.uniform(0, math.pi)
                pts = [(x + r * 1.4 * math.cos(a + k * math.pi / 2), y + r * 0.7 * math.sin(a + k * math.pi / 2))
                       for k in range(4)]
                d.polygon(pts, fill=colour)
            else:
                a = rng.uniform(0, 2 * math.pi)
                d.polygon([(x + r * math.cos(a + k * 2.094), y + r * math.sin(a + k * 2.094)) for k in range(3)],
                          fill=colour)
        img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(blur)))
    # A vignette keeps the eye in the middle.
    vignette = Image.new("L", (128, 72))
    vp = vignette.load()
    for y in range(72):
        for x in range(128):
            vp[x, y] = int(min(255, max(0, (math.hypot((x - 64) / 64, (y - 36) / 36) - 0.6) * 260)))
    shade = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    shade.putalpha(vignette.resize((w, h), Image.BICUBIC).point(lambda v: v * 110 // 255))
    img.alpha_composite(shade)
    img.convert("RGB").save(os.path.join(SPRITES, name + ".png"), optimize=True)


def loader_backdrop():
    """White light falling off to grey, with faint rings: tinted by the box colour, a lit stage."""
    w, h = 640, 360
    small = Image.new("L", (128, 72))
    px = small.load()
    for y in range(72):
        for x in range(128):
            d = math.hypot((x - 64) / 80, (y - 30) / 52)
            px[x, y] = int(255 - min(1.0, d) * 150)
    img = small.resize((w, h), Image.BICUBIC).convert("RGBA")
    rings = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(rings)
    for r in (120, 190, 270, 360):
        d.ellipse((w / 2 - r, h * 0.42 - r, w / 2 + r, h * 0.42 + r), outline=(255, 255, 255, 40), width=6)
    img.alpha_composite(rings.filter(ImageFilter.GaussianBlur(2)))
    img.convert("RGB").save(os.path.join(SPRITES, "bg_loader.png"), optimize=True)


def main():
    loader_backdrop()
    background("bg_menu", (30, 34, 72), (14, 14, 30), (120, 80, 170), 70, 7)
    background("bg_game", (22, 26, 48), (10, 11, 22), (60, 80, 140), 40, 11)
    for svg in sorted(glob.glob(os.path.join(TOOLS, "art", "*.svg"))):
        name = os.path.splitext(os.path.basename(svg))[0]
        subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", svg, "-o", os.path.join(SPRITES, name + ".png")],
                       check=True)
    for key, look in BOXES.items():
        if key != "general":
            badge(key, look)
    # The reminders' notification icon: the logo at the size desktops show it.
    subprocess.run(["rsvg-convert", "-w", "96", "-h", "96", os.path.join(TOOLS, "art", "logo_mark.svg"),
                    "-o", os.path.join(SPRITES, "ic_stat_logo.png")], check=True)
    subprocess.run([sys.executable, os.path.join(TOOLS, "make_sprites.py")], check=True)


if __name__ == "__main__":
    main()
