#!/usr/bin/env python3
"""The reading twin of write_identity.py: checks that two builds give
byte-identical outputs for the commands that read. From the generated 200 KB
and 5 MB Markdown and Pandoc JSON documents and the package that the reference
build writes from the Markdown: "read", "read-format" (plain and with every
style flag), "read-images" of the package; "format" (plain and with every
flag) of the JSON; "reformat" and "write-images" of the Markdown;
"import-folder" of a folder holding the Markdown twice. Then "read",
"read-format" and "read-images" of every package of the shared DOCX corpus,
when it is there, and of the generated package cut short. Outputs, extracted
media, standard output, standard error and exit status are all compared.

Usage: bench/read_identity.py REFERENCE_BUILD_DIR [BUILD_DIR]   (default: build)
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

# The shared corpus lies beside the work trees, one or two levels up.
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = next((c for c in (os.path.join(REPO, "..", "shared", "corpus", "docx"),
                           os.path.join(REPO, "..", "..", "shared", "corpus", "docx"))
               if os.path.isdir(c)), "")
FLAGS = ["--wrap", "--tight-lists", "--narrow-indents", "--code-backticks"]


def host(build):
    return os.path.join(build, "mirvel/host/mirvel")


def same_tree(a, b):
    """Whether two files, or two folders file by file, hold the same bytes."""
    if os.path.isfile(a) or os.path.isfile(b):
        return os.path.isfile(a) and os.path.isfile(b) and filecmp.cmp(a, b, shallow=False)
    if not os.path.exists(a) or not os.path.exists(b):
        return os.path.exists(a) == os.path.exists(b)
    names = sorted(os.listdir(a))
    return names == sorted(os.listdir(b)) and all(
        same_tree(os.path.join(a, n), os.path.join(b, n)) for n in names)


def run_both(reference, build, tmp, label, command, output_name):
    """Runs `command` (a list whose "{out}" and "{dir}" items are replaced) with
    each build in a folder of its own; True when everything is the same."""
    results = []
    for name, directory in (("reference", reference), ("build", build)):
        work = os.path.join(tmp, name)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        out = os.path.join(work, output_name)
        args = [a.replace("{out}", out).replace("{dir}", work) for a in command]
        done = subprocess.run([host(directory)] + args, capture_output=True)
        # The host names itself in usage texts: only the first word may differ.
        results.append((done.returncode, done.stdout.replace(work.encode(), b"W"),
                        done.stderr.replace(work.encode(), b"W"), work))
    (rc_a, out_a, err_a, work_a), (rc_b, out_b, err_b, work_b) = results
    same = rc_a == rc_b and out_a == out_b and err_a == err_b and same_tree(work_a, work_b)
    print(f"{label:<44} {'identical' if same else 'DIFFERENT'}")
    return same


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    reference, build = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "build"
    gen = os.path.join(build, "bench/corpus_gen")
    different = 0
    with tempfile.TemporaryDirectory() as tmp:
        inputs = os.path.join(tmp, "inputs")
        os.makedirs(inputs)
        for size in (200_000, 5_000_000):
            md = os.path.join(inputs, f"doc{size}.md")
            json = os.path.join(inputs, f"doc{size}.json")
            docx = os.path.join(inputs, f"doc{size}.docx")
            subprocess.run([gen, "--markdown", md, str(size)], check=True)
            subprocess.run([gen, json, str(size)], check=True)
            subprocess.run([host(reference), "write", md, docx, inputs], check=True)
            folder = os.path.join(inputs, f"folder{size}")
            os.makedirs(os.path.join(folder, "sub"))
            shutil.copy(md, os.path.join(folder, "a.md"))
            shutil.copy(md, os.path.join(folder, "sub", "b.md"))
            cut = os.path.join(inputs, f"cut{size}.docx")
            with open(docx, "rb") as whole, open(cut, "wb") as part:
                part.write(whole.read()[: os.path.getsize(docx) * 2 // 3])
            media = ["{dir}/media", "--media", "media"]
            cases = [
                ("read", ["read", docx, "{out}"] + media, "out.json"),
                ("read-format", ["read-format", docx, "{out}"] + media, "out.md"),
                ("read-format, every flag", ["read-format", docx, "{out}"] + media + FLAGS,
                 "out.md"),
                ("read-images", ["read-images", docx, "{out}"] + media, "out.txt"),
                ("format", ["format", json, "{out}", "{dir}"], "out.md"),
                ("format, every flag", ["format", json, "{out}", "{dir}"] + FLAGS, "out.md"),
                ("reformat", ["reformat", md, "{out}", "{dir}"], "out.md"),
                ("write-images", ["write-images", md, "{out}", inputs], "out.txt"),
                ("import-folder", ["import-folder", folder, "{out}", "{dir}"], "out.docx"),
                ("read of a package cut short", ["read", cut, "{out}"] + media, "out.json"),
                ("read-format of a package cut short", ["read-format", cut, "{out}"] + media,
                 "out.md"),
            ]
            for label, command, output in cases:
                different += not run_both(reference, build, tmp, f"{size:>9} {label}", command,
                                          output)
        if CORPUS:
            for name in sorted(os.listdir(CORPUS)):
                docx = os.path.join(CORPUS, name)
                for command, output in (("read", "out.json"), ("read-format", "out.md"),
                                        ("read-images", "out.txt")):
                    different += not run_both(
                        reference, build, tmp, f"{name[:30]} {command}",
                        [command, docx, "{out}", "{dir}/media", "--media", "media"], output)
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
