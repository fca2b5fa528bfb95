#!/usr/bin/env python3
"""Checks that two builds write byte-identical packages and read them back
into identical Markdown: "write" of the generated 200 KB and 5 MB Markdown,
then "read-format" of the package. Run it before and after a change to the
writer or reader that must not change their output.

Usage: bench/write_identity.py REFERENCE_BUILD_DIR [BUILD_DIR]   (default: build)
"""

import filecmp
import os
import subprocess
import sys
import tempfile


def host(build):
    return os.path.join(build, "mirvel/host/mirvel")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    reference, build = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "build"
    different = 0
    with tempfile.TemporaryDirectory() as tmp:
        for size in (200_000, 5_000_000):
            md = os.path.join(tmp, f"doc{size}.md")
            subprocess.run([os.path.join(build, "bench/corpus_gen"), "--markdown", md, str(size)],
                           check=True)
            outputs = {}
            for name, directory in (("reference", reference), ("build", build)):
                docx = os.path.join(tmp, f"{name}{size}.docx")
                back = os.path.join(tmp, f"{name}{size}.md")
                subprocess.run([host(directory), "write", md, docx, tmp], check=True)
                subprocess.run([host(directory), "read-format", docx, back,
                                os.path.join(tmp, "media"), "--media", "media"], check=True)
                outputs[name] = (docx, back)
            for kind, index in (("write", 0), ("read-format", 1)):
                same = filecmp.cmp(outputs["reference"][index], outputs["build"][index],
                                   shallow=False)
                different += not same
                print(f"{size:>9} bytes {kind:<11} {'identical' if same else 'DIFFERENT'}")
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
