#!/usr/bin/python3
"""Makes the packaged media that is not committed: a narrated video per catalogue challenge, the
instruction videos and the house ads' rewarded clips (assets/ads/house_ads.json), into
assets/videos/ (git-ignored), with assets/videos/manifest.json.

    tools/make_media.py [--jobs N] [--check]     the build step: remakes only what changed
    tools/make_media.py all                      also the committed art, sounds and video prefabs

Each video is remade only when its inputs change: its catalogue row (or instruction script), its
box's look, the icon and fonts it uses, the voice settings and this script. Needs Debian's python3,
python3-pil, ffmpeg, espeak-ng, sox and fonts (scripts/setup installs them).
"""
import argparse
import array
import concurrent.futures
import fcntl
import hashlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

from PIL import Image, ImageDraw, ImageFilter, ImageFont

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "videos")
SHEET = os.path.join(ASSETS, "catalogue", "challenges.json")
BOXES = os.path.join(ASSETS, "catalogue", "boxes.json")  # each box's look, shared with the app
INSTRUCTIONS = os.path.join(TOOLS, "media", "instructions.json")
HOUSE_ADS = os.path.join(ASSETS, "ads", "house_ads.json")  # the rewarded clips' scripts, shared with the app

W, H = 640, 360      # video size
SS = 2               # frames are drawn this many times larger, then scaled down (smooth edges)
FPS = 15
FADE = 0.3           # cross-fade between stages, seconds
GAP = 0.35           # silence between narrated phrases
RATE = 22050         # espeak-ng's own rate
VOICE = {"voice": "es", "speed": 155, "pitch": 48}
# Bumped when the look or timing changes in a way the hashed sources would not show.
STYLE_VERSION = 1


# ---- helpers ----------------------------------------------------------------------------------

def run(cmd, stdin=None):
    result = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace')[-800:]}")
    return result.stdout


def font_file(pattern, family):
    """The file fontconfig picks for pattern; None when it would fall back to another family."""
    try:
        out = run(["fc-match", "-f", "%{file}\n%{family}", pattern]).decode()
    except (OSError, RuntimeError):
        return None
    path, _, families = out.partition("\n")
    return path if family.lower() in families.lower() and os.path.exists(path) else None


def fonts():
    body = font_file("DejaVu Sans:style=Book", "DejaVu Sans")
    body_bold = font_file("DejaVu Sans:style=Bold", "DejaVu Sans")
    if not body or not body_bold:
        raise RuntimeError("DejaVu Sans is missing (fonts-dejavu-core)")
    display = font_file("League Spartan:style=ExtraBold", "League Spartan")
    if not display:
        print("make_media: League Spartan not found (fonts-league-spartan); titles use DejaVu Sans Bold",
              file=sys.stderr)
        display = body_bold
    return {"display": display, "body": body, "bold": body_bold}


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def load_sources():
    return {"boxes": read_json(BOXES)["boxes"], "instructions": read_json(INSTRUCTIONS)["instructions"],
            "ads": read_json(HOUSE_ADS).get("rewarded", [])}


def file_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def load_rgba(path):
    with Image.open(path) as img:
        return img.convert("RGBA")


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


# A packaged video is a plain name in one of the two folders: nothing a sheet row says can write elsewhere.
SAFE_FILE = re.compile(r"^(challenges|instructions|ads)/[a-z0-9][a-z0-9_-]*\.mp4$")


def object_file(url):
    """assets/videos-relative file of a store-relative url ("challenges%2Fx.mp4?v=1" -> challenges/x.mp4)."""
    name = url.split("?", 1)[0]
    return name.replace("%2F", "/").replace("%2f", "/")


# ---- drawing ----------------------------------------------------------------------------------

class Painter:
    """Draws the stages of one video at SS times the video size."""

    def __init__(self, box, font_files):
        self.box = box
        self.fonts = font_files
        self.colour = rgb(box["colour"])
        self.accent = rgb(box["accent"])
        self._font_cache = {}
        self.icon = load_rgba(os.path.join(ASSETS, "sprites", box["icon"] + ".png"))
        self.logo = load_rgba(os.path.join(ASSETS, "sprites", "logo_mark.png"))

    def font(self, kind, size):
        key = (kind, size)
        if key not in self._font_cache:
            self._font_cache[key] = ImageFont.truetype(self.fonts[kind], size * SS)
        return self._font_cache[key]

    def background(self):
        """Box colour with depth: a lit centre, darker edges and soft floating rings."""
        w, h = W * SS, H * SS
        dark = mix(self.colour, (8, 10, 24), 0.55)
        light = mix(self.colour, (255, 255, 255), 0.12)
        small = Image.new("RGB", (64, 36))
        px = small.load()
        for y in range(36):
            for x in range(64):
                d = math.hypot((x - 24) / 40, (y - 12) / 30)
                px[x, y] = mix(light, dark, min(1.0, d))
        img = small.resize((w, h), Image.BICUBIC).convert("RGBA")
        rings = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(rings)
        for cx, cy, r, a in ((0.86, 0.22, 0.30, 26), (0.10, 0.88, 0.22, 20), (0.70, 0.95, 0.12, 30), (0.96, 0.70, 0.08, 36)):
            x, y, rr = cx * w, cy * h, r * h
            d.ellipse((x - rr, y - rr, x + rr, y + rr), outline=(255, 255, 255, a), width=10 * SS)
        # The box icon, large and faint, behind everything.
        ghost = self.icon.resize((int(h * 0.9), int(h * 0.9)), Image.LANCZOS)
        alpha = ghost.getchannel("A").point(lambda v: v * 18 // 255)
        ghost.putalpha(alpha)
        rings.alpha_composite(ghost, (int(w * 0.62), int(h * 0.18)))
        img.alpha_composite(rings.filter(ImageFilter.GaussianBlur(1.5 * SS)))
        return img

    def text_block(self, draw, text, kind, size, width, max_lines):
        """Wraps text to width; shrinks the size until it fits max_lines. Returns (font, lines)."""
        while True:
            f = self.font(kind, size)
            lines, line = [], ""
            for word in text.split():
                trial = (line + " " + word).strip()
                if draw.textlength(trial, font=f) <= width * SS or not line:
                    line = trial
                else:
                    lines.append(line)
                    line = word
            if line:
                lines.append(line)
            if len(lines) <= max_lines or size <= 12:
                return f, lines
            size -= 2

    def shadowed_text(self, img, xy, lines, f, fill, spacing, shadow=True):
        x, y = xy
        layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        height = f.size * (1 + spacing)
        for i, line in enumerate(lines):
            d.text((x, y + i * height), line, font=f, fill=fill)
        if shadow:
            sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
            sh.putalpha(layer.getchannel("A").point(lambda v: v * 150 // 255))
            sh = sh.filter(ImageFilter.GaussianBlur(3 * SS))
            img.alpha_composite(sh, (0, 3 * SS))
        img.alpha_composite(layer)
        return y + len(lines) * height

    def header(self, img, title, subtitle=""):
        # The box's badge as the app shows it: its icon in white on a disc of its colour, ringed in
        # white to stand out on the box-coloured background.
        s = SS
        badge = 58 * s
        d = ImageDraw.Draw(img)
        d.ellipse((17 * s, 13 * s, 23 * s + badge, 19 * s + badge), fill=(255, 255, 255, 255))
        d.ellipse((20 * s, 16 * s, 20 * s + badge, 16 * s + badge), fill=self.colour + (255,))
        icon = self.icon.resize((38 * s, 38 * s), Image.LANCZOS)
        img.alpha_composite(icon, (30 * s, 26 * s))
        f = self.font("display", 30)
        self.shadowed_text(img, (94 * s, 22 * s if subtitle else 32 * s), [title.upper()], f, (255, 255, 255, 255), 0)
        if subtitle:
            fs = self.font("bold", 16)
            d.text((96 * s, 56 * s), subtitle, font=fs, fill=(255, 255, 255, 190))

    def card(self, img, box, radius=18):
        s = SS
        x0, y0, x1, y1 = (v * s for v in box)
        shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
        ImageDraw.Draw(shadow).rounded_rectangle((x0, y0 + 6 * s, x1, y1 + 6 * s), radius * s, fill=(0, 0, 0, 90))
        img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(6 * s)))
        layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).rounded_rectangle((x0, y0, x1, y1), radius * s, fill=(255, 255, 255, 236))
        img.alpha_composite(layer)

    def timer_badge(self, img, seconds, centre=(560, 300), r=44):
        s = SS
        cx, cy = centre[0] * s, centre[1] * s
        d = ImageDraw.Draw(img)
        d.ellipse((cx - (r + 6) * s, cy - (r + 6) * s, cx + (r + 6) * s, cy + (r + 6) * s), fill=(255, 255, 255, 255))
        d.ellipse((cx - r * s, cy - r * s, cx + r * s, cy + r * s), fill=self.accent + (255,))
        ink = mix(self.colour, (0, 0, 0), 0.45) + (255,)
        f = self.font("display", 36 if seconds < 100 else 28)
        d.text((cx, cy - 6 * s), str(seconds), font=f, fill=ink, anchor="mm")
        d.text((cx, cy + 24 * s), "segundos", font=self.font("bold", 13), fill=ink, anchor="mm")

    def end_card(self, base, line, subline=""):
        img = base.copy()
        s = SS
        logo = self.logo.resize((150 * s, 150 * s), Image.LANCZOS)
        glow = Image.new("RGBA", logo.size, self.accent + (0,))
        glow.putalpha(logo.getchannel("A").point(lambda v: v * 200 // 255))
        glow = glow.resize((170 * s, 170 * s), Image.LANCZOS).filter(ImageFilter.GaussianBlur(10 * s))
        img.alpha_composite(glow, ((W * s - 170 * s) // 2, 26 * s))
        img.alpha_composite(logo, ((W * s - 150 * s) // 2, 36 * s))
        d = ImageDraw.Draw(img)
        f = self.font("display", 54)
        width = d.textlength(line, font=f)
        self.shadowed_text(img, ((W * s - width) / 2, 200 * s), [line], f, (255, 255, 255, 255), 0)
        if subline:
            fs = self.font("bold", 18)
            d.text((W * s / 2, 290 * s), subline, font=fs, fill=self.accent + (255,), anchor="mm")
        fq = self.font("display", 16)
        d.text((W * s / 2, 336 * s), "QUIMBARO", font=fq, fill=(255, 255, 255, 150), anchor="mm")
        return img

    def challenge_stages(self, row, title):
        """Header, + name, + description, + timer, end card."""
        base = self.background()
        s = SS
        stages = []
        img = base.copy()
        self.header(img, title)
        stages.append(img.copy())
        d = ImageDraw.Draw(img)
        f, lines = self.text_block(d, row["name"], "display", 40, 580, 2)
        bottom = self.shadowed_text(img, (30 * s, 96 * s), lines, f, (255, 255, 255, 255), 0.05)
        stages.append(img.copy())
        top = bottom / s + 12
        self.card(img, (24, top, 480, 344))
        # As large as the app's own text where it fits, smaller only for the longest descriptions.
        f, lines = self.text_block(d, row["description"], "body", 24, 424, max(2, int((344 - top - 20) / 31)))
        block = len(lines) * f.size * 1.3 / s
        y = top + max(12, (344 - top - block) / 2)
        ink = mix(self.colour, (10, 12, 20), 0.7) + (255,)
        self.shadowed_text(img, (42 * s, y * s), lines, f, ink, 0.3, shadow=False)
        stages.append(img.copy())
        self.timer_badge(img, row["timer"])
        stages.append(img.copy())
        stages.append(self.end_card(base, "¡A jugar!", f"{row['timer']} segundos"))
        return stages

    def instruction_stages(self, script):
        base = self.background()
        s = SS
        slides = script["slides"]
        stages = []
        for i, slide in enumerate(slides):
            img = base.copy()
            self.header(img, script["title"], script.get("kind", "Instrucciones"))
            d = ImageDraw.Draw(img)
            f, lines = self.text_block(d, slide["heading"], "display", 44, 580, 1)
            bottom = self.shadowed_text(img, (30 * s, 100 * s), lines, f, self.accent + (255,), 0)
            self.card(img, (24, bottom / s + 14, 616, 318))
            f, lines = self.text_block(d, slide["text"], "body", 26, 540, 4)
            block = len(lines) * f.size * 1.3 / s
            top = bottom / s + 14
            y = top + (318 - top - block) / 2
            ink = mix(self.colour, (10, 12, 20), 0.7) + (255,)
            self.shadowed_text(img, (48 * s, y * s), lines, f, ink, 0.3, shadow=False)
            # Progress dots: where this slide sits in the lesson.
            for k in range(len(slides)):
                cx = W * s / 2 + (k - (len(slides) - 1) / 2) * 22 * s
                r = (6 if k == i else 4) * s
                fill = (255, 255, 255, 255) if k == i else (255, 255, 255, 110)
                d.ellipse((cx - r, 338 * s - r, cx + r, 338 * s + r), fill=fill)
            stages.append(img)
        stages.append(self.end_card(base, "¡A jugar!"))
        return stages


# ---- sound ------------------------------------------------------------------------------------

def speak(text, path):
    # The text goes in on standard input: a sheet row starting with "-" must not read as an option.
    run(["espeak-ng", "-v", VOICE["voice"], "-s", str(VOICE["speed"]), "-p", str(VOICE["pitch"]), "-w", path, "--stdin"],
        stdin=text.encode("utf-8"))
    with wave.open(path, "rb") as w:
        if w.getframerate() != RATE or w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise RuntimeError("espeak-ng wrote an unexpected format")
        samples = array.array("h", w.readframes(w.getnframes()))
    # Trim the silence espeak leaves around the phrase, so the slides follow the words.
    loud = [i for i in range(0, len(samples), 64) if abs(samples[i]) > 300]
    if loud:
        samples = samples[max(0, loud[0] - 256):min(len(samples), loud[-1] + 512)]
    return samples


def narration(phrases, work, lead=0.3, tail=0.9):
    """Lays the phrases end to end with gaps. Returns (samples, start time of each phrase, total seconds)."""
    out = array.array("h", [0] * int(lead * RATE))
    starts = []
    for i, text in enumerate(phrases):
        if text is None:  # a silent stage of its own length
            starts.append(len(out) / RATE)
            out.extend([0] * int(1.6 * RATE))
            continue
        samples = speak(text, os.path.join(work, f"say{i}.wav"))
        starts.append(len(out) / RATE)
        out.extend(samples)
        out.extend([0] * int(GAP * RATE))
    out.extend([0] * int(tail * RATE))
    peak = max(1, max(abs(v) for v in out))
    gain = 0.7 * 32767 / peak  # the voice peaks at -3 dBFS; the bed and sting stay well under it
    out = array.array("h", (int(v * gain) for v in out))
    return out, starts, len(out) / RATE


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


NOTES = {"situacion": (196.0, 246.9, 293.7), "silaba": (220.0, 277.2, 329.6), "categoria": (174.6, 220.0, 261.6),
         "unatras": (207.7, 261.6, 311.1), "general": (196.0, 246.9, 293.7)}


def bed(path, key, seconds, sting_at):
    """A soft chord pad under the voice and a bright chime on the end card."""
    a, b, c = NOTES.get(key, NOTES["general"])
    pad = path + ".pad.wav"
    run(["sox", "-R", "-n", "-r", str(RATE), "-c", "4", "-b", "16", pad, "synth", f"{seconds:.3f}",
         "sine", str(a), "sine", str(b), "sine", str(c), "sine", str(a / 2), "remix", "-",
         "tremolo", "0.25", "35", "gain", "-n", "-28", "fade", "q", "1", f"{seconds:.3f}", "1.2"])
    sting = path + ".sting.wav"
    run(["sox", "-R", "-n", "-r", str(RATE), "-c", "3", "-b", "16", sting, "synth", "1.2",
         "pluck", str(c * 2), "pluck", str(a * 4), "pluck", str(b * 4), "remix", "-", "fade", "0", "1.2", "1.0",
         "gain", "-n", "-12", "pad", f"{sting_at:.3f}"])
    run(["sox", "-R", "-m", pad, sting, path, "trim", "0", f"{seconds:.3f}"])


# ---- one video --------------------------------------------------------------------------------

def timeline(stages, starts, total):
    """(image index or blend, seconds) entries: each stage from its phrase's start, cross-faded."""
    entries = []
    t = 0.0
    step = 1.0 / FPS
    for k in range(len(stages)):
        begin = 0.0 if k == 0 else max(t, starts[k] - FADE / 2)
        end = total if k == len(stages) - 1 else starts[k + 1] - FADE / 2
        if k > 0:
            for j in range(1, int(FADE * FPS)):
                entries.append((("blend", k - 1, k, j / (FADE * FPS)), step))
            begin += (int(FADE * FPS) - 1) * step
        entries.append((k, max(step, end - begin)))
        t = end
    return entries


def make_video(job):
    out_path, key, stages_kind, payload, fonts_used = (job[k] for k in ("out", "box", "kind", "payload", "fonts"))
    boxes = read_json(BOXES)["boxes"]
    box = boxes[key]
    painter = Painter(box, fonts_used)
    work = tempfile.mkdtemp(prefix="qb-media-")
    try:
        if stages_kind == "challenge":
            row = payload
            stages = painter.challenge_stages(row, box["title"])
            phrases = [box["title"] + ".", row["name"] + ".", row["description"],
                       f"Tiempo: {row['timer']} segundos.", "¡A jugar!"]
        else:
            stages = painter.instruction_stages(payload)
            phrases = [s["say"] for s in payload["slides"]] + [payload.get("endSay")]
        voice, starts, total = narration(phrases, work)
        voice_path = os.path.join(work, "voice.wav")
        write_wav(voice_path, voice)
        bed_path = os.path.join(work, "bed.wav")
        bed(bed_path, key, total, starts[-1])

        names = []
        for i, img in enumerate(stages):
            p = os.path.join(work, f"stage{i}.png")
            img.resize((W, H), Image.LANCZOS).convert("RGB").save(p, compress_level=1)
            names.append(p)
        small = [load_rgba(p).convert("RGB") for p in names]
        lines = []
        for n, (what, seconds) in enumerate(timeline(stages, starts, total)):
            if isinstance(what, tuple):
                _, a, b, t = what
                p = os.path.join(work, f"blend{n}.png")
                Image.blend(small[a], small[b], t).save(p, compress_level=1)
            else:
                p = names[what]
            lines.append(f"file '{p}'\nduration {seconds:.4f}\n")
        lines.append(f"file '{names[-1]}'\n")  # the concat demuxer drops the last duration otherwise
        concat = os.path.join(work, "frames.txt")
        with open(concat, "w") as f:
            f.writelines(lines)

        os.makedirs(os.path.dirname(out_path), exist_ok=True)
        part = os.path.join(os.path.dirname(out_path), "." + os.path.basename(out_path) + ".part.mp4")
        run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-threads", "1",
             "-f", "concat", "-safe", "0", "-i", concat, "-i", voice_path, "-i", bed_path,
             "-filter_complex", f"[0:v]fps={FPS},format=yuv420p[v];[1:a][2:a]amix=inputs=2:duration=first:normalize=0[a]",
             "-map", "[v]", "-map", "[a]", "-t", f"{total:.3f}",
             "-c:v", "libx264", "-preset", "veryfast", "-tune", "stillimage", "-crf", "30", "-g", str(FPS * 8),
             "-x264-params", "threads=1",
             "-c:a", "aac", "-b:a", "32k", "-ac", "1", "-movflags", "+faststart", part])
        os.replace(part, out_path)
        return {"seconds": round(total, 3), "bytes": os.path.getsize(out_path)}
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- the plan ---------------------------------------------------------------------------------

def plan(font_files, sheet=None, sources=None):
    """One job per catalogue row and instruction script, each with the hash of all its inputs.
    sources holds "boxes" (the look) and "instructions" (the scripts)."""
    sheet = sheet if sheet is not None else read_json(SHEET)
    sources = sources if sources is not None else load_sources()
    boxes = sources["boxes"]
    with open(os.path.abspath(__file__), "rb") as f:
        script_digest = hashlib.sha256(f.read()).hexdigest()
    common = {"script": script_digest, "style": STYLE_VERSION, "voice": VOICE,
              "fonts": {k: [v, file_digest(v)] for k, v in font_files.items()},
              "logo": file_digest(os.path.join(ASSETS, "sprites", "logo_mark.png"))}
    jobs = []

    def add(rel, key, kind, payload, ident):
        box = boxes[key]
        inputs = {"common": common, "box": box, "icon": file_digest(os.path.join(ASSETS, "sprites", box["icon"] + ".png")),
                  "kind": kind, "payload": payload}
        digest = hashlib.sha256(json.dumps(inputs, sort_keys=True, ensure_ascii=False).encode()).hexdigest()
        jobs.append({"rel": rel, "out": os.path.join(OUT, rel), "box": key, "kind": kind, "payload": payload,
                     "fonts": font_files, "hash": digest, "id": ident})

    seen = {}
    for row in sheet.get("dataArray", []):
        rel = object_file(row["url"])
        if not rel.startswith("challenges/") or not SAFE_FILE.match(rel):
            raise RuntimeError(f"{row['id']}: url {row['url']} is not a plain lower-case name under challenges/")
        if rel in seen:
            raise RuntimeError(f"{row['id']}: url {row['url']} is also the video of {seen[rel]}")
        if row["typecode"] not in boxes:
            raise RuntimeError(f"{row['id']}: no look for type {row['typecode']}")
        seen[rel] = row["id"]
        fields = {k: row[k] for k in ("id", "name", "description", "typecode", "timer")}
        add(rel, row["typecode"], "challenge", fields, row["id"])
    for script in sources["instructions"]:
        if not script["file"].startswith("instructions/") or not SAFE_FILE.match(script["file"]):
            raise RuntimeError(f"instruction {script['title']}: {script['file']} is not a plain name under instructions/")
        add(script["file"], script["box"], "instruction", script, script["title"])
    for clip in sources.get("ads", []):
        if not clip["file"].startswith("ads/") or not SAFE_FILE.match(clip["file"]):
            raise RuntimeError(f"house ad {clip['id']}: {clip['file']} is not a plain name under ads/")
        # Short clips say their end card too, so the voice fills most of them.
        script = {"title": clip["slides"][0]["heading"], "kind": "Anuncio", "slides": clip["slides"],
                  "endSay": "¡A jugar!"}
        add(clip["file"], clip["box"], "instruction", script, clip["id"])
    return jobs


def make_videos(jobs_count, check_only):
    # Two builds started together (release and asan) share the one output folder: one makes, the other waits.
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return make_videos_locked(jobs_count, check_only)


def make_videos_locked(jobs_count, check_only):
    font_files = fonts()
    jobs = plan(font_files)
    manifest_path = os.path.join(OUT, "manifest.json")
    try:
        old = read_json(manifest_path).get("videos", {})
    except (OSError, ValueError):
        old = {}
    # An entry's "hash" is its file's SHA-256, which the app checks downloads against; the digest of
    # what made it is "inputs" (older manifests kept that digest in "hash").
    def made_from(rel):
        entry = old.get(rel, {})
        return entry.get("inputs", entry.get("hash"))

    todo = [j for j in jobs if not (os.path.exists(j["out"]) and made_from(j["rel"]) == j["hash"])]
    if check_only:
        for j in todo:
            print("out of date:", j["rel"])
        return 1 if todo else 0
    def entry(j, info):
        return {"id": j["id"], "hash": file_digest(j["out"]), "inputs": j["hash"], "seconds": info["seconds"],
                "bytes": os.path.getsize(j["out"])}

    videos = {j["rel"]: entry(j, old[j["rel"]]) for j in jobs if j not in todo}
    failures = []
    if todo:
        print(f"make_media: {len(todo)} of {len(jobs)} videos to make with {jobs_count} jobs", flush=True)
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs_count) as pool:
            futures = {pool.submit(make_video, j): j for j in todo}
            for fut in concurrent.futures.as_completed(futures):
                j = futures[fut]
                try:
                    info = fut.result()
                except Exception as e:  # one bad row must not hide the others
                    failures.append(f"{j['rel']}: {e}")
                    continue
                videos[j["rel"]] = entry(j, info)
    # Videos no longer in the plan are removed, so the package holds exactly the catalogue's.
    wanted = {j["rel"] for j in jobs}
    for folder in ("challenges", "instructions", "ads"):
        d = os.path.join(OUT, folder)
        for name in os.listdir(d) if os.path.isdir(d) else []:
            rel = f"{folder}/{name}"
            if rel not in wanted:
                os.remove(os.path.join(d, name))
    manifest = {"videos": {k: videos[k] for k in sorted(videos)},
                "totalBytes": sum(v["bytes"] for v in videos.values())}
    tmp = manifest_path + ".part"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
        f.write("\n")
    os.replace(tmp, manifest_path)
    if failures:
        for line in failures:
            print("make_media: " + line, file=sys.stderr)
        return 1
    if todo:
        print(f"make_media: {len(videos)} videos, {manifest['totalBytes'] / 1e6:.1f} MB in {OUT}")
    return 0


def make_committed():
    """The art, sounds and video prefabs that are committed: remade from their sources, then checked in."""
    run([sys.executable, os.path.join(TOOLS, "make_art.py")])
    run(["bash", os.path.join(TOOLS, "make_sounds.sh")])
    run([sys.executable, os.path.join(TOOLS, "make_video_prefabs.py")])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", nargs="?", default="videos", choices=["videos", "all"])
    parser.add_argument("--jobs", "-j", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--check", action="store_true", help="only list the videos that are out of date")
    args = parser.parse_args()
    if args.what == "all":
        make_committed()
    return make_videos(max(1, args.jobs), args.check)


if __name__ == "__main__":
    sys.exit(main())
