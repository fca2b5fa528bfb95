#!/usr/bin/env python3
"""Peak memory of reading packages whose one part inflates to a given size.

Usage: bench/part_memory.py [BUILD_DIR] [MEGABYTES] [CASE...]
       (default: build, 250, every case)

Each case is a small package (deflate makes its repetitive XML well under a
megabyte) whose one part -- styles, numbering, footnotes, or the body in one
of three forms -- holds about MEGABYTES of XML. For each, the host runs
"read-format" (and "read-images" on the styles case) under /usr/bin/time,
and the script prints the peak resident memory and its ratio to the part's
inflated size. The reader is to stay within a few times that size.
"""

import os
import subprocess
import sys
import tempfile
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    "</Types>")
PACKAGE_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/>'
    "</Relationships>")
SMALL_BODY = f'<w:p><w:r><w:t>A small body.</w:t></w:r></w:p>'
FOOTNOTE_REFERENCE = ('<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/>'
                      '</w:rPr><w:footnoteReference w:id="1"/></w:r></w:p>')


def document(body):
    return (f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{W}" xmlns:m="{M}" '
            f'xmlns:r="{R}"><w:body>{body}<w:sectPr/></w:body></w:document>')


def document_rels(parts):
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}{kind}" Target="{target}"/>'
                   for i, (kind, target) in enumerate(parts))
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f"{rels}</Relationships>")


# Each case: the large part's path, its head, one repeated unit (given its
# index), its tail; the body when the large part is not the body; the related
# parts.
def style(i):
    return (f'<w:style w:type="paragraph" w:styleId="Style{i}"><w:name w:val="Style {i}"/>'
            '<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:spacing w:before="120" '
            'w:after="60"/><w:ind w:left="720"/><w:jc w:val="both"/></w:pPr><w:rPr><w:b/><w:i/>'
            '<w:color w:val="1F3864"/><w:sz w:val="28"/></w:rPr></w:style>')


def numbering(i):
    levels = "".join(f'<w:lvl w:ilvl="{level}"><w:start w:val="1"/><w:numFmt w:val="decimal"/>'
                     f'<w:lvlText w:val="%{level + 1}."/><w:lvlJc w:val="left"/><w:pPr>'
                     f'<w:ind w:left="{720 * (level + 1)}" w:hanging="360"/></w:pPr></w:lvl>'
                     for level in range(3))
    return (f'<w:abstractNum w:abstractNumId="{i}">{levels}</w:abstractNum>'
            f'<w:num w:numId="{i + 1}"><w:abstractNumId w:val="{i}"/></w:num>')


def footnote(i):
    return (f'<w:footnote w:id="{i + 1}"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
            '<w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> A note of a few words, '
            f'number {i}.</w:t></w:r></w:p></w:footnote>')


def plain_paragraph(i):
    return f'<w:p><w:r><w:t>Paragraph {i} of plain words, as a long document holds them.</w:t></w:r></w:p>'


def bold_run(i):
    bold = "<w:rPr><w:b/></w:rPr>" if i % 2 else ""
    return f'<w:r>{bold}<w:t xml:space="preserve">word {i} </w:t></w:r>'


def formula_run(i):
    if i % 2:
        return f'<m:oMath><m:r><m:t>x{i % 10}+1</m:t></m:r></m:oMath>'
    return f'<w:r><w:t xml:space="preserve"> words {i} </w:t></w:r>'


CELL_HEAD = '<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="9000"/></w:tblGrid><w:tr><w:tc><w:p>'
CELL_TAIL = '</w:p></w:tc></w:tr></w:tbl>'

CASES = {
    "styles": ("word/styles.xml", f'<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="{W}">',
               style, "</w:styles>", SMALL_BODY, [("styles", "styles.xml")]),
    "numbering": ("word/numbering.xml",
                  f'<?xml version="1.0" encoding="UTF-8"?><w:numbering xmlns:w="{W}">', numbering,
                  "</w:numbering>", SMALL_BODY, [("numbering", "numbering.xml")]),
    "footnotes": ("word/footnotes.xml",
                  f'<?xml version="1.0" encoding="UTF-8"?><w:footnotes xmlns:w="{W}">', footnote,
                  "</w:footnotes>", FOOTNOTE_REFERENCE, [("footnotes", "footnotes.xml")]),
    "plain-body": ("word/document.xml", document("")[:-len("<w:sectPr/></w:body></w:document>")],
                   plain_paragraph, "<w:sectPr/></w:body></w:document>", None, []),
    "cell-bold-runs": ("word/document.xml",
                       document("")[:-len("<w:sectPr/></w:body></w:document>")] + CELL_HEAD, bold_run,
                       CELL_TAIL + "<w:sectPr/></w:body></w:document>", None, []),
    "cell-formulas": ("word/document.xml",
                      document("")[:-len("<w:sectPr/></w:body></w:document>")] + CELL_HEAD, formula_run,
                      CELL_TAIL + "<w:sectPr/></w:body></w:document>", None, []),
}


def write_package(path, case, size):
    part, head, unit, tail, body, related = CASES[case]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        package.writestr("[Content_Types].xml", CONTENT_TYPES)
        package.writestr("_rels/.rels", PACKAGE_RELS)
        package.writestr("word/_rels/document.xml.rels", document_rels(related))
        if body is not None:
            package.writestr("word/document.xml", document(body))
        written = 0
        with package.open(part, "w", force_zip64=True) as out:
            out.write(head.encode())
            i = 0
            batch = []
            while written < size:
                text = unit(i)
                batch.append(text)
                written += len(text)
                i += 1
                if len(batch) == 4096:
                    out.write("".join(batch).encode())
                    batch = []
            out.write(("".join(batch) + tail).encode())
        return written + len(head) + len(tail)


def peak_kib(argv):
    """The peak resident memory of the command, in KiB, and its exit code."""
    timed = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True)
    for line in timed.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1]), timed.returncode, timed.stderr
    sys.exit(f"no peak memory from /usr/bin/time: {timed.stderr}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 250
    cases = sys.argv[3:] or list(CASES)
    host = os.path.join(build, "mirvel/host/mirvel")
    with tempfile.TemporaryDirectory() as tmp:
        for case in cases:
            package = os.path.join(tmp, f"{case}.docx")
            size = write_package(package, case, int(megabytes * 1e6))
            commands = [("read-format", [host, "read-format", package, os.path.join(tmp, "out.md"),
                                         os.path.join(tmp, "media")])]
            if case == "styles":
                commands.append(("read-images", [host, "read-images", package,
                                                 os.path.join(tmp, "images.json"), tmp]))
            for name, argv in commands:
                kib, code, stderr = peak_kib(argv)
                status = "ok" if code == 0 else "failed: " + stderr.strip().splitlines()[0]
                print(f"{case:<15} {name:<12} part {size / 1e6:7.1f} MB  package "
                      f"{os.path.getsize(package) / 1e6:5.2f} MB  peak {kib * 1024 / 1e6:8.1f} MB  "
                      f"{kib * 1024 / size:5.2f}x  {status}", flush=True)


if __name__ == "__main__":
    main()
