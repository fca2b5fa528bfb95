"""Small packages whose one part inflates far: one element repeated.

Each shape is a package of a few hundred KB at most (deflate makes the
repetition small) whose one part -- styles, numbering, notes, relationships,
comments, a header, the body, or a picture -- holds one small element over
and over until it inflates to the size asked for. The reader's memory must
follow what is distinct in such a part, not how often it repeats: the memory
benchmark (repeat_memory.py) and the growth test (tests/memory) build them
with `write_package` and run the host on them with `command`.
"""

import os
import subprocess
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PACKAGE_RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="png" ContentType="image/png"/>'
    "</Types>")
PACKAGE_RELS = (
    f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PACKAGE_RELS_NS}">'
    f'<Relationship Id="rId1" Type="{REL}officeDocument" Target="word/document.xml"/>'
    "</Relationships>")

DOCUMENT_HEAD = (f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{W}" xmlns:m="{M}" '
                 f'xmlns:r="{R}"><w:body>')
DOCUMENT_TAIL = "<w:sectPr/></w:body></w:document>"
CELL_HEAD = '<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="9000"/></w:tblGrid><w:tr><w:tc>'
CELL_TAIL = "</w:tc></w:tr></w:tbl>"
# One table cell of many one-word paragraphs.
CELL_PARAGRAPHS = (DOCUMENT_HEAD + CELL_HEAD, "<w:p><w:r><w:t>x</w:t></w:r></w:p>",
                   CELL_TAIL + DOCUMENT_TAIL)
# One paragraph of bold and plain runs in turn in a table cell.
CELL_FORMATTED_PARAGRAPH = (
    DOCUMENT_HEAD + CELL_HEAD + "<w:p>", '<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">bold '
    '</w:t></w:r><w:r><w:t xml:space="preserve">plain </w:t></w:r>',
    "</w:p>" + CELL_TAIL + DOCUMENT_TAIL)

SMALL_BODY = "<w:p><w:r><w:t>A small body.</w:t></w:r></w:p>"
NOTED_BODY = ('<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/>'
              '</w:rPr><w:footnoteReference w:id="1"/></w:r><w:r><w:rPr><w:vertAlign '
              'w:val="superscript"/></w:rPr><w:endnoteReference w:id="1"/></w:r></w:p>')
PICTURE_BODY = (
    '<w:p><w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/'
    'drawingml/2006/wordprocessingDrawing"><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" '
    'name="Picture 1"/><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
    '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr '
    'id="0" name="big.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdPicture"/>'
    '</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'
    "</w:p>")
# The signature and header of a one-pixel PNG; the rest of the picture is
# zeros, which only its size makes large.
PNG_HEAD = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                         "1f15c489")


def _part(root, body, namespaces=f'xmlns:w="{W}"'):
    return (f'<?xml version="1.0" encoding="UTF-8"?><w:{root} {namespaces}>', body,
            f"</w:{root}>")


# Each shape: the large part's path, its head, the one unit repeated, its
# tail; the body when the large part is not the body; the relationships of
# the main document (type, target, id); the command that reads it.
SHAPES = {
    "styles": dict(
        part="word/styles.xml",
        xml=_part("styles", '<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/>'
                  '<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:spacing '
                  'w:before="120" w:after="60"/><w:ind w:left="720"/><w:jc w:val="both"/></w:pPr>'
                  '<w:rPr><w:b/><w:i/><w:color w:val="1F3864"/><w:sz w:val="28"/></w:rPr>'
                  "</w:style>"),
        body=SMALL_BODY, rels=[("styles", "styles.xml")], command="read-format"),
    "footnotes": dict(
        part="word/footnotes.xml",
        xml=_part("footnotes", '<w:footnote w:id="1"><w:p><w:r><w:rPr><w:vertAlign '
                  'w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space='
                  '"preserve"> A note of a few words.</w:t></w:r></w:p></w:footnote>'),
        body=NOTED_BODY, rels=[("footnotes", "footnotes.xml")], command="read-format"),
    "footnotes-images": dict(
        part="word/footnotes.xml",
        xml=_part("footnotes", '<w:footnote w:id="1"><w:p><w:r><w:rPr><w:vertAlign '
                  'w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space='
                  '"preserve"> A note of a few words.</w:t></w:r></w:p></w:footnote>'),
        body=NOTED_BODY, rels=[("footnotes", "footnotes.xml")], command="read-images"),
    "endnotes": dict(
        part="word/endnotes.xml",
        xml=_part("endnotes", '<w:endnote w:id="1"><w:p><w:r><w:rPr><w:vertAlign '
                  'w:val="superscript"/></w:rPr><w:endnoteRef/></w:r><w:r><w:t xml:space='
                  '"preserve"> An endnote of a few words.</w:t></w:r></w:p></w:endnote>'),
        body=NOTED_BODY, rels=[("endnotes", "endnotes.xml")], command="read-format"),
    "numbering": dict(
        part="word/numbering.xml",
        xml=_part("numbering", '<w:abstractNum w:abstractNumId="0">' + "".join(
            f'<w:lvl w:ilvl="{level}"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText '
            f'w:val="%{level + 1}."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="{720 * level}" '
            'w:hanging="360"/></w:pPr></w:lvl>' for level in range(3)) + '</w:abstractNum><w:num '
                  'w:numId="1"><w:abstractNumId w:val="0"/></w:num>'),
        body=SMALL_BODY, rels=[("numbering", "numbering.xml")], command="read-format"),
    "relationships": dict(
        part="word/_rels/document.xml.rels",
        xml=(f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PACKAGE_RELS_NS}">',
             f'<Relationship Id="rIdLink" Type="{REL}hyperlink" Target="https://example.com/page"'
             ' TargetMode="External"/>', "</Relationships>"),
        body=SMALL_BODY, rels=[], command="read-format"),
    "comments": dict(
        part="word/comments.xml",
        xml=_part("comments", '<w:comment w:id="0" w:author="A"><w:p><w:r><w:t>A remark.</w:t>'
                  "</w:r></w:p></w:comment>"),
        body=SMALL_BODY, rels=[("comments", "comments.xml")], command="read-format"),
    "header": dict(
        part="word/header1.xml",
        xml=_part("hdr", "<w:p><w:r><w:t>A header line.</w:t></w:r></w:p>"),
        body=SMALL_BODY, rels=[("header", "header1.xml")], command="read-format"),
    "cell-paragraphs": dict(
        part="word/document.xml", xml=CELL_PARAGRAPHS, body=None, rels=[], command="read-format"),
    # The same cell read to JSON, whose text of the cell is handed on in
    # pieces as it is written.
    "cell-paragraphs-json": dict(
        part="word/document.xml", xml=CELL_PARAGRAPHS, body=None, rels=[], command="read"),
    "cell-long-paragraph": dict(
        part="word/document.xml",
        xml=(DOCUMENT_HEAD + CELL_HEAD + "<w:p>", '<w:r><w:t xml:space="preserve">a few words '
             "</w:t></w:r>", "</w:p>" + CELL_TAIL + DOCUMENT_TAIL),
        body=None, rels=[], command="read-format"),
    "cell-formatted-paragraph": dict(
        part="word/document.xml", xml=CELL_FORMATTED_PARAGRAPH, body=None, rels=[],
        command="read-format"),
    # A long paragraph read to JSON: its words are kept joined until the
    # text gives them apart, whether they come in one run of prose, in many
    # runs, or in a table cell.
    "long-prose-json": dict(
        part="word/document.xml",
        xml=(DOCUMENT_HEAD + '<w:p><w:r><w:t xml:space="preserve">', "a few words of prose ",
             "</w:t></w:r></w:p>" + DOCUMENT_TAIL),
        body=None, rels=[], command="read"),
    "long-runs-json": dict(
        part="word/document.xml",
        xml=(DOCUMENT_HEAD + "<w:p>", '<w:r><w:t xml:space="preserve">a few words </w:t></w:r>',
             "</w:p>" + DOCUMENT_TAIL),
        body=None, rels=[], command="read"),
    "cell-prose-json": dict(
        part="word/document.xml",
        xml=(DOCUMENT_HEAD + CELL_HEAD + '<w:p><w:r><w:t xml:space="preserve">',
             "a few words of prose ", "</w:t></w:r></w:p>" + CELL_TAIL + DOCUMENT_TAIL),
        body=None, rels=[], command="read"),
    "cell-formatted-paragraph-json": dict(
        part="word/document.xml", xml=CELL_FORMATTED_PARAGRAPH, body=None, rels=[],
        command="read"),
    "plain-json": dict(
        part="word/document.xml",
        xml=(DOCUMENT_HEAD, "<w:p><w:r><w:t>A paragraph of plain words, as a long document "
             "holds them.</w:t></w:r></w:p>", DOCUMENT_TAIL),
        body=None, rels=[], command="read"),
    "picture": dict(
        part="word/media/big.png", xml=None, body=PICTURE_BODY,
        rels=[("image", "media/big.png", "rIdPicture")], command="read-images"),
}


def _document_rels(rels):
    listed = "".join(
        f'<Relationship Id="{rel[2] if len(rel) > 2 else f"rId{i + 1}"}" Type="{REL}{rel[0]}" '
        f'Target="{rel[1]}"/>' for i, rel in enumerate(rels))
    return (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PACKAGE_RELS_NS}">'
            f"{listed}</Relationships>")


def _write_repeated(out, head, unit, tail, size):
    """Writes head, the unit repeated, tail: at least `size` bytes in all."""
    out.write(head)
    batch = unit * max(1, (1 << 20) // len(unit))
    written = len(head) + len(tail)
    while written + len(batch) <= size:
        out.write(batch)
        written += len(batch)
    while written < size:
        out.write(unit)
        written += len(unit)
    out.write(tail)
    return written


def write_package(path, shape, size):
    """Writes the package of the shape whose large part inflates to about
    `size` bytes; returns the part's exact size."""
    layout = SHAPES[shape]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        package.writestr("[Content_Types].xml", CONTENT_TYPES)
        package.writestr("_rels/.rels", PACKAGE_RELS)
        if layout["part"] != "word/_rels/document.xml.rels":
            package.writestr("word/_rels/document.xml.rels", _document_rels(layout["rels"]))
        if layout["body"] is not None:
            package.writestr("word/document.xml", DOCUMENT_HEAD + layout["body"] + DOCUMENT_TAIL)
        with package.open(layout["part"], "w", force_zip64=True) as out:
            if layout["xml"] is None:
                return _write_repeated(out, PNG_HEAD, b"\0" * 4096, b"", size)
            head, unit, tail = (text.encode() for text in layout["xml"])
            return _write_repeated(out, head, unit, tail, size)


def command(host, shape, package, scratch):
    """The host's command line that reads the package as the shape asks."""
    name = SHAPES[shape]["command"]
    outputs = {"read": ["out.json", "media"], "read-format": ["out.md", "media"],
               "read-images": ["images.txt", "."]}[name]
    return [host, name, package] + [os.path.join(scratch, o) for o in outputs]


def run_measured(argv):
    """Runs the command; its peak resident memory in bytes (the kernel's
    account of the child alone), its processor seconds, its exit code and
    its standard error."""
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime, child.returncode, stderr
