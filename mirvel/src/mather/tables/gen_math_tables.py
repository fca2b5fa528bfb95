#!/usr/bin/env python3
"""Generates the lookup tables of mirvel::mather::symbols.

Inputs: the symbol list math_symbols.txt (next to this script) and the Unicode
Character Database files UnicodeData.txt and DerivedCoreProperties.txt.
Outputs, as C++ initialiser fragments included by symbols.cpp:

  symbol_table.inc   the symbol rows (ascending code point), their spellings,
                     and the command keys (sorted by name) with the character
                     each one denotes
  font_table.inc     the styled mathematical letters and digits with their
                     alphabet and base character
  unicode_props.inc  the ranges of the Alphabetic property and of the number
                     categories (Nd, Nl, No), and the negated characters:
                     each character whose canonical decomposition is another
                     character followed by U+0338 (the slash of "\\not")

  gen_math_tables.py --symbols FILE --unicode DIR --out DIR     write the tables
  gen_math_tables.py --symbols FILE --unicode DIR --check DIR   compare with DIR

The counts below are the known size of the list; a changed list or Unicode
version that breaks them stops the generator instead of shipping silently
different tables.
"""

import argparse
import os
import re
import sys

SYMBOL_ROWS = 2755
ROWS_WITH_SPELLINGS = 851
SPELLINGS = 985
BACKSLASH_SPELLINGS = 840
COMMAND_KEYS = 784
ROWS_WITH_SEVERAL_SPELLINGS = 130
LIST_B_ENTRIES = 399
CLASS_ROWS = {0: 668, 1: 59, 2: 189, 3: 590, 4: 36, 5: 35, 6: 6, 7: 60, 8: 3, 9: 3, 10: 3,
              11: 1100, 13: 3}
FONT_ROWS = 1030
NEGATIONS = 45
LETTERLIKE_FONT_ROWS = 34

CLASS_NAMES = {0: "Ordinary", 1: "LargeOperator", 2: "Binary", 3: "Relation", 4: "Opening",
               5: "Closing", 6: "Punctuation", 7: "Accent", 8: "Fence", 9: "OverBracket",
               10: "UnderBracket", 11: "Alphabetic", 13: "Radical"}

# Style words of the character names, longest first so that a prefix never
# shadows a longer one.
FONT_PREFIXES = [
    ("MATHEMATICAL SANS-SERIF BOLD ITALIC ", "SansSerifBoldItalic"),
    ("MATHEMATICAL SANS-SERIF BOLD ", "SansSerifBold"),
    ("MATHEMATICAL SANS-SERIF ITALIC ", "SansSerifItalic"),
    ("MATHEMATICAL SANS-SERIF ", "SansSerif"),
    ("MATHEMATICAL BOLD ITALIC ", "BoldItalic"),
    ("MATHEMATICAL BOLD SCRIPT ", "BoldScript"),
    ("MATHEMATICAL BOLD FRAKTUR ", "BoldFraktur"),
    ("MATHEMATICAL BOLD ", "Bold"),
    ("MATHEMATICAL ITALIC ", "Italic"),
    ("MATHEMATICAL SCRIPT ", "Script"),
    ("MATHEMATICAL FRAKTUR ", "Fraktur"),
    ("MATHEMATICAL DOUBLE-STRUCK ", "DoubleStruck"),
    ("MATHEMATICAL MONOSPACE ", "Monospace"),
    ("DOUBLE-STRUCK ITALIC ", "DoubleStruck"),
    ("DOUBLE-STRUCK ", "DoubleStruck"),
    ("SCRIPT ", "Script"),
    ("BLACK-LETTER ", "Fraktur"),
]

MATH_ALPHANUMERIC = (0x1D400, 0x1D7FF)
LETTERLIKE = (0x2100, 0x214F)
# Letterlike characters with a font decomposition that are not styled letters
# of a math alphabet: the Planck constants and the information source.
LETTERLIKE_EXCLUDED = {0x210E, 0x210F, 0x2139}


class TableError(Exception):
    pass


def expect(what, actual, wanted):
    if actual != wanted:
        raise TableError(f"{what}: {actual}, expected {wanted}")


def read_symbols(path):
    """Returns the rows as (code point, class, [spellings]) in ascending order."""
    rows = {}
    list_b_entries = 0
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line in ("List A:", "List B:"):
                section = line[5]
                continue
            if not line.startswith("- ") or section is None:
                raise TableError(f"{path}:{number}: unexpected line")
            body = line[2:]
            if section == "A":
                m = re.fullmatch(r"([0-9A-F]+) ([0-9]+): (.+)", body)
                if not m:
                    raise TableError(f"{path}:{number}: bad row")
                add_row(rows, int(m[1], 16), int(m[2]), m[3].split(" "), path, number)
            else:
                for entry in body.split(", "):
                    m = re.fullmatch(r"([0-9A-F]+)(?:-([0-9A-F]+))?:([0-9]+)", entry)
                    if not m:
                        raise TableError(f"{path}:{number}: bad entry {entry!r}")
                    list_b_entries += 1
                    first = int(m[1], 16)
                    last = int(m[2], 16) if m[2] else first
                    for code in range(first, last + 1):
                        add_row(rows, code, int(m[3]), [], path, number)
    expect("entries of the rows without spellings", list_b_entries, LIST_B_ENTRIES)
    return [(code, *rows[code]) for code in sorted(rows)]


def add_row(rows, code, klass, spellings, path, number):
    if code in rows:
        raise TableError(f"{path}:{number}: U+{code:04X} listed twice")
    if klass not in CLASS_NAMES:
        raise TableError(f"{path}:{number}: unknown class {klass}")
    rows[code] = (klass, spellings)


def command_keys(rows):
    """The command map: each spelling that begins with a backslash, without it,
    to its character. Walking from the last row and spelling to the first and
    letting later insertions win gives a spelling listed under several
    characters the lowest of them."""
    keys = {}
    for code, _, spellings in reversed(rows):
        for spelling in reversed(spellings):
            if spelling.startswith("\\"):
                keys[spelling[1:]] = code
    return sorted(keys.items(), key=lambda item: item[0].encode("utf-8"))


def check_symbol_counts(rows, keys):
    expect("symbol rows", len(rows), SYMBOL_ROWS)
    spelled = [r for r in rows if r[2]]
    expect("rows with spellings", len(spelled), ROWS_WITH_SPELLINGS)
    expect("spellings", sum(len(r[2]) for r in rows), SPELLINGS)
    expect("backslash spellings", sum(s.startswith("\\") for r in rows for s in r[2]),
           BACKSLASH_SPELLINGS)
    expect("rows with several spellings", sum(len(r[2]) > 1 for r in rows),
           ROWS_WITH_SEVERAL_SPELLINGS)
    expect("command keys", len(keys), COMMAND_KEYS)
    for klass, wanted in CLASS_ROWS.items():
        expect(f"rows of class {CLASS_NAMES[klass]}", sum(r[1] == klass for r in rows), wanted)


def read_unicode_data(directory):
    """Yields (code point, name, general category, decomposition) of every
    assigned code point, ranges given as First/Last pairs included."""
    with open(os.path.join(directory, "UnicodeData.txt"), encoding="utf-8") as f:
        first = None
        for line in f:
            fields = line.rstrip("\n").split(";")
            code, name, category, decomposition = int(fields[0], 16), fields[1], fields[2], fields[5]
            if name.endswith(", First>"):
                first = code
                continue
            if name.endswith(", Last>"):
                for c in range(first, code + 1):
                    yield c, name, category, ""
                continue
            yield code, name, category, decomposition


def font_rows(unicode_data):
    rows = []
    letterlike = 0
    for code, name, _, decomposition in unicode_data:
        in_block = MATH_ALPHANUMERIC[0] <= code <= MATH_ALPHANUMERIC[1]
        in_letterlike = (LETTERLIKE[0] <= code <= LETTERLIKE[1]
                         and decomposition.startswith("<font> ")
                         and code not in LETTERLIKE_EXCLUDED)
        if not (in_block or in_letterlike):
            continue
        if not decomposition.startswith("<font> ") or len(decomposition.split(" ")) != 2:
            raise TableError(f"U+{code:04X} has no single-character font decomposition")
        font = next((f for p, f in FONT_PREFIXES if name.startswith(p)), None)
        if font is None:
            raise TableError(f"U+{code:04X} {name}: no math alphabet in the name")
        rows.append((code, font, int(decomposition.split(" ")[1], 16)))
        letterlike += in_letterlike
    expect("styled letters of the Letterlike Symbols block", letterlike, LETTERLIKE_FONT_ROWS)
    expect("font rows", len(rows), FONT_ROWS)
    return rows


def merge_ranges(codes):
    ranges = []
    for code in sorted(codes):
        if ranges and ranges[-1][1] + 1 == code:
            ranges[-1][1] = code
        else:
            ranges.append([code, code])
    return ranges


def alphabetic_ranges(directory):
    codes = set()
    with open(os.path.join(directory, "DerivedCoreProperties.txt"), encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            span, prop = (part.strip() for part in data.split(";"))
            if prop != "Alphabetic":
                continue
            first, _, last = span.partition("..")
            codes.update(range(int(first, 16), int(last or first, 16) + 1))
    return merge_ranges(codes)


def number_ranges(unicode_data):
    return merge_ranges(code for code, _, category, _ in unicode_data
                        if category in ("Nd", "Nl", "No"))


def cpp_string(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append("".join(f"\\x{b:02x}" for b in ch.encode("utf-8")))
            out.append('""')  # ends the hexadecimal escape
    return '"' + "".join(out) + '"'


HEADER = "// Generated by gen_math_tables.py from {source}; do not edit.\n"


def text_literal(text, width=72):
    """The text as a C++ string literal split over lines of about `width` characters."""
    pieces = []
    line = ""
    for ch in text:
        piece = cpp_string(ch)[1:-1]
        if len(line) + len(piece) > width:
            pieces.append(line)
            line = ""
        line += piece
    pieces.append(line)
    return "\n".join(f'    "{piece}"' for piece in pieces)


def symbol_table_text(rows, keys):
    """The spellings are places in one text, SPELLING_TEXT, and the command
    keys' names places in the same text (each name is a backslash spelling
    without its backslash): the tables hold no pointers, so the library's
    loader has nothing to relocate in them."""
    text = ""
    size = 0  # of the text in UTF-8 bytes, the unit of the places
    places = []
    spelling_at = {}
    for _, _, spellings in rows:
        for spelling in spellings:
            length = len(spelling.encode("utf-8"))
            spelling_at.setdefault(spelling, size)
            places.append((size, length))
            text += spelling
            size += length
    lines = [HEADER.format(source="math_symbols.txt"),
             "constexpr char SPELLING_TEXT[] =",
             text_literal(text) + ";",
             "",
             "constexpr TextPlace SPELLINGS[] = {"]
    lines += [f"    {{{offset}, {size}}}," for offset, size in places]
    lines.append("};")
    lines.append("")
    lines.append("constexpr SymbolRow ROWS[] = {")
    start = 0
    for code, klass, spellings in rows:
        lines.append(f"    {{{start}, {len(spellings)}, 0x{code:04X}, SymbolClass::{CLASS_NAMES[klass]}}},")
        start += len(spellings)
    lines.append("};")
    lines.append("")
    lines.append("constexpr CommandKey COMMAND_KEYS[] = {")
    for name, code in keys:
        offset = spelling_at["\\" + name] + 1
        lines.append(f"    {{{{{offset}, {len(name.encode('utf-8'))}}}, 0x{code:04X}}},  // {cpp_string(name)}")
    lines.append("};")
    return "\n".join(lines) + "\n"


def font_table_text(rows):
    lines = [HEADER.format(source="UnicodeData.txt"), "constexpr FontRow FONT_ROWS[] = {"]
    for code, font, base in rows:
        lines.append(f"    {{0x{code:04X}, MathFont::{font}, 0x{base:04X}}},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def ranges_text(name, ranges):
    lines = [f"constexpr CodeRange {name}[] = {{"]
    for first, last in ranges:
        lines.append(f"    {{0x{first:04X}, 0x{last:04X}}},")
    lines.append("};")
    return lines


def negations(unicode_data):
    """(base, negated) for each character that decomposes canonically into a
    base character and U+0338, sorted by base."""
    pairs = []
    for code, _, _, decomposition in unicode_data:
        parts = decomposition.split(" ")
        if len(parts) == 2 and not parts[0].startswith("<") and parts[1] == "0338":
            pairs.append((int(parts[0], 16), code))
    expect("negated characters", len(pairs), NEGATIONS)
    return sorted(pairs)


def unicode_props_text(alphabetic, numbers, negated):
    lines = [HEADER.format(source="DerivedCoreProperties.txt and UnicodeData.txt")]
    lines += ranges_text("ALPHABETIC_RANGES", alphabetic)
    lines.append("")
    lines += ranges_text("NUMBER_RANGES", numbers)
    lines.append("")
    lines.append("constexpr Negation NEGATIONS[] = {")
    for base, code in negated:
        lines.append(f"    {{0x{base:04X}, 0x{code:04X}}},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def generate(symbols_path, unicode_dir):
    rows = read_symbols(symbols_path)
    keys = command_keys(rows)
    check_symbol_counts(rows, keys)
    unicode_data = list(read_unicode_data(unicode_dir))
    return {
        "symbol_table.inc": symbol_table_text(rows, keys),
        "font_table.inc": font_table_text(font_rows(unicode_data)),
        "unicode_props.inc": unicode_props_text(alphabetic_ranges(unicode_dir),
                                                number_ranges(unicode_data),
                                                negations(unicode_data)),
    }


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--symbols", required=True)
    parser.add_argument("--unicode", required=True)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out")
    group.add_argument("--check")
    args = parser.parse_args()
    try:
        tables = generate(args.symbols, args.unicode)
    except (TableError, OSError) as error:
        print(f"gen_math_tables: {error}", file=sys.stderr)
        return 1
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for name, text in tables.items():
            write_if_changed(os.path.join(args.out, name), text)
        return 0
    stale = []
    for name, text in tables.items():
        try:
            with open(os.path.join(args.check, name), encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(name)
        except FileNotFoundError:
            stale.append(name)
    for name in stale:
        print(f"gen_math_tables: {os.path.join(args.check, name)} differs from the "
              f"regenerated table", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
