#!/usr/bin/python3
"""Draws the tutorial's step pictures into assets/sprites/tutorial_*.png, and for every other
language of po/LINGUAS tutorial_*.LL.png with the captions its catalogue gives (msgfmt makes it).

Needs Debian's python3-pil and fonts-dejavu-core (both in scripts/setup). Run by hand after
changing a picture, then commit the PNGs; the output is the same on every run.
Each picture is drawn at twice its size and scaled down, which smooths the edges.
"""
import gettext
import os
import random
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")
W, H = 520, 390
S = 2  # supersampling factor
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
PO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "po")
LANGUAGE = "es"
_ = str  # the caption in the language being drawn (set per language below)

# The app's palette.
BG = "#1d2036"
PANEL = "#2a2d4a"
BUTTON = "#3a3d5c"
ACCENT = "#f5a623"
TEXT = "#e8e6f0"
MUTED = "#8d8ba3"
GREEN = "#2e8b57"
BLUE = "#1565c0"
CARD = "#c98a4b"
CARD_DARK = "#9c6633"
WHITE = "#ffffff"
INK = "#1b1d2a"


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size * S)


class Canvas:
    """Coordinates in final pixels; drawing happens at S times the size."""

    def __init__(self):
        # A rounded card on transparency, so the screen's backdrop shows at the corners.
        self.img = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.box(0, 0, W, H, BG + "e6", radius=24)

    def box(self, x0, y0, x1, y1, fill, radius=0, outline=None, width=0):
        self.d.rounded_rectangle([x0 * S, y0 * S, x1 * S, y1 * S], radius=radius * S, fill=fill,
                                 outline=outline, width=width * S)

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.d.ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], fill=fill, outline=outline,
                       width=width * S)

    def arc(self, cx, cy, r, start, end, fill, width):
        self.d.arc([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], start, end, fill=fill, width=width * S)

    def poly(self, points, fill):
        self.d.polygon([(x * S, y * S) for x, y in points], fill=fill)

    def line(self, points, fill, width):
        self.d.line([(x * S, y * S) for x, y in points], fill=fill, width=width * S, joint="curve")

    def text(self, cx, cy, text, size, fill, bold=True, width=W - 32):
        # A longer translation takes a smaller size rather than leaving the picture.
        while size > 12 and self.d.textlength(text, font=font(size, bold)) > width * S:
            size -= 1
        self.d.text((cx * S, cy * S), text, font=font(size, bold), fill=fill, anchor="mm")

    def save(self, name):
        out = self.img.resize((W, H), Image.LANCZOS)
        suffix = "" if LANGUAGE == "es" else "." + LANGUAGE
        out.save(os.path.join(OUT, name + suffix + ".png"), optimize=True)


def qr_like(c, x, y, size, modules=21, seed=7):
    """A QR-looking symbol: three finder squares and a fixed scatter of modules."""
    m = size / modules
    c.box(x - m, y - m, x + size + m, y + size + m, WHITE, radius=4)
    rng = random.Random(seed)
    finders = [(0, 0), (modules - 7, 0), (0, modules - 7)]

    def in_finder(i, j):
        return any(fx - 1 <= i <= fx + 7 and fy - 1 <= j <= fy + 7 for fx, fy in finders)

    for j in range(modules):
        for i in range(modules):
            if not in_finder(i, j) and rng.random() < 0.48:
                c.box(x + i * m, y + j * m, x + (i + 1) * m, y + (j + 1) * m, INK)
    for fx, fy in finders:
        c.box(x + fx * m, y + fy * m, x + (fx + 7) * m, y + (fy + 7) * m, INK)
        c.box(x + (fx + 1) * m, y + (fy + 1) * m, x + (fx + 6) * m, y + (fy + 6) * m, WHITE)
        c.box(x + (fx + 2) * m, y + (fy + 2) * m, x + (fx + 5) * m, y + (fy + 5) * m, INK)


def corners(c, x0, y0, x1, y1, colour, length=28, width=6):
    for (x, y, dx, dy) in [(x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)]:
        c.line([(x, y + dy * length), (x, y), (x + dx * length, y)], colour, width)


def phone(c, x0, y0, x1, y1):
    c.box(x0, y0, x1, y1, "#0d0e18", radius=28, outline="#5a5d7c", width=4)
    c.box(x0 + 12, y0 + 34, x1 - 12, y1 - 34, "#23263f", radius=8)
    c.box((x0 + x1) / 2 - 22, y0 + 14, (x0 + x1) / 2 + 22, y0 + 20, "#5a5d7c", radius=3)


def scan():
    c = Canvas()
    # The game box on the table, its code on the lid.
    c.poly([(40, 250), (230, 205), (330, 250), (140, 300)], CARD)
    c.poly([(40, 250), (140, 300), (140, 360), (40, 310)], CARD_DARK)
    c.poly([(140, 300), (330, 250), (330, 310), (140, 360)], "#b37940")
    c.text(150, 250, "QUIMBARO", 16, INK)
    # The phone held over it, the code in its viewfinder.
    phone(c, 250, 20, 470, 370)
    qr_like(c, 290, 100, 140)
    corners(c, 274, 84, 446, 256, ACCENT)
    c.box(272, 282, 448, 322, GREEN, radius=10)
    c.text(360, 302, _("¡Encontrado!"), 20, WHITE, width=166)
    c.save("tutorial_scan")


def code():
    c = Canvas()
    c.text(W / 2, 44, _("¿No se lee? Escribe el código"), 22, TEXT, bold=False)
    c.box(40, 80, 480, 140, WHITE, radius=12)
    c.text(W / 2, 111, "QV24451MR3", 34, INK)
    cells = "QV24451MR3"
    cw, gap = 36, 6
    x = (W - (len(cells) * cw + (len(cells) - 1) * gap)) / 2
    for ch in cells:
        c.box(x, 165, x + cw, 215, ACCENT, radius=6)
        c.text(x + cw / 2, 190, ch, 24, INK)
        x += cw + gap
    c.box(60, 250, 250, 310, GREEN, radius=14)
    c.text(155, 280, _("Buscar"), 28, WHITE, width=180)
    c.box(270, 250, 460, 310, "#6d4c41", radius=14)
    c.text(365, 280, _("Borrar"), 28, WHITE, width=180)
    # A fingertip on the search button.
    c.circle(238, 310, 20, fill="#f1c27d", outline="#d9a066", width=3)
    c.arc(238, 310, 32, 200, 340, WHITE, 4)
    c.text(W / 2, 360, _("Diez letras y números, los de la caja"), 18, MUTED, bold=False)
    c.save("tutorial_code")


def video():
    c = Canvas()
    c.box(30, 24, 490, 284, "#0d0e18", radius=14, outline=BUTTON, width=4)
    # A scene in the video: two players and a card.
    c.circle(170, 150, 34, fill="#7e57c2")
    c.box(128, 186, 212, 270, "#7e57c2", radius=30)
    c.circle(350, 150, 34, fill="#26a69a")
    c.box(308, 186, 392, 270, "#26a69a", radius=30)
    c.box(232, 110, 288, 190, ACCENT, radius=8)
    c.text(260, 150, "?", 40, INK)
    c.circle(260, 66, 26, fill=BUTTON)
    c.poly([(251, 52), (251, 80), (274, 66)], WHITE)
    # The progress bar and controls under it.
    c.box(30, 300, 490, 312, BUTTON, radius=6)
    c.box(30, 300, 250, 312, ACCENT, radius=6)
    labels = ["−10", _("Pausa"), "+10"]
    x = 90
    for label in labels:
        c.box(x - 60, 330, x + 60, 374, BUTTON, radius=12)
        c.text(x, 352, label, 22, TEXT, width=112)
        x += 170
    c.save("tutorial_video")


def timer():
    c = Canvas()
    cx, cy, r = 200, 190, 140
    c.circle(cx, cy, r, fill=PANEL)
    c.arc(cx, cy, r - 14, 0, 360, BUTTON, 22)
    c.arc(cx, cy, r - 14, -90, 150, ACCENT, 22)
    c.text(cx, cy - 8, "30", 96, TEXT)
    c.text(cx, cy + 62, _("segundos"), 22, MUTED, bold=False, width=180)
    # Sound waves: the countdown's cues.
    for i, radius in enumerate((40, 70, 100)):
        c.arc(380, 150, radius, -40, 40, ACCENT if i == 0 else TEXT, 6)
    c.box(360, 290, 500, 350, GREEN, radius=14)
    c.text(430, 320, _("Iniciar"), 28, WHITE, width=130)
    c.save("tutorial_timer")


def die():
    c = Canvas()
    # An upright cube seen from a corner: top, left and right faces.
    top = [(260, 60), (400, 120), (260, 180), (120, 120)]
    left = [(120, 120), (260, 180), (260, 340), (120, 280)]
    right = [(260, 180), (400, 120), (400, 280), (260, 340)]
    c.poly(top, "#fafafa")
    c.poly(left, "#d8d8e0")
    c.poly(right, "#c2c2cc")

    def on_face(face, u, v):
        (x0, y0), (x1, y1), _, (x3, y3) = face
        return x0 + (x1 - x0) * u + (x3 - x0) * v, y0 + (y1 - y0) * u + (y3 - y0) * v

    def pips(face, spots, r):
        for u, v in spots:
            x, y = on_face(face, u, v)
            c.circle(x, y, r, fill=INK)

    # Three faces that meet at a corner, as on the app's die: 2 on top, 1 in front, 3 to the right
    # (opposite faces add up to seven, so two of them never show together).
    pips(top, [(0.25, 0.25), (0.75, 0.75)], 12)
    pips(left, [(0.5, 0.5)], 13)
    pips(right, [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)], 11)
    # Motion lines: it is rolling.
    for i, y in enumerate((110, 170, 230)):
        c.line([(30 + 10 * i, y), (90 + 10 * i, y)], ACCENT, 6)
    c.arc(260, 200, 200, 300, 350, TEXT, 5)
    c.poly([(432, 96), (452, 118), (424, 124)], TEXT)
    c.text(W / 2, 366, _("Toca el dado para tirarlo"), 22, TEXT, bold=False)
    c.save("tutorial_die")


def menu():
    c = Canvas()
    c.box(60, 14, 460, 376, "#14162a", radius=20, outline=BUTTON, width=4)
    c.text(W / 2, 62, "Quimbaro", 44, ACCENT)
    buttons = [(_("Jugar"), ACCENT, INK, False), (_("Tienda"), BUTTON, TEXT, True), (_("Ajustes"), BUTTON, TEXT, True),
               (_("Salir"), BUTTON, TEXT, False)]
    y = 118
    for label, fill, ink, marked in buttons:
        c.box(150, y, 370, y + 52, fill, radius=14, outline=ACCENT if marked else None, width=4 if marked else 0)
        c.text(W / 2, y + 26, label, 26, ink, width=206)
        if marked:
            c.poly([(420, y + 26), (450, y + 10), (450, y + 42)], ACCENT)
            c.line([(450, y + 26), (490, y + 26)], ACCENT, 8)
        y += 64
    c.save("tutorial_menu")


def languages():
    with open(os.path.join(PO, "LINGUAS"), encoding="utf-8") as f:
        return [word for line in f if not line.startswith("#") for word in line.split()]


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for LANGUAGE in languages():
            mo = os.path.join(tmp, LANGUAGE + ".mo")
            subprocess.run(["msgfmt", "-o", mo, os.path.join(PO, LANGUAGE + ".po")], check=True)
            with open(mo, "rb") as f:
                _ = gettext.GNUTranslations(f).gettext
            for draw in (scan, code, video, timer, die, menu):
                draw()
