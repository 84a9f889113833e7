#!/usr/bin/python3
"""Renders the committed art into assets/sprites/: every tools/art/*.svg as a 256 px PNG (white
shapes, tinted when drawn), then the UI sprites of tools/make_sprites.py. Deterministic; run by
`tools/make_media.py all` or by hand, then commit the PNGs. Needs librsvg2-bin.
"""
import glob
import os
import subprocess
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(TOOLS, "..", "assets", "sprites")


def main():
    for svg in sorted(glob.glob(os.path.join(TOOLS, "art", "*.svg"))):
        name = os.path.splitext(os.path.basename(svg))[0]
        subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", svg, "-o", os.path.join(SPRITES, name + ".png")],
                       check=True)
    subprocess.run([sys.executable, os.path.join(TOOLS, "make_sprites.py")], check=True)


if __name__ == "__main__":
    main()
