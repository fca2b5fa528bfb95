#!/usr/bin/env python3
"""Checks that the packages the host writes open in a word processor.

Usage: check_in_libreoffice.py MIRVEL CASES_FOLDER SAMPLE.md SAMPLE_WORDS

Writes the sample and every "write" or "import-folder" case that expects a
package (one with expected_parts/) through the host, then for each package:
every part parses as XML, every r:id and r:embed of the document and notes
parts names a relationship of that part, and LibreOffice converts it to PDF
whose text (pdftotext) holds each line of the case's expected_pdf_words (for
the sample: SAMPLE_WORDS). All packages go through one LibreOffice start.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.dom import minidom

RELATED_PARTS = {"word/document.xml": "word/_rels/document.xml.rels",
                 "word/footnotes.xml": "word/_rels/footnotes.xml.rels"}
REFERENCE = re.compile(rb'r:(?:id|embed)="([^"]*)"')


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def package_problems(path):
    problems = []
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                try:
                    minidom.parseString(archive.read(name))
                except Exception as error:  # any parse failure is a finding
                    problems.append("%s: %s does not parse: %s" % (path, name, error))
        names = set(archive.namelist())
        for part, rels in RELATED_PARTS.items():
            ids = set(REFERENCE.findall(archive.read(part))) if part in names else set()
            known = set()
            if rels in names:
                known = set(re.findall(rb'Id="([^"]*)"', archive.read(rels)))
            for missing in sorted(ids - known):
                problems.append("%s: %s refers to %s, not in %s" % (path, part, missing, rels))
    return problems


def main(mirvel, cases, sample, sample_words):
    mirvel, cases, sample = (os.path.abspath(path) for path in (mirvel, cases, sample))
    work = tempfile.mkdtemp(prefix="mirvel-lo-")
    try:
        jobs = [("sample", [mirvel, "write", sample, os.path.join(work, "sample.docx"),
                            os.path.dirname(sample)], read_lines(sample_words))]
        for name in sorted(os.listdir(cases)):
            case = os.path.join(cases, name)
            command_file = os.path.join(case, "cmd")
            if not os.path.isdir(os.path.join(case, "expected_parts")):
                continue
            tmp = os.path.join(work, name)
            shutil.copytree(os.path.join(case, "setup"), tmp) if os.path.isdir(
                os.path.join(case, "setup")) else os.makedirs(tmp)
            with open(command_file) as f:
                command = f.read().replace("{case}", case).replace("{tmp}", tmp)
            args = shlex.split(command)
            args[2] = os.path.join(work, name + ".docx")
            words_file = os.path.join(case, "expected_pdf_words")
            words = read_lines(words_file) if os.path.exists(words_file) else []
            jobs.append((name, [mirvel] + args, words))

        problems = []
        for name, args, _ in jobs:
            result = subprocess.run(args, capture_output=True, cwd=work)
            if result.returncode != 0:
                problems.append("%s: the host failed: %s" % (name, result.stderr.decode()))
                continue
            problems += package_problems(os.path.join(work, name + ".docx"))

        profile = "file://" + os.path.join(work, "profile")
        packages = [os.path.join(work, name + ".docx") for name, _, _ in jobs]
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "pdf", "--outdir", work] + packages,
                       capture_output=True, timeout=600)
        for name, _, words in jobs:
            pdf = os.path.join(work, name + ".pdf")
            if not os.path.exists(pdf):
                problems.append("%s: LibreOffice made no PDF" % name)
                continue
            text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                  check=True).stdout.decode("utf-8")
            flat = " ".join(text.split())
            for word in words:
                if " ".join(word.split()) not in flat:
                    problems.append("%s: %r not in the PDF text:\n%s" % (name, word, text))
        for problem in problems:
            print(problem)
        print("%d packages checked" % len(jobs))
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
