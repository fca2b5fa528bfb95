#!/usr/bin/env python3
"""Times "read-format" through the mirvel host against the floor of reading a
DOCX: unzipping its word/document.xml and parsing that with expat (xmlwf).

Usage: bench/read_format_bench.py [BUILD_DIR]   (default: build)

The packages are those our writer ("write") makes from the generated
Markdown documents of about 200 KB and 5 MB. For each it prints the best wall
time of a few runs, the throughput in MB/s of package, the peak memory of the
process, and the ratio of read-format to the floor.
"""

import os
import subprocess
import sys
import tempfile

from reformat_bench import best

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
HOST = os.path.join(BUILD, "mirvel/host/mirvel")
CORPUS_GEN = os.path.join(BUILD, "bench/corpus_gen")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        results = {}
        for label, size in (("200 KB", 200_000), ("5 MB", 5_000_000)):
            md = os.path.join(tmp, f"doc{size}.md")
            docx = os.path.join(tmp, f"doc{size}.docx")
            subprocess.run([CORPUS_GEN, "--markdown", md, str(size)], check=True)
            written = subprocess.run([HOST, "write", md, docx, tmp], capture_output=True, text=True)
            if written.returncode != 0:
                sys.exit(f"the writer made no package: {written.stderr.strip()}")
            mb = os.path.getsize(docx) / 1e6
            xml = os.path.join(tmp, "document.xml")
            commands = {
                "floor": ["sh", "-c", f"unzip -p '{docx}' word/document.xml > '{xml}' && xmlwf '{xml}'"],
                "read-format": [HOST, "read-format", docx, os.path.join(tmp, "out.md"),
                                os.path.join(tmp, "media"), "--media", "media"],
            }
            for name, argv in commands.items():
                seconds, memory = best(argv)
                results[(label, name)] = seconds
                print(f"{label:>6} {name:<11} {seconds * 1000:8.1f} ms "
                      f"{mb / seconds:7.1f} MB/s  peak {memory:7.1f} MiB")
            ratio = results[(label, "read-format")] / results[(label, "floor")]
            print(f"{label:>6} read-format / floor: {ratio:.2f}")
        for name in ("floor", "read-format"):
            growth = results[("5 MB", name)] / results[("200 KB", name)]
            print(f"time growth 200 KB -> 5 MB, {name}: {growth:.1f}x (size 25x)")


if __name__ == "__main__":
    main()
