#!/usr/bin/env python3
"""Gathers the formulas of Markdown documents (as the library's parser reads
them) and counts with formula_trip those that a trip through Office Math and
back changes.

Usage: bench/formula_trip.py BUILD_DIR [--list] MARKDOWN_FILE_OR_FOLDER...
"""

import json
import os
import subprocess
import sys


def markdown_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.endswith(".md"):
                        yield os.path.join(root, name)
        else:
            yield path


def formulas(node, out):
    if isinstance(node, dict):
        if node.get("t") == "Math":
            out.append(node["c"][1])
        for value in node.values():
            formulas(value, out)
    elif isinstance(node, list):
        for value in node:
            formulas(value, out)


def main():
    build, rest = sys.argv[1], sys.argv[2:]
    options = [a for a in rest if a.startswith("--")]
    found = []
    for path in markdown_files([a for a in rest if not a.startswith("--")]):
        document = subprocess.run([os.path.join(build, "bench", "markdown_json"), path],
                                  check=True, capture_output=True).stdout
        formulas(json.loads(document), found)
    trip = subprocess.run([os.path.join(build, "bench", "formula_trip")] + options,
                          input="\0".join(found).encode(), check=True, capture_output=True)
    sys.stdout.write(trip.stdout.decode())


if __name__ == "__main__":
    main()
