#!/usr/bin/env python3
"""Puts French typography into the French data texts, in place:
a narrow no-break space (U+202F) before ! ? ; and inside « », a no-break
space (U+00A0) before :, and ’ for the straight apostrophe. Leaves alone a
mark right after another of !?…, a : between digits (10:30) and "://".
These are the rules clinko check enforces.

usage: tools/fix_french_typography.py [DATA_DIR]   (default: data)
"""
import json
import os
import sys

NARROW, NBSP = "\u202f", "\u00a0"
SPACES = (" ", NBSP, NARROW)


def fix(text):
    text = text.replace("'", "\u2019")
    out = []
    for i, c in enumerate(text):
        prev = out[-1] if out else ""
        nxt = text[i + 1:i + 3]
        if c in "!?;:»" and out and prev not in "!?\u2026":
            if c == ":" and ((prev.isdigit() and nxt[:1].isdigit()) or nxt == "//"):
                out.append(c)
                continue
            want = NBSP if c == ":" else NARROW
            if prev in SPACES:
                out[-1] = want
            else:
                out.append(want)
        elif prev == "\u00ab":
            if c in SPACES:
                c = NARROW
            else:
                out.append(NARROW)
        out.append(c)
    return "".join(out)


def rewrite_json(path, indent, change):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    change(doc)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=indent)
        f.write("\n")


def fix_decks(doc):
    for deck in doc:
        for texts in deck.values():
            if isinstance(texts, list):
                texts[:] = [fix(t) if isinstance(t, str) else t for t in texts]


def fix_table(doc):
    doc["fr"] = {k: fix(v) if isinstance(v, str) else v for k, v in doc["fr"].items()}


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else "data"
    rewrite_json(os.path.join(data, "Json_FR.json"), 1, fix_decks)
    rewrite_json(os.path.join(data, "translation.json"), 2, fix_table)
    for name in ("txt_noticeFr.txt", "txt_textFr.txt"):
        path = os.path.join(data, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(fix(text))


main()
