"""The Markdown inputs of the memory benchmark and of the growth test: units
of text repeated to a size, on one line or as many short paragraphs."""

LINE_UNIT = "Words run on *with emphasis* and **strong** text, $x^2 + y_1$ here, "
PARAGRAPH = "A short paragraph with *emphasis*, **strong** words and $x^2 + y_1$ in it.\n\n"
# The parser's emphasis pass scans, at each link's end, the delimiters before
# the link: the time of this line shows whether a long paragraph is still
# parsed in short pieces.
LINK_UNIT = "text *emph* [a link](/u) words "
# One code block of many lines, indented so that it needs no fence.
CODE_LINE = "    some code line in a long indented block\n"
# Headings of one text: each gets an id of its own, numbered after the first.
HEADING = "# A heading of the text\n\n"
# And headings each of a text of its own, whose ids are each held.
DISTINCT_HEADING = "# Heading number {}\n\n"
# One list of many items and one table of many rows, which go from the
# parser to the writers an item or a row at a time.
LIST_ITEM = "- an item of a long list\n"
TABLE_HEAD = "| a | b |\n|---|---|\n"
TABLE_ROW = "| a cell | another cell |\n"
# One block quote of many paragraphs, and one list item of many paragraphs,
# which go to the writers a paragraph at a time.
QUOTE_PARAGRAPH = "> A paragraph of a long quote with *emphasis* and $x^2$.\n>\n"
# And one list of many items in a quote, which goes to the writers an item
# at a time.
QUOTED_ITEM = "> - an item of a long list in a quote\n"
# And one list of many items in a list item, likewise.
ITEM_LIST_HEAD = "- An item holding a list\n"
ITEM_LIST_ITEM = "  - an item of a long list in an item\n"
# Many short lists, each of an item (and one of a nested list): each list
# has a list instance of its own in the numbering part.
SHORT_LIST = "- an item of a short list\n\nA paragraph between lists.\n\n"
NESTED_SHORT_LIST = "- an item of a short list\n  - and of its nested list\n\nA paragraph.\n\n"
# And one list of many items three deep, and one item of many paragraphs in
# a list in an item and in a quote's list, likewise at every depth.
DEEP_LIST_HEAD = "- An item holding a list\n  - holding another\n"
DEEP_LIST_ITEM = "    - an item of a long list three deep\n"
INNER_ITEM_HEAD = "- An item holding a list\n  - of an item of many paragraphs\n\n"
INNER_ITEM_PARAGRAPH = "    A paragraph of a long item in an item with *emphasis* and $x^2$.\n\n"
QUOTED_ITEM_HEAD = "> - An item of many paragraphs in a quote\n"
QUOTED_ITEM_PARAGRAPH = ">\n>   A paragraph of a long item in a quote with *emphasis* and $x^2$.\n"
# And one quote of many paragraphs in a list item, which goes to the
# writers a paragraph at a time too.
ITEM_QUOTE_HEAD = "- An item holding a quote\n\n  > of many paragraphs\n"
ITEM_QUOTE_PARAGRAPH = "  >\n  > A paragraph of a long quote in an item with *emphasis* and $x^2$.\n"
# And in a quote.
QUOTED_QUOTE_HEAD = "> A quote holding a quote\n>\n> > of many paragraphs\n"
QUOTED_QUOTE_PARAGRAPH = "> >\n> > A paragraph of a long quote in a quote with *emphasis* and $x^2$.\n"
ITEM_HEAD = "- An item of many paragraphs\n\n"
ITEM_PARAGRAPH = "  A paragraph of a long item with *emphasis* and $x^2$.\n\n"
# Notes: a line of inline notes, paragraphs each with one, and a note defined
# again after each reference (all but the first definition are ignored).
NOTE_UNIT = "Words^[a note] "
NOTE_PARAGRAPH = "A paragraph with a note.^[The note's text.]\n\n"
REDEFINED_NOTE = "Text[^n].\n\n[^n]: The note.\n\n"
# And paragraphs each naming a note of its own, defined after it: only the
# lines of each definition are kept, its tree parsed where it is copied.
DEFINED_NOTE = "A paragraph citing a note[^{}].\n\n[^{}]: The text of its note, with *emphasis*.\n\n"
# Links, each to a target of its own: each target is related once in the
# package, and held packed until the relationships are written.
DISTINCT_LINK = "A [link {}](https://example.com/page/{}) here.\n\n"
# Link reference definitions, each of a label of its own ("{}" is the
# copy's number), a paragraph apart.
LINK_DEFINITION = "[label {}]: https://example.com/a/path/to/page/{}\n\n"
# And line after line: one paragraph of definitions, which the parser holds
# until it closes unless they are taken as they come.
LINE_OF_DEFINITIONS = "[label {}]: https://example.com/a/path/to/page/{}\n"

# One note of many paragraphs, named once: parsed, converted and written a
# block at a time, but held whole as the model of its paragraph's note.
LONG_NOTE_HEAD = "Text[^n].\n\n[^n]: The note's first paragraph.\n\n"
LONG_NOTE_PARAGRAPH = "    " + PARAGRAPH

# Lines of one kind of inline, with a blank between each and the next, where
# a long paragraph's pieces end: reference links, inline HTML, and display
# formulas (a paragraph without a letter, known to be left to right because
# its text holds no right-to-left character).
REFERENCE_LINK_UNIT = "[a link][r] "
HTML_UNIT = "<span>a</span> "
DISPLAY_FORMULA_UNIT = "$$x^2$$ "

# Each shape of input by its name: its repeated unit, its end and its head.
SHAPES = {
    "one long line": (LINE_UNIT, "\n", ""),
    "many short paragraphs": (PARAGRAPH, "", ""),
    "a line of links": (LINK_UNIT, "\n", ""),
    "a line of reference links": (REFERENCE_LINK_UNIT, "\n\n[r]: /u\n", ""),
    "a line of inline HTML": (HTML_UNIT, "\n", ""),
    "a line of display formulas": (DISPLAY_FORMULA_UNIT, "\n", ""),
    "one long code block": (CODE_LINE, "", ""),
    "one long list": (LIST_ITEM, "", ""),
    "one long table": (TABLE_ROW, "", TABLE_HEAD),
    "one long quote": (QUOTE_PARAGRAPH, "", ""),
    "one long item": (ITEM_PARAGRAPH, "", ITEM_HEAD),
    "one long list in a quote": (QUOTED_ITEM, "", ""),
    "one long list in an item": (ITEM_LIST_ITEM, "", ITEM_LIST_HEAD),
    "many short lists": (SHORT_LIST, "", ""),
    "many short lists with nested lists": (NESTED_SHORT_LIST, "", ""),
    "one long list three deep": (DEEP_LIST_ITEM, "", DEEP_LIST_HEAD),
    "one long item in a list in an item": (INNER_ITEM_PARAGRAPH, "", INNER_ITEM_HEAD),
    "one long item in a quote's list": (QUOTED_ITEM_PARAGRAPH, "", QUOTED_ITEM_HEAD),
    "one long quote in an item": (ITEM_QUOTE_PARAGRAPH, "", ITEM_QUOTE_HEAD),
    "one long quote in a quote": (QUOTED_QUOTE_PARAGRAPH, "", QUOTED_QUOTE_HEAD),
    "many headings of one text": (HEADING, "", ""),
    "many headings of their own text": (DISTINCT_HEADING, "", ""),
    "one line of notes": (NOTE_UNIT, "\n", ""),
    "paragraphs with notes": (NOTE_PARAGRAPH, "", ""),
    "a note defined again and again": (REDEFINED_NOTE, "", ""),
    "paragraphs with defined notes": (DEFINED_NOTE, "", ""),
    "one long note": (LONG_NOTE_PARAGRAPH, "", LONG_NOTE_HEAD),
    "links to targets of their own": (DISTINCT_LINK, "", ""),
    "many link definitions": (LINK_DEFINITION, "[label 0]\n", ""),
    "link definitions line after line": (LINE_OF_DEFINITIONS, "\n[label 0]\n", ""),
}


def write_input(path, unit, end, size, head=""):
    """Writes `head`, the unit repeated to about `size` bytes, then `end`, a
    megabyte at a time: a child process inherits the resident memory of this
    one as its least peak, which is to stay small. A unit holding "{}" has
    the copy's number there."""
    copies = 1_000_000 // len(unit)
    with open(path, "w") as out:
        out.write(head)
        for block_number in range(size // (copies * len(unit))):
            if "{}" in unit:
                first = block_number * copies
                out.write("".join(unit.format(n, n) for n in range(first, first + copies)))
            else:
                out.write(unit * copies)
        out.write(end)
