#!/usr/bin/env python3
"""Draws the UI sprites into assets/sprites/ (white shapes on transparency, tinted at draw time).

Stdlib only: shapes are signed-distance functions, edges anti-aliased over one pixel.
Run again after changing a shape; the output is deterministic.
"""
import json
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")


def write_png(path, width, height, rgba):
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Signed distances (negative inside), in pixels.
def rounded_rect(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, thickness):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - thickness / 2


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py = x - ax, y - ay
        vx, vy = bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def polygon(points):
    def d(x, y):
        n = len(points)
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            px, py = x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def coverage(dist):
    return max(0.0, min(1.0, 0.5 - dist))


def render(size, layers):
    """layers: list of (shape, (r, g, b)) painted in order."""
    w, h = size
    out = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for shape, colour in layers:
                c = coverage(shape(px, py))
                if c <= 0:
                    continue
                # "over" compositing, premultiplied
                r = colour[0] * c + r * (1 - c)
                g = colour[1] * c + g * (1 - c)
                b = colour[2] * c + b * (1 - c)
                a = c + a * (1 - c)
            i = (y * w + x) * 4
            if a > 0:
                out[i:i + 4] = bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)))
    return out


WHITE = (1.0, 1.0, 1.0)
INK = (0.12, 0.12, 0.16)


def qr_icon():
    s = 128
    finder = lambda x, y: subtract(rounded_rect(x, y, 18, 18, 5), rounded_rect(x, y, 11, 11, 3))
    dot = lambda x, y: rounded_rect(x, y, 7, 7, 2)
    shapes = [finder(26, 26), finder(102, 26), finder(26, 102),
              dot(26, 26), dot(102, 26), dot(26, 102)]
    for (mx, my) in [(64, 16), (64, 40), (80, 64), (56, 64), (64, 88), (96, 80), (96, 108), (72, 112), (112, 96)]:
        shapes.append(rounded_rect(mx, my, 6, 6, 2))
    return s, s, [(union(*shapes), WHITE)]


def die_icon():
    s = 128
    body = rounded_rect(64, 64, 58, 58, 20)
    pips = [circle(x, y, 10) for (x, y) in [(36, 36), (92, 36), (64, 64), (36, 92), (92, 92)]]
    return s, s, [(body, WHITE), (union(*pips), INK)]


def timer_icon():
    s = 128
    face = ring(64, 72, 44, 12)
    crown = rounded_rect(64, 14, 12, 6, 3)
    stem = rounded_rect(64, 24, 5, 6, 1)
    hand = capsule(64, 72, 64, 44, 5)
    hub = circle(64, 72, 7)
    return s, s, [(union(face, crown, stem, hand, hub), WHITE)]


def play_icon():
    s = 128
    tri = polygon([(38, 22), (38, 106), (108, 64)])
    return s, s, [(lambda x, y: tri(x, y) - 4, WHITE)]


def pause_icon():
    s = 128
    return s, s, [(union(rounded_rect(44, 64, 13, 42, 5), rounded_rect(84, 64, 13, 42, 5)), WHITE)]


def share_icon():
    s = 128
    a, b, c = (94, 28), (34, 64), (94, 100)
    shapes = [circle(*a, 16), circle(*b, 16), circle(*c, 16),
              capsule(*a, *b, 5), capsule(*b, *c, 5)]
    return s, s, [(union(*shapes), WHITE)]


def back_icon():
    s = 128
    return s, s, [(union(capsule(40, 64, 76, 28, 9), capsule(40, 64, 76, 100, 9), capsule(40, 64, 100, 64, 9)), WHITE)]


def close_icon():
    s = 128
    return s, s, [(union(capsule(34, 34, 94, 94, 9), capsule(94, 34, 34, 94, 9)), WHITE)]


# Buttons are keycaps, tinted by their colour when drawn: a darker lip under a lit face with a
# highlight along the top. Held, the face sits down on the lip; off, it is flat and pale.
LIP = (0.62, 0.62, 0.62)
FACE = (0.92, 0.92, 0.92)


def button_sprite():
    return 96, 96, [(rounded_rect(48, 48, 47, 47, 24), LIP),
                    (rounded_rect(48, 44, 47, 43, 24), FACE),
                    (rounded_rect(48, 20, 36, 10, 10), WHITE)]


def button_pressed_sprite():
    return 96, 96, [(rounded_rect(48, 50, 47, 45, 24), LIP),
                    (rounded_rect(48, 50, 47, 43, 24), (0.84, 0.84, 0.84))]


def burst_ring():
    """The ring that bursts out when a code is found."""
    return 256, 256, [(ring(128, 128, 112, 20), WHITE)]


def timer_ring():
    """The countdown's ring: drawn twice, as the track and as the part of the time left."""
    return 256, 256, [(ring(128, 128, 116, 22), WHITE)]


def button_disabled_sprite():
    return 96, 96, [(rounded_rect(48, 48, 47, 47, 24), (0.55, 0.55, 0.58))]


def panel_sprite():
    return 96, 96, [(rounded_rect(48, 48, 47, 47, 16), WHITE)]


def circle_sprite():
    return 128, 128, [(circle(64, 64, 63), WHITE)]


def square_complete_icon():
    """A stop square: the scan button while a scan runs."""
    s = 128
    return s, s, [(rounded_rect(64, 64, 34, 34, 8), WHITE)]


def scan_corner():
    """One corner of the scan frame (top-left); the prefab turns it for the other three."""
    s = 96
    return s, s, [(union(capsule(14, 14, 82, 14, 9), capsule(14, 14, 14, 82, 9)), WHITE)]


def scan_spinner():
    """Three quarters of a ring, spun by a rotation tween while scanning."""
    s = 128
    arc = ring(64, 64, 50, 10)
    gap = lambda x, y: max(64 - x, y - 64)  # inside the top-right quarter
    return s, s, [(subtract(arc, gap), WHITE)]


RANK_COLOURS = [
    (0.72, 0.45, 0.20),  # bronze
    (0.80, 0.82, 0.86),  # silver
    (0.98, 0.76, 0.18),  # gold
    (0.30, 0.80, 0.55),  # emerald
    (0.30, 0.62, 0.98),  # sapphire
    (0.70, 0.40, 0.95),  # amethyst
    (0.95, 0.35, 0.40),  # ruby
]


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def rank_badge(rank):
    """A medal of the rank's colour with one chevron per rank (ranks 0 to 6); rank 10 a golden star."""
    def make():
        s = 128
        if rank >= 10:
            return s, s, [(circle(64, 64, 62), (0.98, 0.76, 0.18)),
                          (ring(64, 64, 54, 4), (1.0, 0.93, 0.6)),
                          (star(64, 66, 44, 19), (1.0, 1.0, 1.0))]
        colour = RANK_COLOURS[min(rank, len(RANK_COLOURS) - 1)]
        rim = tuple(min(1.0, c * 0.7) for c in colour)
        chevrons = []
        count = rank + 1
        top = 64 - (count - 1) * 7
        for i in range(count):
            y = top + i * 14
            chevrons.append(union(capsule(40, y, 64, y + 10, 4), capsule(64, y + 10, 88, y, 4)))
        return s, s, [(circle(64, 64, 62), rim), (circle(64, 64, 54), colour),
                      (union(*chevrons), (1.0, 1.0, 1.0))]
    return make


SPRITES = {
    "button": button_sprite,
    "button_pressed": button_pressed_sprite,
    "button_disabled": button_disabled_sprite,
    "burst_ring": burst_ring,
    "panel": panel_sprite,
    "circle": circle_sprite,
    "icon_qr": qr_icon,
    "die": die_icon,
    "timer": timer_icon,
    "play": play_icon,
    "pause": pause_icon,
    "share": share_icon,
    "back": back_icon,
    "close": close_icon,
    "square_1_complete": square_complete_icon,
    "scan_corner": scan_corner,
    "scan_spinner": scan_spinner,
    "timer_ring": timer_ring,
    **{"rank_%d" % r: rank_badge(r) for r in (0, 1, 2, 3, 4, 5, 6, 10)},
}

# Borders (texture pixels) of sprites drawn as nine slices, so corners keep their shape at any size.
SLICES = {"button": 32, "button_pressed": 32, "button_disabled": 32, "panel": 24}


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or sorted(SPRITES)
    for name in names:
        w, h, layers = SPRITES[name]()
        write_png(os.path.join(OUT, name + ".png"), w, h, render((w, h), layers))
        print("sprite " + name)
    with open(os.path.join(OUT, "slices.json"), "w") as f:
        json.dump(SLICES, f, indent=2, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
