#!/usr/bin/env python3
"""Writes assets/camera/caja-situacion.png, the camera picture the headless demo scans: the printed
Situación card of the card sheet (quimbaro --print-cards), turned a little, on a table top. Run by
hand after the card sheet changes; the output is committed.
    tools/make_demo_camera.py [build/release/quimbaro]"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
APP = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "quimbaro")
OUT = os.path.join(ROOT, "assets", "camera", "caja-situacion.png")
BAND = (0x1f, 0x5f, 0xa8)  # the Situación box's colour (assets/catalogue/boxes.json)

with tempfile.TemporaryDirectory() as tmp:
    sheet_file = os.path.join(tmp, "sheet.png")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    subprocess.run([APP, "--print-cards", sheet_file], check=True, env=env, stdout=subprocess.DEVNULL)
    sheet = Image.open(sheet_file).convert("RGB")

# The card is the box of pixels in its colour (band and outline).
px = sheet.load()
xs, ys = [], []
for y in range(0, sheet.height, 2):
    for x in range(0, sheet.width, 2):
        if all(abs(a - b) < 12 for a, b in zip(px[x, y], BAND)):
            xs.append(x)
            ys.append(y)
if not xs:
    sys.exit("make_demo_camera: the Situación card is not on the sheet")
card = sheet.crop((min(xs), min(ys), max(xs) + 2, max(ys) + 2))
card = card.resize((300, round(300 * card.height / card.width)), Image.LANCZOS).convert("RGBA")
card = card.rotate(-6, resample=Image.BICUBIC, expand=True)

# A wooden table under a lamp on the left.
frame = Image.new("RGB", (640, 480))
draw = ImageDraw.Draw(frame)
for x in range(640):
    shade = 0.8 + 0.2 * (1 - x / 640)
    draw.line([(x, 0), (x, 479)], fill=(int(140 * shade), int(95 * shade), int(60 * shade)))
frame.paste(card, ((640 - card.width) // 2, (480 - card.height) // 2), card)
frame = frame.filter(ImageFilter.GaussianBlur(0.6))
os.makedirs(os.path.dirname(OUT), exist_ok=True)
frame.save(OUT, optimize=True)
print("wrote", OUT)
