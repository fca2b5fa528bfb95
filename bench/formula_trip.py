#!/usr/bin/env python3
"""Gathers formulas and counts with formula_trip those that a trip through
Office Math and back changes: the formulas of Markdown documents (as the
library's parser reads them), of reStructuredText and Python docstrings
(":math:`...`" and ".. math::" blocks) and of LaTeX sources ("$...$", "$$...$$",
"\\[...\\]" and the equation environments).

Usage: bench/formula_trip.py BUILD_DIR [--list] FILE_OR_FOLDER...
"""

import json
import os
import re
import subprocess
import sys

EXTENSIONS = (".md", ".rst", ".py", ".tex")


def source_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.endswith(EXTENSIONS):
                        yield os.path.join(root, name)
        else:
            yield path


def markdown_formulas(node, out):
    if isinstance(node, dict):
        if node.get("t") == "Math":
            out.append(node["c"][1])
        for value in node.values():
            markdown_formulas(value, out)
    elif isinstance(node, list):
        for value in node:
            markdown_formulas(value, out)


def rst_formulas(text, out):
    out.extend(m.group(1) for m in re.finditer(r":math:`([^`]+)`", text))
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^(\s*)\.\. math::\s*(.*)$", lines[i])
        i += 1
        if not m:
            continue
        indent = len(m.group(1))
        block = [m.group(2)] if m.group(2).strip() else []
        while i < len(lines) and (not lines[i].strip() or
                                  len(lines[i]) - len(lines[i].lstrip()) > indent):
            block.append(lines[i].strip())
            i += 1
        body = "\n".join(line for line in block if not line.startswith(":")).strip()
        out.extend(part.strip() for part in re.split(r"\n\s*\n", body) if part.strip())


def tex_formulas(text, out):
    text = re.sub(r"(?<!\\)%.*", "", text)
    text = re.sub(r"\\begin\{verbatim\}.*?\\end\{verbatim\}", "", text, flags=re.S)
    environments = r"\\begin\{(equation|align|gather|multline|eqnarray)\*?\}(.*?)\\end\{\1\*?\}"
    out.extend(m.group(2) for m in re.finditer(environments, text, re.S))
    out.extend(m.group(1) for m in re.finditer(r"\\\[(.*?)\\\]", text, re.S))
    out.extend(m.group(1) for m in re.finditer(r"(?<![\\$])\$\$(.+?)\$\$", text, re.S))
    out.extend(m.group(1) for m in re.finditer(r"(?<![\\$])\$([^$]+?)(?<!\\)\$(?!\$)", text))


def main():
    build, rest = sys.argv[1], sys.argv[2:]
    options = [a for a in rest if a.startswith("--")]
    found = []
    for path in source_files([a for a in rest if not a.startswith("--")]):
        if path.endswith(".md"):
            document = subprocess.run([os.path.join(build, "bench", "markdown_json"), path],
                                      check=True, capture_output=True).stdout
            markdown_formulas(json.loads(document), found)
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        (tex_formulas if path.endswith(".tex") else rst_formulas)(text, found)
    found = [f.strip() for f in found if f.strip() and "\0" not in f]
    trip = subprocess.run([os.path.join(build, "bench", "formula_trip")] + options,
                          input="\0".join(found).encode(), check=True, capture_output=True)
    sys.stdout.write(trip.stdout.decode())


if __name__ == "__main__":
    main()
