#!/usr/bin/env python3
"""Checks that two builds give the same "reformat" text and the same "write"
package parts for the Markdown corpus and for seeded documents heavy in
notes, lists and tables: inline notes, reference notes with duplicate,
unused and undefined labels, notes holding lists, code, tables, links and
notes; lists nested, ordered, of tasks, loose, one after another, holding
pictures, links, code and quotes; tables aligned, ragged, after tables,
holding pictures, links and notes; quotes one after another, nested, with
lazy lines, holding lists, code, headings, tables and note definitions; and
the generated documents joined into one, whose blocks the parser's chunks of
lines cut in every place. Run it before and after a change to how these are
parsed, written or formatted.

Usage: bench/markdown_identity.py REFERENCE_BUILD_DIR [BUILD_DIR [COUNT [CORPUS]]]
  (defaults: build, 300 generated documents, ../shared/corpus/markdown)
"""

import glob
import os
import random
import subprocess
import sys
import tempfile
import struct
import zipfile
import zlib

LABELS = ["a", "b", "c", "A", "long label", "d"]
WORDS = ["word", "text", "*emph*", "**strong**", "`code`", "[a link](http://x.org/a)",
         "[other](http://y.org)", "$x^2$", "café", "![a picture](one.png)", "![other](two.png)"]


def words(rng, count):
    return " ".join(rng.choice(WORDS) for _ in range(count))


def inline_note(rng, depth):
    inner = words(rng, rng.randint(1, 4))
    if depth < 2 and rng.random() < 0.2:
        inner += " " + reference(rng)
    return "^[" + inner + "]"


def reference(rng):
    return "[^" + rng.choice(LABELS) + "]"


def sentence(rng, depth=0):
    parts = []
    for _ in range(rng.randint(1, 6)):
        parts.append(words(rng, rng.randint(1, 3)))
        roll = rng.random()
        if roll < 0.3:
            parts[-1] += inline_note(rng, depth)
        elif roll < 0.6:
            parts[-1] += reference(rng)
    return " ".join(parts) + "."


def definition_body(rng):
    kind = rng.random()
    first = sentence(rng, 1)
    if kind < 0.2:
        return first + "\n\n    - one " + words(rng, 2) + "\n    - two " + reference(rng)
    if kind < 0.35:
        return first + "\n\n        code in a note\n        more code"
    if kind < 0.45:
        return first + "\n\n    | a | b |\n    |---|---|\n    | 1 | " + words(rng, 1) + " |"
    if kind < 0.55:
        return first + "\n\n    A second paragraph " + sentence(rng, 1)
    return first


ITEM_STARTS = ["[ ] ", "[x] ", "# ", "> "]


def item(rng, depth):
    """One list item's text, its lines after the first not yet indented."""
    text = rng.choice(ITEM_STARTS) if rng.random() < 0.3 else ""
    text += sentence(rng, 1)
    roll = rng.random()
    if depth < 2 and roll < 0.2:
        text += "\n" + list_block(rng, depth + 1)
    elif roll < 0.3:
        text += "\n\n```\ncode in an item\n```"
    elif roll < 0.4:
        text += "\n\nA second paragraph " + words(rng, 3)
    return text


def list_block(rng, depth=0):
    ordered = rng.random() < 0.4
    start = rng.choice([1, 1, 3, 10])
    loose = rng.random() < 0.3
    items = []
    for i in range(rng.randint(1, 6)):
        marker = f"{start + i}. " if ordered else "- "
        items.append(marker + item(rng, depth).replace("\n", "\n" + " " * len(marker)))
    return ("\n\n" if loose else "\n").join(items)


def table_block(rng):
    columns = rng.randint(1, 4)
    head = "| " + " | ".join(words(rng, 1) for _ in range(columns)) + " |"
    rule = "|" + "|".join(rng.choice(["---", ":--", "--:", ":-:"]) for _ in range(columns)) + "|"
    rows = []
    for _ in range(rng.randint(0, 5)):
        cells = rng.randint(1, columns + 1)
        rows.append("| " + " | ".join(sentence(rng, 1) for _ in range(cells)) + " |")
    return "\n".join([head, rule] + rows)


def quote_block(rng, depth=0):
    children = []
    for _ in range(rng.randint(0, 5)):
        roll = rng.random()
        if roll < 0.15:
            children.append(list_block(rng, 1))
        elif roll < 0.25:
            children.append("```\ncode in a quote\n```")
        elif roll < 0.3:
            children.append("# " + sentence(rng, 1))
        elif roll < 0.35:
            children.append(table_block(rng))
        elif roll < 0.4 and depth < 2:
            children.append(quote_block(rng, depth + 1))
        elif roll < 0.42:
            children.append("[^" + rng.choice(LABELS) + "]: " + sentence(rng, 1))
        else:
            children.append(sentence(rng, 1))
    lines = "\n\n".join(children).split("\n") if children else [""]
    text = "\n".join("> " + line if line else ">" for line in lines)
    if rng.random() < 0.2:
        text += "\nlazy " + words(rng, 2)
    return text


def document(rng):
    blocks = []
    for _ in range(rng.randint(1, 14)):
        roll = rng.random()
        if roll < 0.3:
            blocks.append("[^" + rng.choice(LABELS) + "]: " + definition_body(rng))
        elif roll < 0.45:
            blocks.append(list_block(rng))
        elif roll < 0.55:
            blocks.append(quote_block(rng))
        elif roll < 0.62:
            blocks.append(table_block(rng))
        elif roll < 0.67:
            blocks.append("# " + sentence(rng))
        else:
            blocks.append(sentence(rng))
    # Blocks apart by a blank line, now and then by two, which end a list.
    text = blocks[0]
    for block in blocks[1:]:
        text += ("\n\n\n" if rng.random() < 0.1 else "\n\n") + block
    return text + "\n"


def png(shade):
    """A one-pixel grey PNG image."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes([0, shade]))) + chunk(b"IEND", b""))


def parts(path):
    with zipfile.ZipFile(path) as package:
        return {name: package.read(name) for name in package.namelist()}


def outputs(build, md, tmp, tag):
    host = os.path.join(build, "mirvel/host/mirvel")
    docx = os.path.join(tmp, tag + ".docx")
    text = os.path.join(tmp, tag + ".md")
    result = {}
    for command, out in (("write", docx), ("reformat", text)):
        run = subprocess.run([host, command, md, out, os.path.dirname(md)], capture_output=True)
        if run.returncode != 0:
            result[command] = ("failed", run.returncode, run.stderr)
        elif command == "write":
            result[command] = parts(docx)
        else:
            with open(text, "rb") as f:
                result[command] = f.read()
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    reference = sys.argv[1]
    build = sys.argv[2] if len(sys.argv) > 2 else "build"
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    corpus = sys.argv[4] if len(sys.argv) > 4 else os.path.join(
        os.path.dirname(__file__), "../../shared/corpus/markdown")
    files = sorted(glob.glob(os.path.join(corpus, "**/*.md"), recursive=True))
    rng = random.Random(20261217)
    same = {"write": 0, "reformat": 0}
    different = []
    with tempfile.TemporaryDirectory() as tmp:
        generated = []
        for name, shade in (("one.png", 10), ("two.png", 200)):
            with open(os.path.join(tmp, name), "wb") as f:
                f.write(png(shade))
        joined = os.path.join(tmp, "joined.md")
        with open(joined, "w") as whole:
            for i in range(count):
                path = os.path.join(tmp, f"gen{i}.md")
                text = document(rng)
                with open(path, "w") as f:
                    f.write(text)
                whole.write(text + "\n")
                generated.append(path)
        generated.append(joined)
        for md in files + generated:
            ours = outputs(build, md, tmp, "ours")
            theirs = outputs(reference, md, tmp, "ref")
            for command in same:
                if ours[command] == theirs[command]:
                    same[command] += 1
                else:
                    different.append((command, md))
                    if md in generated and len(different) <= 3:
                        with open(md) as f:
                            print(f"--- {command} differs for:\n{f.read()}---")
    print(f"{len(files)} corpus files, {count} generated: "
          f"write same {same['write']}, reformat same {same['reformat']}")
    for command, md in different:
        print("different:", command, md)
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
