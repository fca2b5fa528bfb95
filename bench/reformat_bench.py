#!/usr/bin/env python3
"""Times "write", "reformat" and "format" through the mirvel host against the
cmark-gfm command-line tool parsing and rendering the same Markdown back to
CommonMark, the floor of any conversion of that Markdown.

Usage: bench/reformat_bench.py [BUILD_DIR]   (default: build)

For generated documents of about 200 KB and 5 MB it prints, per command, the
best wall time of a few runs, the throughput in MB/s of Markdown input, the
peak memory of the process, and the ratios of write and reformat to cmark-gfm.
"""

import os
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
HOST = os.path.join(BUILD, "src/Mirvel/host/mirvel")
CORPUS_GEN = os.path.join(BUILD, "bench/corpus_gen")
RUNS = 3


def run_once(argv):
    """Wall seconds and peak resident memory (MiB) of one run of argv."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return seconds, usage.ru_maxrss / 1024


def best(argv):
    runs = [run_once(argv) for _ in range(RUNS)]
    return min(s for s, _ in runs), max(m for _, m in runs)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        results = {}
        for label, size in (("200 KB", 200_000), ("5 MB", 5_000_000)):
            md = os.path.join(tmp, f"doc{size}.md")
            subprocess.run([CORPUS_GEN, "--markdown", md, str(size)], check=True)
            js = os.path.join(tmp, f"doc{size}.json")
            with open(js, "wb") as out:
                out.write(json_of(md))
            mb = os.path.getsize(md) / 1e6
            commands = {
                "cmark-gfm": ["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e",
                              "tasklist", "-t", "commonmark", md],
                "write": [HOST, "write", md, os.path.join(tmp, "out.docx"), tmp],
                "reformat": [HOST, "reformat", md, os.path.join(tmp, "out.md"), tmp],
                "format": [HOST, "format", js, os.path.join(tmp, "out2.md"), tmp],
            }
            for name, argv in commands.items():
                seconds, memory = best(argv)
                results[(label, name)] = seconds
                print(f"{label:>6} {name:<9} {seconds * 1000:8.1f} ms "
                      f"{mb / seconds:7.1f} MB/s  peak {memory:7.1f} MiB")
            for name in ("write", "reformat"):
                ratio = results[(label, name)] / results[(label, "cmark-gfm")]
                print(f"{label:>6} {name} / cmark-gfm: {ratio:.2f}")
        for name in ("cmark-gfm", "write", "reformat", "format"):
            growth = results[("5 MB", name)] / results[("200 KB", name)]
            print(f"time growth 200 KB -> 5 MB, {name}: {growth:.1f}x (size 25x)")


def json_of(markdown_path):
    """The Pandoc JSON of a Markdown file, made with the library's parser."""
    probe = os.path.join(BUILD, "bench/markdown_json")
    return subprocess.run([probe, markdown_path], check=True, capture_output=True).stdout


if __name__ == "__main__":
    main()
