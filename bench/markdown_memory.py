#!/usr/bin/env python3
"""Peak memory of "write" and "reformat" over the size of their Markdown input.

Usage: bench/markdown_memory.py [BUILD_DIR] [MEGABYTES]   (default: build, 100)

Builds inputs of about MEGABYTES each, one of each shape of
`markdown_inputs.SHAPES` (a long line of words, emphasis and formulas or of
links, short paragraphs, long code blocks, lists, tables, quotes and items,
lists and items nested in them, many short lists, headings, notes and link
definitions). It runs the host's "write" and "reformat" on each under
wait4, and prints the peak resident memory of the process, its ratio to
the input's size (the goal: 4 or less) and the processor time. The package written from the long line is listed too: its
document part is as large as the line's runs and formulas make it, stored as
every entry of the package is.
"""

import os
import subprocess
import sys
import tempfile
import time
import zipfile

from markdown_inputs import SHAPES, write_input

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
MEGABYTES = int(sys.argv[2]) if len(sys.argv) > 2 else 100
HOST = os.path.join(BUILD, "mirvel/host/mirvel")


def run(argv):
    """Peak resident bytes and processor seconds of one run of argv."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime, time.perf_counter() - start


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for shape, (unit, end, head) in SHAPES.items():
            markdown = os.path.join(tmp, "input.md")
            write_input(markdown, unit, end, MEGABYTES * 1_000_000, head)
            size = os.path.getsize(markdown)
            for command in ("write", "reformat"):
                output = os.path.join(tmp, "out.docx" if command == "write" else "out.md")
                peak, cpu, wall = run([HOST, command, markdown, output, tmp])
                print(f"{shape:<34} {command:<9} input {size / 1e6:6.1f} MB  "
                      f"peak {peak / 2**20:8.1f} MiB  peak/input {peak / size:5.2f}  "
                      f"cpu {cpu:6.2f} s  wall {wall:6.2f} s")
                if command == "write" and shape == "one long line":
                    with zipfile.ZipFile(output) as package:
                        part = package.getinfo("word/document.xml")
                        print(f"{'':<34} {'':<9} word/document.xml {part.file_size / 1e6:.1f} MB, "
                              f"method {part.compress_type} (0: stored)")
            os.remove(markdown)


if __name__ == "__main__":
    main()
