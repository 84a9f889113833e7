#!/usr/bin/env python3
"""The texts players read, and the catalogues that translate them (po/).

    tools/texts.py extract OUT.pot   every text a player can see, as a gettext template
    tools/texts.py check [BUILD]     the catalogues against a fresh template: lists each text without
                                     an entry, untranslated or fuzzy, per language (status 1 if any)
    tools/texts.py update            rewrites po/quimbaro.pot and merges it into every po/LL.po
                                     (msgmerge): then translate what `check` lists

Texts come from the scenes and prefabs (labels, placeholders, list entries, texts bound to
Label.SetText, store item rows), the house ads, the store file, the tutorial pictures' captions
and the code (texts set on labels, marked N_(...), or made with Phrase(...)). Challenges, their
videos and what only the log, ids and hooks hold are not a player's text and are not extracted.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO, "quimbaro.pot")

# C++ calls whose literal argument is shown to a player (argument number, and the call's argument
# count where the same name takes the text elsewhere).
CXX_KEYWORDS = ["N_:1", "LookupIn:1c,2", "Phrase:1", "SetText:1,1t", "SetText:3,3t", "ShowStatus:1", "Finish:1",
                "ShowNotice:1,2t"]
# Scene and prefab fields that a player reads, by component type.
SHOWN_FIELDS = {"Label": ["text"], "TextInput": ["placeholder"], "PopupList": ["items"],
                "VideoInstructionBtn": ["nameInstruction"], "UiBoxInfo": ["lines"]}
# Store item rows (the shop's file, the ads' rewards): their name and description are shown.
ITEM_FIELDS = ["nameitem", "description"]


def readable(text):
    """A text worth translating: it has a letter (not "30", "−10", "+10") and is no reference to an
    object ("@./Name")."""
    return isinstance(text, str) and any(ch.isalpha() for ch in text) and not text.startswith("@")


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


class Collected:
    def __init__(self):
        self.entries = {}  # msgid -> (references, notes)

    def add(self, text, where, note=None):
        if not readable(text):
            return
        refs, notes = self.entries.setdefault(text, ([], []))
        if where not in refs:
            refs.append(where)
        if note and note not in notes:
            notes.append(note)

    def write(self, path):
        with open(path, "w", encoding="utf-8") as out:
            out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for text, (refs, notes) in self.entries.items():
                for note in notes:
                    out.write("#. " + note + "\n")
                out.write("#: " + " ".join(refs) + "\n")
                out.write("msgid " + quote(text) + '\nmsgstr ""\n\n')


def walk_scene(node, rel, path, found):
    if isinstance(node, list):
        for item in node:
            walk_scene(item, rel, path, found)
        return
    if not isinstance(node, dict):
        return
    name = node.get("name")
    here = path + "/" + name if isinstance(name, str) else path
    for component in node.get("components", []) if isinstance(node.get("components"), list) else []:
        if not isinstance(component, dict):
            continue
        kind = component.get("type")
        for field in SHOWN_FIELDS.get(kind, []):
            value = component.get(field)
            note = "language names stay in their own tongue" if kind == "PopupList" else None
            texts = value if isinstance(value, list) else list(value.values()) if isinstance(value, dict) else [value]
            for text in texts:
                found.add(text, rel, note)
        for value in component.values():
            for binding in value if isinstance(value, list) else []:
                if not isinstance(binding, dict) or binding.get("call") != "Label.SetText":
                    continue
                found.add(binding.get("arg"), rel)
        walk_items(component, rel, found)
    for key, value in node.items():
        if key != "components":
            walk_scene(value, rel, here, found)


def walk_items(node, rel, found):
    """Store item rows anywhere inside a component (the ads' rewards)."""
    if isinstance(node, list):
        for item in node:
            walk_items(item, rel, found)
    elif isinstance(node, dict):
        if "nameitem" in node:
            for field in ITEM_FIELDS:
                found.add(node.get(field), rel)
        for value in node.values():
            walk_items(value, rel, found)


def collect_assets():
    found = Collected()
    for pattern in ("assets/scenes/*.json", "assets/prefabs/*.json"):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            rel = os.path.relpath(path, ROOT)
            with open(path, encoding="utf-8") as f:
                walk_scene(json.load(f), rel, "", found)
    rel = "assets/ads/house_ads.json"
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        ads = json.load(f)
    for kind in ("banners", "interstitials", "rewarded"):
        for row in ads.get(kind, []):
            # A rewarded clip's slides are drawn into its video: the clip, like every video, stays Spanish.
            for field in ("title", "text"):
                found.add(row.get(field), rel)
    rel = "assets/shop/store.json"
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        walk_items(json.load(f), rel, found)
    return found


def run(args, **kw):
    return subprocess.run(args, check=True, **kw)


def extract(out):
    with tempfile.TemporaryDirectory() as tmp:
        assets = os.path.join(tmp, "assets.pot")
        collect_assets().write(assets)
        code = sorted(glob.glob(os.path.join("src", "**", "*.cpp"), root_dir=ROOT, recursive=True) +
                      glob.glob(os.path.join("src", "**", "*.h"), root_dir=ROOT, recursive=True))
        code = [c for c in code if not c.startswith(os.path.join("src", "app", "driver"))]
        tools = ["tools/make_tutorial_pictures.py"]
        args = ["xgettext", "--from-code=UTF-8", "--add-location=file", "--package-name=quimbaro",
                "--msgid-bugs-address=quimbaro@example.org", "--no-wrap", "-o", os.path.abspath(out)]
        args += ["--keyword=" + k for k in CXX_KEYWORDS] + ["--flag=Phrase:1:c-format"]
        # Warnings about empty texts (a label being cleared) are no news.
        run(args + [assets] + code + tools, cwd=ROOT, stderr=subprocess.DEVNULL)
    # The template's own header: no creation date, so an unchanged set of texts is an unchanged file.
    with open(out, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r'"POT-Creation-Date: [^"]*\\n"\n', "", text)
    # A label being cleared (SetText("")) is no entry; the header is not a text of the code.
    head, sep, rest = text.partition('\nmsgid ""\n')
    text = "\n".join(line for line in head.split("\n") if not line.startswith("#: ")) + sep + rest
    text = text.replace("charset=CHARSET", "charset=UTF-8")
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def unquote(text):
    body = text.strip()[1:-1]
    escapes = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), body)


def entries(path):
    """msgid -> (translated, fuzzy) of a catalogue (msgctxt joined to msgid by \\x04, as in a .mo)."""
    result = {}
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    for block in blocks:
        fields, flags, current = {}, "", None
        for line in block.splitlines():
            if line.startswith("#,"):
                flags += line
            elif line.startswith("#") or not line.strip():
                continue
            elif line.startswith('"') and current:
                fields[current] += unquote(line)
            else:
                current, _, value = line.partition(" ")
                fields[current] = unquote(value)
        msgid = fields.get("msgid")
        if not msgid:
            continue
        context = fields.get("msgctxt")
        key = (context + "\x04" if context is not None else "") + msgid
        translated = any(v for k, v in fields.items() if k.startswith("msgstr"))
        result[key] = (translated, "fuzzy" in flags)
    return result


def languages():
    with open(os.path.join(PO, "LINGUAS"), encoding="utf-8") as f:
        return [word for line in f for word in line.split() if not line.startswith("#")]


def show(text):
    return text.replace("\x04", " | ").replace("\n", "\\n")


def check(build):
    os.makedirs(build, exist_ok=True)
    fresh = os.path.join(build, "quimbaro.pot")
    extract(fresh)
    wanted = entries(fresh)
    problems = []
    # A text cut off at a "+": a composed text set with SetText("..." + x) instead of Phrase.
    for msgid in wanted:
        if msgid != msgid.strip() and "%" not in msgid:
            problems.append(f"code: {show(msgid)!r} looks like a piece of a composed text: make it with Phrase")
    committed = entries(TEMPLATE)
    for msgid in sorted(set(wanted) - set(committed)):
        problems.append(f"po/quimbaro.pot: new text {show(msgid)!r} (run tools/texts.py update)")
    for msgid in sorted(set(committed) - set(wanted)):
        problems.append(f"po/quimbaro.pot: gone text {show(msgid)!r} (run tools/texts.py update)")
    for lang in languages():
        po = os.path.join(PO, lang + ".po")
        checked = subprocess.run(["msgfmt", "--check", "-o", os.devnull, po], capture_output=True, text=True)
        if checked.returncode != 0:
            problems.append(f"{lang}.po: msgfmt --check: {checked.stderr.strip()}")
        # What msgmerge makes of the catalogue with today's texts: a new text comes out untranslated,
        # a changed one fuzzy (its old translation to review).
        merged = os.path.join(build, lang + ".po")
        run(["msgmerge", "--quiet", "--no-wrap", "-o", merged, po, fresh])
        for msgid, (translated, fuzzy) in entries(merged).items():
            if fuzzy:
                problems.append(f"{lang}.po: changed text, its translation to review: {show(msgid)!r}")
            elif not translated:
                problems.append(f"{lang}.po: no translation for {show(msgid)!r}")
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} problem(s); after tools/texts.py update, translate what is listed", file=sys.stderr)
        return 1
    print(f"every text a player can see ({len(wanted)}) has an entry in {', '.join(languages())}")
    return 0


def update():
    fresh = TEMPLATE + ".new"
    extract(fresh)
    os.replace(fresh, TEMPLATE)
    for lang in languages():
        po = os.path.join(PO, lang + ".po")
        run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-wrap", "--add-location=file", po, TEMPLATE])
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "extract" and len(argv) == 3:
        extract(argv[2])
        return 0
    if len(argv) >= 2 and argv[1] == "check":
        return check(argv[2] if len(argv) > 2 else tempfile.mkdtemp(prefix="quimbaro-texts-"))
    if len(argv) == 2 and argv[1] == "update":
        return update()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
