#!/usr/bin/env python3
"""Peak memory of "write" and "reformat" grows with the Markdown input by no
more than a few bytes a byte.

Usage: markdown_memory.py MIRVEL_HOST BENCH_DIR

For each shape of input (one long line of words, emphasis and formulas,
a line of reference links, of inline HTML or of display formulas, many
short paragraphs of the same, one long code block, one long list, one
long table, one long quote, one long list item, one long list in a quote or
in an item, many short lists (with nested lists or without), one long list
three deep, one long item in a list in an item or in a quote's list, one
long quote in an item or in a quote, many headings of one text or of their
own, a line of inline notes, paragraphs each with a note, a note defined
again after each reference, paragraphs each with a note defined after it,
one long note, links each to a target of its own, and many link
definitions of labels of their own, a paragraph apart or line after line),
at two sizes (SMALL and LARGE bytes), the host runs each command once per
size; the peak resident memory of the child process (wait4) at both sizes
gives the memory each further byte of input costs, the start-up and the
libraries' memory cancelling out. A road fails when that cost is more than
its bound.
"""

import os
import subprocess
import sys
import tempfile

SMALL = 10_000_000
LARGE = 40_000_000

# Bytes of peak memory per further byte of input, by road and shape. Each
# road is to stay within four times its input, and does: the parser holds
# only the blocks still open, and the formatter takes a long paragraph a
# piece at a time and writes its text as it goes, so that "reformat" of one
# long line holds about what the parser holds (some 3 bytes a byte). The
# bound is the goal itself.
BOUNDS = {
    ("write", "one long line"): 4.0,
    ("write", "many short paragraphs"): 4.0,
    ("reformat", "one long line"): 4.0,
    # A long paragraph's pieces end at any blank between two other
    # characters, and a paragraph whose text holds no right-to-left
    # character is written as its pieces come, before a strong character.
    ("write", "a line of reference links"): 4.0,
    ("reformat", "a line of reference links"): 4.0,
    ("write", "a line of inline HTML"): 4.0,
    ("reformat", "a line of inline HTML"): 4.0,
    ("write", "a line of display formulas"): 4.0,
    ("reformat", "a line of display formulas"): 4.0,
    ("reformat", "many short paragraphs"): 4.0,
    ("write", "one long code block"): 4.0,
    ("reformat", "one long code block"): 4.0,
    # A list goes from the parser to the writers an item at a time, and a
    # table a row at a time; the formatter keeps the text of the table's
    # cells until its last row, which may widen a column.
    ("write", "one long list"): 4.0,
    ("reformat", "one long list"): 4.0,
    ("write", "one long table"): 4.0,
    ("reformat", "one long table"): 4.0,
    # A quote goes to the writers a block at a time, and so does a list's
    # last item while it is open; a list among the blocks of either goes an
    # item at a time.
    ("write", "one long quote"): 4.0,
    ("reformat", "one long quote"): 4.0,
    ("write", "one long item"): 4.0,
    ("reformat", "one long item"): 4.0,
    ("write", "one long list in a quote"): 4.0,
    ("reformat", "one long list in a quote"): 4.0,
    ("write", "one long list in an item"): 4.0,
    ("reformat", "one long list in an item"): 4.0,
    # And so at every depth: a list among an open item's blocks has its
    # last item open a block at a time, and the lists among that item's.
    # Each list of the document has a list instance of its own, held in a
    # few bytes until the numbering part is written, into a spool as the
    # document part is.
    ("write", "many short lists"): 4.0,
    ("reformat", "many short lists"): 4.0,
    ("write", "many short lists with nested lists"): 4.0,
    ("reformat", "many short lists with nested lists"): 4.0,
    ("write", "one long list three deep"): 4.0,
    ("reformat", "one long list three deep"): 4.0,
    ("write", "one long item in a list in an item"): 4.0,
    ("reformat", "one long item in a list in an item"): 4.0,
    # A quote among an open item's blocks or a quote's goes a block at a
    # time too.
    ("write", "one long quote in an item"): 4.0,
    ("reformat", "one long quote in an item"): 4.0,
    ("write", "one long quote in a quote"): 4.0,
    ("reformat", "one long quote in a quote"): 4.0,
    ("write", "one long item in a quote's list"): 4.0,
    ("reformat", "one long item in a quote's list"): 4.0,
    # The numbered ids of headings are told by the number their text
    # reached, not kept one by one.
    ("write", "many headings of one text"): 4.0,
    ("reformat", "many headings of one text"): 4.0,
    # Each distinct id is held, packed with some 25 bytes of its own.
    ("write", "many headings of their own text"): 4.0,
    ("reformat", "many headings of their own text"): 4.0,
    # Each note is written into the footnotes part (a spool, as the body) as
    # it is converted; the formatter keeps only the text of the definitions
    # a paragraph's notes are still to be followed by, and the parser keeps
    # one definition of a label.
    ("write", "one line of notes"): 4.0,
    ("write", "paragraphs with notes"): 4.0,
    ("write", "a note defined again and again"): 4.0,
    ("reformat", "one line of notes"): 4.0,
    ("reformat", "paragraphs with notes"): 4.0,
    ("reformat", "a note defined again and again"): 4.0,
    # A note's definition is kept as its lines, and parsed where a reference
    # copies it.
    ("write", "paragraphs with defined notes"): 4.0,
    ("reformat", "paragraphs with defined notes"): 4.0,
    # A long note is parsed, converted and written a block at a time, ahead
    # of the paragraph that refers to it; the formatter keeps its lines
    # until that paragraph ends.
    ("write", "one long note"): 4.0,
    ("reformat", "one long note"): 4.0,
    # The package relates each distinct link target once, holding the
    # targets packed until the relationships part is written, into a spool
    # as the document part is.
    ("write", "links to targets of their own"): 4.0,
    ("reformat", "links to targets of their own"): 4.0,
    # A text this long is read twice, the first time for its definitions,
    # whose link references are the ones looked up: the second reading's
    # own go as it reads.
    ("write", "many link definitions"): 4.0,
    ("reformat", "many link definitions"): 4.0,
    # Definitions line after line are one paragraph, whose definitions are
    # taken as the lines come, not held until it closes.
    ("write", "link definitions line after line"): 4.0,
    ("reformat", "link definitions line after line"): 4.0,
}
COMMANDS = ("write", "reformat")


def peak_bytes(argv):
    """The peak resident memory of one run of argv, in bytes."""
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{error}")
    return usage.ru_maxrss * 1024


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    host, bench = sys.argv[1], sys.argv[2]
    sys.path.insert(0, bench)
    from markdown_inputs import SHAPES, write_input  # noqa: E402
    # The shapes the bounds name.
    shapes = {shape: SHAPES[shape] for shape in dict.fromkeys(shape for _, shape in BOUNDS)}
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for shape, (unit, end, head) in shapes.items():
            paths = {}
            for size in (SMALL, LARGE):
                paths[size] = os.path.join(tmp, f"{size}.md")
                write_input(paths[size], unit, end, size, head)
            inputs = {size: os.path.getsize(path) for size, path in paths.items()}
            for command in COMMANDS:
                bound = BOUNDS[(command, shape)]
                output = os.path.join(tmp, "out.docx" if command == "write" else "out.md")
                peaks = {size: peak_bytes([host, command, path, output, tmp])
                         for size, path in paths.items()}
                per_byte = (peaks[LARGE] - peaks[SMALL]) / (inputs[LARGE] - inputs[SMALL])
                line = (f"{shape}, {command}: peak {peaks[SMALL] / 2**20:.1f} MiB for "
                        f"{inputs[SMALL] / 1e6:.0f} MB, {peaks[LARGE] / 2**20:.1f} MiB for "
                        f"{inputs[LARGE] / 1e6:.0f} MB: {per_byte:.2f} bytes a further byte "
                        f"(at most {bound})")
                print(line)
                if per_byte > bound:
                    failures.append(line)
            for path in paths.values():
                os.remove(path)
    if failures:
        sys.exit("memory grows faster than allowed:\n" + "\n".join(failures))


if __name__ == "__main__":
    main()
