#!/usr/bin/env python3
"""Checks that every package "write" makes is well-formed XML.

Usage: well_formed.py MIRVEL CASES_FOLDER SAMPLE.md PROJECT_FOLDER FORMULAS_PROGRAM
                      [--generator CORPUS_GEN] [SEED_FOLDER...]

Writes, through the host, every Markdown input the tests hold: the sample,
the cases' write commands and their Markdown files, the seed folders' files,
the documents the benchmark generator makes (small sizes) when its program is
given, and the TeX of the math tables (FORMULAS_PROGRAM prints one formula a
line) as inline formulas, each also with a control character or a
noncharacter and with a lone backslash appended. Each package is read back
("read-format") and written again: the Markdown of a round trip must not
give a package that is not well-formed either. Every XML part of every package
is parsed with expat, and the parts of the formula packages are validated
against the ECMA-376 schemas as validate_schema.py does (when xmllint and the
schemas are there).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.parsers.expat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import validate_schema  # noqa: E402

# Characters XML 1.0 forbids, one of which each formula gets appended in turn.
FORBIDDEN = [chr(c) for c in range(1, 0x20) if chr(c) not in "\t\n\r"] + ["\uFFFE", "\uFFFF"]
# Formulas per document: a few packages, each failure still easy to find.
FORMULAS_PER_DOCUMENT = 6000
GENERATED_SIZES = (3_000, 60_000)


def xml_problems(package):
    """The XML parts of the package that expat refuses, with the place."""
    problems = []
    with zipfile.ZipFile(package) as archive:
        for name in archive.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            data = archive.read(name)
            try:
                xml.parsers.expat.ParserCreate(namespace_separator=" ").Parse(data, True)
            except xml.parsers.expat.ExpatError as error:
                lines = data.split(b"\n")
                line = lines[error.lineno - 1] if error.lineno <= len(lines) else b""
                near = line[max(0, error.offset - 60):error.offset + 60]
                problems.append("%s: %s: %s, near %r" % (os.path.basename(package), name,
                                                          error, near))
    return problems


def formula_documents(formulas_program, work):
    """Markdown files of the tables' formulas, inline between double dollars
    (in which a closing "\\$$" is no escape), each as it is, with a forbidden
    character and with a backslash after it."""
    result = subprocess.run([formulas_program], capture_output=True, check=True)
    formulas = [f for f in result.stdout.decode().split("\n") if f and "$" not in f]
    paragraphs = []
    for i, tex in enumerate(formulas):
        forbidden = FORBIDDEN[i % len(FORBIDDEN)]
        paragraphs += ["a $$%s$$ b" % tex, "a $$%s%s$$ b" % (tex, forbidden),
                       "a $$%s\\$$ b" % tex]
    documents = []
    for start in range(0, len(paragraphs), FORMULAS_PER_DOCUMENT):
        path = os.path.join(work, "formulas%d.md" % (start // FORMULAS_PER_DOCUMENT))
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n\n".join(paragraphs[start:start + FORMULAS_PER_DOCUMENT]) + "\n")
        documents.append(path)
    return len(formulas), documents


def markdown_files(folder, skip):
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(root, name)
            if path not in skip and (name.lower().endswith((".md", ".markdown")) or
                                     name == "stdin"):
                yield path


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("mirvel")
    parser.add_argument("cases")
    parser.add_argument("sample")
    parser.add_argument("project")
    parser.add_argument("formulas")
    parser.add_argument("--generator")
    parser.add_argument("seeds", nargs="*")
    args = parser.parse_intermixed_args()
    mirvel, cases = os.path.abspath(args.mirvel), os.path.abspath(args.cases)
    work = tempfile.mkdtemp(prefix="mirvel-well-formed-")
    try:
        jobs = validate_schema.jobs_of(mirvel, cases, os.path.abspath(args.sample), work)
        written = {os.path.join(cases, name[:-len("-input")], "input.md")
                   for name, _ in jobs if name.endswith("-input")}
        sources = [(path, os.path.dirname(path)) for folder in [cases] + args.seeds
                   for path in markdown_files(os.path.abspath(folder), written)]
        for size in GENERATED_SIZES if args.generator else ():
            path = os.path.join(work, "generated%d.md" % size)
            subprocess.run([args.generator, "--markdown", path, str(size)], check=True)
            sources.append((path, work))
        count, documents = formula_documents(args.formulas, work)
        sources += [(path, work) for path in documents]
        for i, (path, folder) in enumerate(sources):
            jobs.append(("source%d" % i, [mirvel, "write", path,
                                          os.path.join(work, "source%d.docx" % i), folder]))

        problems = []
        packages = 0
        for name, command in jobs:
            package = os.path.join(work, name + ".docx")
            if subprocess.run(command, capture_output=True, cwd=work).returncode != 0:
                continue  # refused inputs (null bytes, bad templates) write nothing
            back = os.path.join(work, name + ".back.md")
            again = os.path.join(work, name + ".again.docx")
            trip = [[mirvel, "read-format", package, back, os.path.join(work, "media")],
                    [mirvel, "write", back, again, work]]
            for step in trip:
                result = subprocess.run(step, capture_output=True, cwd=work)
                if result.returncode != 0:
                    problems.append("%s: %s failed: %s" % (name, step[1], result.stderr.decode()))
                    break
            for written_package in (package, again):
                if os.path.exists(written_package):
                    packages += 1
                    problems += xml_problems(written_package)

        schemas = validate_schema.schema_folder(os.path.abspath(args.project))
        if shutil.which("xmllint") is None or schemas is None:
            print("xmllint or the schemas are missing: the schema check is skipped")
        else:
            sample = os.path.join(work, "source%d.docx" % (len(sources) - len(documents)))
            if os.path.exists(sample) and not xml_problems(sample):
                problems += validate_schema.validate(sample, schemas, work)
        for problem in problems:
            print(problem)
        print("%d packages parsed, %d formulas of the math tables" % (packages, count))
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
