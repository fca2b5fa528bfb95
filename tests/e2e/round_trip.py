#!/usr/bin/env python3
"""Checks that Markdown survives the trip to DOCX and back.

Usage: round_trip.py MIRVEL CASES_FOLDER

For every case folder holding an input.md, the host writes the document as
DOCX ("write") and reads the package back as Markdown ("read-format"); the
result must equal the document in the converter's own Markdown ("reformat"),
up to the losses listed in LOSSES. A second trip of that result must give it
back unchanged, up to the losses listed in SECOND_TRIP_LOSSES. Each listed loss
is a replacement that must still apply: when a conversion stops losing it, the
entry has to go. Inputs that "write" refuses as not Markdown (null bytes) have
no round trip.
"""

import difflib
import os
import subprocess
import sys
import tempfile

# Formulas come back in the spelling of the Office Math to TeX conversion:
# scripts and arguments in braces, symbols separated by blanks, its own names
# for some commands ("\ge" as "\geq"), and
# "\middle" bars as plain bars.
SAMPLE_FORMULAS = [
    ("$e^{i\\pi} + 1 = 0$", "$e^{i \\pi} + 1 = 0$"),
    ("\\int_0^1 x^2 \\, dx = \\frac{1}{3}", "\\int_{0}^{1} x^{2} \\, d x = \\frac{1}{3}"),
]

# A note inside a note is written as its text in parentheses in the outer
# note, since word processors have no notes inside notes; the later notes
# are numbered one less.
NESTED_NOTE = [("reference[^4].\n\nSecond paragraph[^5] reuses a note.\n\n[^4]: The nested note."
                "\n\n[^5]: First note.",
                "reference (The nested note.).\n\nSecond paragraph[^4] reuses a note.\n\n"
                "[^4]: First note.")]

# Formulas come back in the spelling of the Office Math to TeX conversion,
# emphasis around a formula is not kept, and a run of spaces comes back as
# one.
FIX_POINT_LOSSES = [
    ("display math $$\\sum_i i$$", "display math $$\\sum_{i} i$$"),
    ("$x\\$y$", "$x \\$ y$"),
    ("The *$n$*-th", "The $n$-th"),
    ("before  [](x)", "before [](x)"),
    ("a link of a space: e [ ]()", "a link of a space: e []()"),
]

# A picture that is not found is written as its Markdown text, which comes
# back as text.
def missing_pictures(*texts):
    return [(text, text.replace("](", "\\](")) for text in texts]


# The characters U+FFFE and U+FFFF, which XML cannot hold, are not written,
# and a run of spaces comes back as one.
NONCHARACTERS = [
    ("and  alone", "and alone"),
    ("(x\uFFFEy)", "(xy)"),
    ("![a picture](p\uFFFF.png)", "![a picture\\](p.png)"),
    ("~ a\uFFFEb\n", "~~~~ ab\n"),
]

LOSSES = {
    "reformat-notes": NESTED_NOTE,
    "reformat-math": [
        ("$a^2 + b^2$ and TeX $x_1$", "$a^{2} + b^{2}$ and TeX $x_{1}$"),
        ("E = mc^2\n", "E = m c^{2}\n"),
        ("\\sum_i i\n", "\\sum_{i} i\n"),
    ],
    "reformat-meaning-kept": [
        ("$#$\n", "$\\#$\n"),
        ("$<div$\n", "$< d i v$\n"),
        ("$> quoted$\n", "$> q u o t e d$\n"),
    ],
    "reformat-inlines": missing_pictures("![alt text](pic.png)", "![x](my%20pic.png)"),
    "reformat-noncharacter-references": NONCHARACTERS,
    "write-noncharacter-references": NONCHARACTERS,
    "reformat-fix-points": FIX_POINT_LOSSES,
    "reformat-fix-points-again": FIX_POINT_LOSSES,
    "reformat-sample": SAMPLE_FORMULAS,
    "reformat-sample-again": SAMPLE_FORMULAS,
    "write-inlines": [("$$x^2$$", "$$x^{2}$$")],
    "write-structure": [
        ("x^2 + y^2", "x^{2} + y^{2}"),
        ("one[^2] and words after it.", "one (Inner words.) and words after it."),
        ("\n\n[^2]: Inner words.\n", "\n"),
    ],
    "write-inlines": [("$x^2$", "$x^{2}$")],
    "write-math": [
        ("$x_i^2$", "$x_{i}^{2}$"),
        ("\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}", "\\sum_{k = 1}^{n} k = \\frac{n ( n + 1 )}{2}"),
        ("\\int_0^1 f(t)\\,dt", "\\int_{0}^{1} f ( t ) \\, d t"),
        ("\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
         "\\begin{pmatrix}a & b \\\\ c & d\\end{pmatrix}"),
        ("{}|x| = \\begin{cases} x & x \\ge 0 \\\\ -x & \\text{otherwise} \\end{cases}",
         "{}| x | = \\begin{cases}x & x \\geq 0 \\\\ - x & \\text{otherwise}\\end{cases}"),
        ("\\begin{aligned} p &= q + r \\\\ &= s \\end{aligned}",
         "\\begin{aligned}p & = q + r \\\\  & = s\\end{aligned}"),
    ],
    # Pictures are written to the media folder under the MD5 digest of their
    # bytes (a file of the picture's own name there would be kept instead).
    "write-pictures": [
        ("(red.png)", "(97d52f5b3583c0df3aaa8fbda50dd2d8.png)"),
        *missing_pictures("![gone](nowhere.png)"),
        ("(data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZSiLoAAAAEElEQVR4nGMQETk"
         "BQQxYWAB4WghxyG20zgAAAABJRU5ErkJggg==)", "(07c4ce4aadfe1611997fb82debdb5b54.png)"),
    ],
    # The same.
    "write-pictures-shared": [
        ("| picture          |\n|------------------|\n| ![four](red.png) |",
         "| picture                                       |\n"
         "|-----------------------------------------------|\n"
         "| ![four](97d52f5b3583c0df3aaa8fbda50dd2d8.png) |"),
        ("(red.png)", "(97d52f5b3583c0df3aaa8fbda50dd2d8.png)"),
    ],
}

# What the second trip still changes in the text of the first: nothing today.
SECOND_TRIP_LOSSES = {}


def run(mirvel, *args):
    return subprocess.run([mirvel, *args], capture_output=True, text=True)


def check_case(mirvel, case, work):
    """The problem with the case's round trip, or None."""
    source = os.path.join(case, "input.md")
    name = os.path.basename(case)
    reformatted = run(mirvel, "reformat", source, "-", case)
    package = os.path.join(work, name + ".docx")
    written = run(mirvel, "write", source, package, case)
    if written.returncode != 0:
        refused = written.stderr.endswith("invalid-markdown-format\n")
        return None if refused else "write failed: " + written.stderr
    if reformatted.returncode != 0:
        return "reformat failed: " + reformatted.stderr
    media = os.path.join(work, name + "-media")
    read = run(mirvel, "read-format", package, "-", media)
    if read.returncode != 0:
        return "read-format failed: " + read.stderr
    expected = reformatted.stdout
    for lost, kept in LOSSES.get(name, []):
        if lost not in expected:
            return "listed loss no longer in the reformatted text: %r" % lost
        expected = expected.replace(lost, kept)
    if read.stdout != expected:
        diff = difflib.unified_diff(expected.splitlines(True), read.stdout.splitlines(True),
                                    "expected", "round trip")
        return "the round trip differs:\n" + "".join(diff)
    return check_second_trip(mirvel, case, work, read.stdout, media)


def check_second_trip(mirvel, case, work, once, media):
    """The problem with taking the round trip's text through DOCX again, or None:
    a second trip must give the text of the first. Its pictures are those the
    first trip extracted into `media`, which its text names."""
    name = os.path.basename(case)
    source = os.path.join(work, name + "-once.md")
    with open(source, "w") as f:
        f.write(once)
    package = os.path.join(work, name + "-again.docx")
    written = run(mirvel, "write", source, package, media if os.path.isdir(media) else case)
    if written.returncode != 0:
        return "second write failed: " + written.stderr
    read = run(mirvel, "read-format", package, "-", os.path.join(work, name + "-media-again"))
    if read.returncode != 0:
        return "second read-format failed: " + read.stderr
    expected = once
    for lost, kept in SECOND_TRIP_LOSSES.get(name, []):
        if lost not in expected:
            return "listed second-trip loss no longer in the first trip's text: %r" % lost
        expected = expected.replace(lost, kept)
    if read.stdout == expected:
        return None
    diff = difflib.unified_diff(expected.splitlines(True), read.stdout.splitlines(True),
                                "once", "twice")
    return "the second round trip differs from the first:\n" + "".join(diff)


def main(mirvel, cases):
    mirvel, cases = os.path.abspath(mirvel), os.path.abspath(cases)
    folders = [os.path.join(cases, name) for name in sorted(os.listdir(cases))
               if os.path.exists(os.path.join(cases, name, "input.md"))]
    unknown = (set(LOSSES) | set(SECOND_TRIP_LOSSES)) - {os.path.basename(folder) for folder in folders}
    failures = ["losses listed for missing cases: %s" % sorted(unknown)] if unknown else []
    with tempfile.TemporaryDirectory(prefix="mirvel-rt-") as work:
        for folder in folders:
            problem = check_case(mirvel, folder, work)
            print("%s: %s" % (os.path.basename(folder), "ok" if problem is None else "FAILED"))
            if problem is not None:
                failures.append("%s: %s" % (os.path.basename(folder), problem))
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (len(folders) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
