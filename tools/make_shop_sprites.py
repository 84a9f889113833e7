#!/usr/bin/env python3
"""Draws the shop's pictures into assets/sprites/: one picture of the die per skin of
assets/shop/store.json (in that skin's colours and texture), the die textures the skins use, and
the shop's item icons (skills, credit packs, offers, the rank lock). Full colour, drawn untinted.

Stdlib only, deterministic. Run again after changing a skin's look in the store file:
    python3 tools/make_shop_sprites.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import circle, polygon, render, ring, rounded_rect, star, subtract, union, write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "sprites")
STORE = os.path.join(ROOT, "assets", "shop", "store.json")


# ---- colours and noise ----

def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def colour_of(value):
    return hex_colour(value) if isinstance(value, str) else tuple(value[:3])


def hash01(ix, iy, seed):
    n = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = hash01(ix, iy, seed), hash01(ix + 1, iy, seed)
    c, d = hash01(ix, iy + 1, seed), hash01(ix + 1, iy + 1, seed)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def turbulence(x, y, seed, octaves=4):
    total, scale, weight = 0.0, 1.0, 0.5
    for _ in range(octaves):
        total += weight * value_noise(x * scale, y * scale, seed)
        scale *= 2
        weight /= 2
    return total


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---- die textures: RGB at (u, v) in 0..1, tiled once per face ----

def wood(u, v):
    grain = turbulence(u * 3, v * 12, 11)
    rings = 0.5 + 0.5 * math.sin((u * 9 + grain * 6) * math.pi)
    return mix((0.86, 0.66, 0.42), (0.58, 0.38, 0.2), rings ** 3)


def marble(u, v):
    veins = abs(math.sin((u * 4 + v * 3 + turbulence(u * 4, v * 4, 5, 5) * 5) * math.pi))
    return mix((0.62, 0.62, 0.66), (0.97, 0.96, 0.94), veins ** 0.35)


def galaxy(u, v):
    cloud = turbulence(u * 3, v * 3, 23, 5)
    base = mix((0.07, 0.04, 0.2), (0.42, 0.16, 0.52), cloud ** 2)
    cell = hash01(int(u * 48), int(v * 48), 7)
    if cell > 0.965:
        return mix(base, (1.0, 1.0, 1.0), 0.85)
    return base


TEXTURES = {"tex_madera": wood, "tex_marmol": marble, "tex_galaxia": galaxy}
TEXTURE_SIZE = 128


def texture_pixels(fn):
    s = TEXTURE_SIZE
    out = bytearray(s * s * 4)
    for y in range(s):
        for x in range(s):
            r, g, b = fn((x + 0.5) / s, (y + 0.5) / s)
            out[(y * s + x) * 4:(y * s + x) * 4 + 4] = bytes((round(r * 255), round(g * 255), round(b * 255), 255))
    return out


# ---- the die picture: three faces of a cube, lit like the die on screen ----

PIPS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)]}
PIP_STEP, PIP_RADIUS, INSET = 0.26, 0.085, 0.9
LIGHT = (-0.3, 0.45, 0.85)


def rotate(p, ax, ay):
    x, y, z = p
    cy, sy = math.cos(ay), math.sin(ay)
    x, z = x * cy + z * sy, -x * sy + z * cy
    cx, sx = math.cos(ax), math.sin(ax)
    y, z = y * cx - z * sx, y * sx + z * cx
    return (x, y, z)


def die_picture(look, size=160, supersample=3):
    face_rgb = colour_of(look["faceColor"])
    border_rgb = colour_of(look["borderColor"])
    pip_rgb = colour_of(look["pipColor"])
    pips_rgb = colour_of(look["pipsColor"])
    texture = TEXTURES.get(look.get("texture") or "")
    if look.get("texture") and not texture:
        sys.exit("unknown texture " + look["texture"])
    ax, ay = math.radians(24), math.radians(-34)
    norm = math.sqrt(sum(c * c for c in LIGHT))
    light = tuple(c / norm for c in LIGHT)
    # Face 1 in front, 2 on top, 3 at the right, as on the die: (normal, right, up) in die space.
    faces = [(1, (0, 0, 1), (1, 0, 0), (0, 1, 0)), (2, (0, 1, 0), (1, 0, 0), (0, 0, -1)), (3, (1, 0, 0), (0, 0, -1), (0, 1, 0))]
    n = size * supersample
    scale = n * 0.56
    drawn = []
    for number, normal, right, up in faces:
        nt = rotate(normal, ax, ay)
        if nt[2] <= 0:
            continue
        lit = 0.6 + 0.4 * max(0.0, sum(nt[i] * light[i] for i in range(3)))
        centre = rotate(tuple(c * 0.5 for c in normal), ax, ay)
        rt, ut = rotate(right, ax, ay), rotate(up, ax, ay)
        # Screen = origin + a * ra + b * ub (orthographic, y down); solve for (a, b) per pixel.
        ox, oy = n / 2 + centre[0] * scale, n / 2 - centre[1] * scale
        m = ((rt[0] * scale, ut[0] * scale), (-rt[1] * scale, -ut[1] * scale))
        det = m[0][0] * m[1][1] - m[0][1] * m[1][0]
        inv = ((m[1][1] / det, -m[0][1] / det), (-m[1][0] / det, m[0][0] / det))
        drawn.append((number, lit, ox, oy, inv))
    pixels = []
    for py in range(n):
        row = []
        for px in range(n):
            colour = None
            for number, lit, ox, oy, inv in drawn:
                dx, dy = px + 0.5 - ox, py + 0.5 - oy
                a = inv[0][0] * dx + inv[0][1] * dy
                b = inv[1][0] * dx + inv[1][1] * dy
                if abs(a) > 0.5 or abs(b) > 0.5:
                    continue
                if abs(a) > INSET / 2 or abs(b) > INSET / 2:
                    base = border_rgb
                else:
                    base = face_rgb
                    if texture:
                        t = texture(a + 0.5, 0.5 - b)
                        base = tuple(base[i] * t[i] for i in range(3))
                    for (i, j) in PIPS[number]:
                        if math.hypot(a - i * PIP_STEP, b - j * PIP_STEP) < PIP_RADIUS:
                            base = pip_rgb if number == 1 else pips_rgb
                colour = tuple(c * lit for c in base)
                break
            row.append(colour)
        pixels.append(row)
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            r = g = b = cover = 0.0
            for sy in range(supersample):
                for sx in range(supersample):
                    c = pixels[y * supersample + sy][x * supersample + sx]
                    if c:
                        r, g, b, cover = r + c[0], g + c[1], b + c[2], cover + 1
            i = (y * size + x) * 4
            if cover:
                out[i:i + 4] = bytes((round(r / cover * 255), round(g / cover * 255), round(b / cover * 255),
                                      round(cover / supersample ** 2 * 255)))
    return size, size, out


# ---- item icons ----

GOLD, GOLD_DARK = (0.98, 0.78, 0.2), (0.78, 0.52, 0.08)
GEM, GEM_DARK, GEM_LIGHT = (0.44, 0.83, 1.0), (0.17, 0.5, 0.82), (0.8, 0.95, 1.0)


def coin(cx, cy, r):
    return [(circle(cx, cy, r), GOLD_DARK), (circle(cx, cy, r * 0.84), GOLD), (ring(cx, cy, r * 0.58, r * 0.12), GOLD_DARK)]


def gem(cx, cy, r):
    outline = polygon([(cx - r, cy - r * 0.35), (cx - r * 0.5, cy - r * 0.85), (cx + r * 0.5, cy - r * 0.85),
                       (cx + r, cy - r * 0.35), (cx, cy + r)])
    facet = polygon([(cx - r * 0.5, cy - r * 0.35), (cx + r * 0.5, cy - r * 0.35), (cx, cy + r * 0.8)])
    top = polygon([(cx - r * 0.42, cy - r * 0.72), (cx + r * 0.42, cy - r * 0.72), (cx + r * 0.7, cy - r * 0.42),
                   (cx - r * 0.7, cy - r * 0.42)])
    return [(outline, GEM_DARK), (facet, GEM), (top, GEM_LIGHT)]


def credits_small():
    return 128, 128, coin(64, 64, 50)


def credits_big():
    return 128, 128, coin(40, 78, 34) + coin(88, 78, 34) + coin(64, 44, 36)


def premium_small():
    return 128, 128, gem(64, 66, 52)


def premium_big():
    return 128, 128, gem(38, 76, 32) + gem(90, 76, 32) + gem(64, 48, 36)


def speed_icon():
    bolt = polygon([(72, 8), (26, 72), (58, 72), (48, 120), (102, 50), (68, 50), (84, 8)])
    return 128, 128, [(circle(64, 64, 62), (0.16, 0.2, 0.36)), (bolt, (1.0, 0.84, 0.22))]


def power_icon():
    return 128, 128, [(circle(64, 64, 62), (0.36, 0.13, 0.16)), (star(64, 66, 54, 24, 8), (1.0, 0.45, 0.25)),
                      (circle(64, 66, 18), (1.0, 0.85, 0.4))]


def shield_icon():
    outline = polygon([(64, 10), (108, 26), (104, 74), (64, 118), (24, 74), (20, 26)])
    inner = polygon([(64, 24), (94, 35), (91, 70), (64, 102), (37, 70), (34, 35)])
    return 128, 128, [(circle(64, 64, 62), (0.12, 0.27, 0.3)), (outline, (0.85, 0.93, 0.95)), (inner, (0.2, 0.74, 0.8))]


def offer_icon(colour, ribbon):
    def make():
        box = rounded_rect(64, 76, 46, 36, 6)
        lid = rounded_rect(64, 42, 52, 12, 4)
        band = union(rounded_rect(64, 70, 8, 42, 1), rounded_rect(64, 42, 52, 4, 1))
        bow = union(circle(50, 24, 12), circle(78, 24, 12))
        return 128, 128, [(bow, ribbon), (box, colour), (lid, colour), (band, ribbon)]
    return make


def lock_icon():
    shackle = subtract(rounded_rect(64, 44, 30, 34, 28), rounded_rect(64, 48, 18, 26, 18))
    body = rounded_rect(64, 82, 40, 32, 8)
    hole = union(circle(64, 76, 8), rounded_rect(64, 88, 3, 10, 2))
    return 128, 128, [(shackle, (0.85, 0.86, 0.9)), (body, (0.96, 0.76, 0.2)), (hole, (0.3, 0.22, 0.08))]


ICONS = {
    "icon_speed": speed_icon,
    "icon_power": power_icon,
    "icon_shield": shield_icon,
    "icon_credits_small": credits_small,
    "icon_credits_big": credits_big,
    "icon_premium_small": premium_small,
    "icon_premium_big": premium_big,
    "icon_offer_welcome": offer_icon((0.95, 0.36, 0.42), (1.0, 0.86, 0.3)),
    "icon_offer_weekend": offer_icon((0.3, 0.62, 0.95), (1.0, 1.0, 1.0)),
    "icon_offer_party": offer_icon((0.55, 0.36, 0.9), (0.45, 0.95, 0.7)),
    "icon_lock": lock_icon,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(STORE, encoding="utf-8") as f:
        store = json.load(f)
    for name, fn in sorted(TEXTURES.items()):
        write_png(os.path.join(OUT, name + ".png"), TEXTURE_SIZE, TEXTURE_SIZE, texture_pixels(fn))
        print("texture " + name)
    for skin in store.get("Skins", []):
        w, h, rgba = die_picture(skin["skinobject"])
        write_png(os.path.join(OUT, skin["spritename"] + ".png"), w, h, rgba)
        print("skin " + skin["spritename"])
    for name, fn in sorted(ICONS.items()):
        w, h, layers = fn()
        write_png(os.path.join(OUT, name + ".png"), w, h, render((w, h), layers))
        print("icon " + name)


if __name__ == "__main__":
    main()
