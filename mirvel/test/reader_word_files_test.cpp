// Packages as word processors write them, crafted small, through
// "read-format": each reads into the Markdown a reader of the document
// expects, and its Strict twin (the same parts under the namespaces and
// relationship types of the strict conformance) reads into the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <variant>

#include "ast_show.hpp"
#include "mirvel/commands.hpp"
#include "mirvel/md5.hpp"
#include "mirvel/pipeline.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "reader_support.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"

namespace reader_word_files {

namespace fs = std::filesystem;
namespace rs = reader_support;
using mirvel::test::TempDir;

// What one run of the command left behind. Markdown stays empty when the run fails, failure stays
// empty when it succeeds, and warnings holds what was written to standard error in both cases.
struct Result {
  std::string markdown;
  std::string failure;
  std::string warnings;
};

// Zips the entries into a file, runs the real command line on it and reads the output file back,
// so a case covers argument handling and file writing as well as the conversion. A
// velmora::Failure becomes text in the result, and any other exception passes through to the test.
Result read_format(const std::vector<rs::Entry>& entries) {
  const TempDir dir;
  {
    // The inner scope closes the stream before the command opens the file; without it, bytes could
    // still sit in the stream's buffer and the package would look cut off. Binary mode keeps
    // newline bytes inside the archive from being translated on platforms that do so.
    std::ofstream out(dir.path() / "in.docx", std::ios::binary);
    out << rs::zip(entries);
  }
  Result result;
  // GoogleTest allows one capture of standard error at a time, so this call must be matched by
  // GetCapturedStderr before the next read_format starts.
  testing::internal::CaptureStderr();
  try {
    // The value after "--media" also starts the picture links in the Markdown, which is why
    // media_name begins its names with "media/".
    mirvel::commands::run({"mirvel", "read-format", (dir.path() / "in.docx").string(),
                           (dir.path() / "out.md").string(), dir.path().string(), "--media",
                           "media"});
    // Reached only when the command returns, so a failed run leaves the Markdown empty instead of
    // raising a second error over a file that may not exist.
    result.markdown = mirvel::test::read_file(dir.path() / "out.md");
  } catch (const velmora::Failure& failure) {
    result.failure = failure.what();
  }
  // Placed after the try block so that the capture ends on success and on failure alike, and
  // warnings printed before a failure are kept too.
  result.warnings = testing::internal::GetCapturedStderr();
  return result;
}

// The same package under the strict conformance's names.
std::vector<rs::Entry> strict_twin(std::vector<rs::Entry> entries) {
  // Each pair maps a transitional name to its strict one. The first also serves relationship
  // types, which extend it: ".../2006/relationships/image" becomes
  // ".../officeDocument/relationships/image", as the tail is left in place. No name in the left
  // column is the beginning of another, so the order of the pairs does not matter. Namespaces that
  // are not listed, such as those of Microsoft's own extensions, stay as they are.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
       "http://purl.oclc.org/ooxml/wordprocessingml/main"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/math",
       "http://purl.oclc.org/ooxml/officeDocument/math"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main",
       "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
       "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
      {"http://schemas.openxmlformats.org/drawingml/2006/picture",
       "http://purl.oclc.org/ooxml/drawingml/picture"},
  };
  // The entries came in by value, so the caller's package keeps its transitional names and can
  // still be used after its twin is made.
  for (rs::Entry& entry : entries) {
    for (const auto& [transitional, strict] : names) {
      // The search goes on behind the text just put in, not behind the old length, since the two
      // names differ in length. Starting from the old length could skip a name that follows
      // closely, or begin in the middle of one.
      for (std::size_t at = entry.data.find(transitional); at != std::string::npos;
           at = entry.data.find(transitional, at + strict.size())) {
        entry.data.replace(at, transitional.size(), strict);
      }
    }
    // The entry is built again from its name and the changed text, so whatever the archive records
    // about the data is made from the new bytes and not carried over from the old ones.
    entry = rs::stored(entry.name, entry.data);
  }
  return entries;
}

// A PNG signature followed by filler, not a picture that can be decoded. The tests need the bytes
// only to be copied unchanged and named by their digest. The literal holds no zero byte, so the
// string keeps all of it.
const std::string PNG = "\x89PNG\r\n\x1a\n-bytes";

// The name expected for a written picture: the MD5 of its bytes, then the extension. Equal bytes
// under equal extensions therefore share one name. The extension follows the name of the part and
// not its content: the embedded object's case stores the PNG bytes as image1.emf and expects a
// name ending in ".emf".
std::string media_name(std::string_view bytes, std::string_view extension) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return "media/" + mirvel::md5::hex_digest(data) + "." + std::string(extension);
}

// A run with one text element. The space attribute keeps blanks at either end, which the cases
// rely on to separate words between runs, as in run(" after"). The text goes in without escaping,
// so it must not hold markup characters such as an ampersand or a less-than sign.
std::string run(std::string_view text) {
  return "<w:r><w:t xml:space='preserve'>" + std::string(text) + "</w:t></w:r>";
}
// Wraps ready-made XML, not plain text: callers pass runs, fields or drawings, and an empty string
// gives a paragraph without content.
std::string para(std::string_view content) {
  return "<w:p>" + std::string(content) + "</w:p>";
}
// The style is named by its id, not by its display name: the style shown as "Heading_b" is asked
// for as "Headingb".
std::string styled_para(std::string_view style, std::string_view content) {
  return "<w:p><w:pPr><w:pStyle w:val='" + std::string(style) + "'/></w:pPr>" +
         std::string(content) + "</w:p>";
}
// The level counts from zero, and num_id names a w:num element of the numbering part. With
// NUMBERING, numbered_para(1, 0, ...) gives a decimal item and numbered_para(1, 1, ...) a bullet
// below it.
std::string numbered_para(int num_id, int level, std::string_view text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(level) + "'/><w:numId w:val='" +
         std::to_string(num_id) + "'/></w:numPr></w:pPr>" + run(text) + "</w:p>";
}
// An inline picture whose description, "alt", comes back as the image text in the expected
// Markdown. The id is looked up in the relationships of the part that holds the drawing, so the
// same id can mean another target in the document than in the footnotes.
std::string drawing(std::string_view rid) {
  return "<w:r><w:drawing><wp:inline><wp:docPr id='1' name='p' descr='alt'/><a:graphic>"
         "<a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id='1' name='p'/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed='" +
         std::string(rid) +
         "'/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
         "</wp:inline></w:drawing></w:r>";
}
// Writes a field as the run sequence begin, code, separate, result, end. The instruction is plain
// text but the result is finished XML, so another field can be passed as part of it; the cases
// nest a PAGE field inside a link this way.
std::string complex_field(std::string_view instruction, std::string_view result) {
  return "<w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:instrText xml:space='preserve'>" +
         std::string(instruction) +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType='separate'/></w:r>" +
         std::string(result) + "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
}

// Styles picked for how they lead to one another. Deeper reaches Heading2 in two steps, through
// Headingb, and must come out as a level 2 heading. LoopA and LoopB are based on each other and
// Self on itself, so following the base styles has to stop by itself, and their paragraphs read as
// plain ones. Chapter is a heading by its display name, "heading 1", and also carries list
// numbering. The other styles set bold, italic or superscript, for runs to take over or switch
// off.
const std::string STYLES = rs::part(
    "styles",
    "<w:style w:type='paragraph' w:styleId='Heading2'><w:name w:val='heading 2'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='Headingb'><w:name w:val='Heading_b'/>"
    "<w:basedOn w:val='Heading2'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='Deeper'><w:name w:val='Deeper'/>"
    "<w:basedOn w:val='Headingb'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='LoopA'><w:name w:val='Loop A'/>"
    "<w:basedOn w:val='LoopB'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='LoopB'><w:name w:val='Loop B'/>"
    "<w:basedOn w:val='LoopA'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='Self'><w:name w:val='Self'/>"
    "<w:basedOn w:val='Self'/></w:style>"
    "<w:style w:type='character' w:styleId='Raised'><w:name w:val='Raised'/>"
    "<w:rPr><w:vertAlign w:val='superscript'/></w:rPr></w:style>"
    "<w:style w:type='paragraph' w:styleId='BoldBody'><w:name w:val='Bold Body'/>"
    "<w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type='paragraph' w:styleId='ItalicBody'><w:name w:val='Italic Body'/>"
    "<w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type='character' w:styleId='StrongChar'><w:name w:val='Strong Char'/>"
    "<w:rPr><w:b/><w:i/></w:rPr></w:style>"
    "<w:style w:type='paragraph' w:styleId='Chapter'><w:name w:val='heading 1'/><w:pPr>"
    "<w:numPr><w:ilvl w:val='0'/><w:numId w:val='1'/></w:numPr></w:pPr></w:style>");

// One list with two levels: decimal numbers at level 0 and a bullet at level 1. Paragraphs refer
// to numId 1, which leads to the abstract list 0; the two ids are separate, so one cannot stand
// for the other.
const std::string NUMBERING =
    rs::part("numbering",
             "<w:abstractNum w:abstractNumId='0'><w:lvl w:ilvl='0'><w:start w:val='1'/>"
             "<w:numFmt w:val='decimal'/><w:lvlText w:val='%1.'/></w:lvl><w:lvl w:ilvl='1'>"
             "<w:numFmt w:val='bullet'/><w:lvlText w:val='-'/></w:lvl></w:abstractNum>"
             "<w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>");

// A list whose level 6 numbers captions, indented as Word indents it, and
// a caption style numbered at that level.
const std::string DEEP_NUMBERING = rs::part(
    "numbering", "<w:abstractNum w:abstractNumId='0'>" + [] {
      std::string levels;
      // Seven levels, 0 to 6, because the Caption style below is numbered at level 6; with fewer,
      // that style would point at a level the list does not define.
      for (int i = 0; i < 7; ++i) {
        // The level attribute counts from zero while the placeholder in the level text counts from
        // one. For i = 6 this writes level 6 with the text "%7." and a left indent of 720 * 7 =
        // 5040, and for i = 0 the text "%1." and an indent of 720.
        levels += "<w:lvl w:ilvl='" + std::to_string(i) +
                  "'><w:start w:val='1'/><w:numFmt w:val='decimal'/><w:lvlText w:val='%" +
                  std::to_string(i + 1) + ".'/><w:pPr><w:ind w:left='" +
                  std::to_string(720 * (i + 1)) + "' w:hanging='360'/></w:pPr></w:lvl>";
      }
      return levels;
    }() + "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>");
// The numbering sits in the style alone, so the caption paragraphs carry no numbering properties
// of their own and the reader has to take both list and level from the style.
const std::string CAPTION_STYLES =
    rs::part("styles",
             "<w:style w:type='paragraph' w:styleId='Caption'><w:name w:val='caption'/><w:pPr>"
             "<w:numPr><w:ilvl w:val='6'/><w:numId w:val='1'/></w:numPr></w:pPr></w:style>");

// One package and what it must read as. The body is the inside of the document body, rels are the
// main document's relationships, and extra holds further parts such as styles or pictures. Both
// expected texts are compared exactly, so empty warnings mean that nothing may be written to
// standard error.
struct Case {
  std::string name;
  std::string body;
  // Some targets close their own quote and go on with TargetMode="External, leaving the last quote
  // to the one that ends the attribute. This is how a case marks a relationship as pointing
  // outside the package; it works only while the target is written unescaped between double
  // quotes.
  std::vector<rs::Rel> rels;
  std::vector<rs::Entry> extra;
  std::string markdown;
  std::string warnings;
};

// A drawing holding a group of two pictures, as Word groups them.
std::string picture_group(std::string_view first, std::string_view second) {
  // Gives each picture its own name but no description. Both images still read as "![alt]", so the
  // text comes from the drawing that holds the group.
  const auto picture = [](std::string_view name, std::string_view rid) {
    return "<pic:pic><pic:nvPicPr><pic:cNvPr id='2' name='" + std::string(name) +
           "'/></pic:nvPicPr><pic:blipFill><a:blip r:embed='" + std::string(rid) +
           "'/></pic:blipFill></pic:pic>";
  };
  // The first picture lies directly in the group and the second in a group inside it. A reader
  // that looked only at direct children would lose the second, and one that stopped at the first
  // picture found would lose it too.
  return "<w:r><w:drawing><wp:anchor><wp:docPr id='1' name='Group' descr='alt'/><a:graphic>"
         "<a:graphicData><wpg:wgp "
         "xmlns:wpg='http://schemas.microsoft.com/office/word/2010/wordprocessingGroup'>"
         "<wpg:cNvGrpSpPr/><wpg:grpSpPr/>" +
         picture("one", first) + "<wpg:grpSp>" + picture("two", second) +
         "</wpg:grpSp></wpg:wgp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

// Other bytes than PNG, so the two pictures of the group get different digests. Pictures swapped
// or written twice then show in the expected links and not just in their extensions.
const std::string GIF = "GIF89a-bytes";

// The cases are built in a function because expected links need computed digests. Several pin down
// when formatting counts. A run marked right-to-left or complex-script takes its bold from bCs and
// ignores b, so b with bCs set to 0 reads as plain; without such a mark bCs has no effect. A
// bottom border gives a rule only if it is drawn: "single" with size 6 and "double" without a size
// do, while "nil", "none", size 0 and a top border do not.
std::vector<Case> cases() {
  // Computed from the same bytes that the footnote case stores as media/n.png, so the link proves
  // that the content was carried over, not merely that some picture was found.
  const std::string picture = media_name(PNG, "png");
  // This part uses rId1 for its picture, while in the main document rId1 is the footnotes part
  // itself. The picture is found only if the id is looked up in word/_rels/footnotes.xml.rels, the
  // relationships of the part being read.
  const std::string footnotes =
      rs::part("footnotes", "<w:footnote w:id='1'><w:p><w:r><w:footnoteRef/></w:r>" + run(" See ") +
                                drawing("rId1") + "</w:p></w:footnote>");
  // Symbol characters read alike with and without the F000 offset: F061 gives alpha and 0062 gives
  // beta. A code without a known character, such as F07F, stays as it is, and an invalid or absent
  // code gives nothing. In table cells, list numbers are written as text and run on through an
  // inner table, giving "1. one", "2. two", "3. three". A caption numbered at level 6 reads as the
  // top-level item "1.  One", since no higher level is shown above it.
  return {
      {"linked picture",
       para(drawing("rId1")),
       {{"rId1", "image", "file:///C:/pictures/chart%201.png\" TargetMode=\"External"}},
       {},
       "![alt](file:///C:/pictures/chart%201.png)\n",
       ""},
      {"linked picture by a relative path",
       para(drawing("rId1")),
       {{"rId1", "image", "pictures/a.png\" TargetMode=\"External"}},
       {},
       "![alt](pictures/a.png)\n",
       ""},
      {"missing picture part",
       para(run("before") + drawing("rId1") + run(" after")),
       {{"rId1", "image", "media/image1.png"}},
       {},
       "before after\n",
       "Warning: The picture part word/media/image1.png is missing from the package; the "
       "picture is left out\n"},
      {"hyphens",
       para(run("non") + "<w:r><w:noBreakHyphen/><w:t>breaking soft</w:t>"
                         "<w:softHyphen/><w:t>ware</w:t></w:r>"),
       {},
       {},
       "non\u2011breaking soft\u00ADware\n",
       ""},
      {"moved text appears once",
       para(run("a ") + "<w:moveFrom w:id='1' w:author='x'>" + run("moved ") + "</w:moveFrom>" +
            run("b ") + "<w:moveTo w:id='2' w:author='x'>" + run("moved") + "</w:moveTo>"),
       {},
       {},
       "a b moved\n",
       ""},
      {"superscript and subscript",
       para(run("m") + "<w:r><w:rPr><w:vertAlign w:val='superscript'/></w:rPr><w:t>2</w:t></w:r>" +
            run(" H") + "<w:r><w:rPr><w:vertAlign w:val='subscript'/></w:rPr><w:t>2</w:t></w:r>" +
            run("O x") + "<w:r><w:rPr><w:rStyle w:val='Raised'/></w:rPr><w:t>n</w:t></w:r>"),
       {{"rId1", "styles", "styles.xml"}},
       {rs::stored("word/styles.xml", STYLES)},
       "m<sup>2</sup> H<sub>2</sub>O x<sup>n</sup>\n",
       ""},
      {"headings through base styles, loops guarded",
       styled_para("Headingb", run("Custom")) + styled_para("Deeper", run("Deeper")) +
           styled_para("LoopA", run("Loop")) + styled_para("Self", run("Self")),
       {{"rId1", "styles", "styles.xml"}},
       {rs::stored("word/styles.xml", STYLES)},
       "## Custom\n\n## Deeper\n\nLoop\n\nSelf\n",
       ""},
      {"simple HYPERLINK fields",
       para("<w:fldSimple w:instr=' HYPERLINK \"https://example.org/a\" '>" + run("site") +
            "</w:fldSimple>" + run(" and ") + "<w:fldSimple w:instr='HYPERLINK \\l \"top\"'>" +
            run("up") + "</w:fldSimple>" + "<w:fldSimple w:instr='PAGE'>" + run("3") +
            "</w:fldSimple>"),
       {},
       {},
       "[site](https://example.org/a) and [up](#top)3\n",
       ""},
      {"complex HYPERLINK fields, nested page field, no code as text",
       para(run("See ") +
            complex_field(" HYPERLINK \"https://example.org/b\" \\o \"tip\" ",
                          run("the") + complex_field("PAGE", run(" page"))) +
            run(" or ") + complex_field("HYPERLINK https://example.org/c \\l \"part\"", run("c")) +
            run(".") + complex_field("DATE \\@ \"d\"", run(" today"))),
       {},
       {},
       "See [the page](https://example.org/b) or [c](https://example.org/c#part). today\n",
       ""},
      {"embedded object shows its preview",
       para("<w:r><w:object><v:shape id='o'><v:imagedata r:id='rId1' o:title='Chart'/>"
            "</v:shape><o:OLEObject Type='Embed' r:id='rId2'/></w:object></w:r>"),
       {{"rId1", "image", "media/image1.emf"}, {"rId2", "oleObject", "embeddings/o.bin"}},
       {rs::stored("word/media/image1.emf", PNG)},
       "![](" + media_name(PNG, "emf") + ")\n",
       ""},
      {"picture inside a footnote",
       para(run("Text") + "<w:r><w:footnoteReference w:id='1'/></w:r>"),
       {{"rId1", "footnotes", "footnotes.xml"}},
       {rs::stored("word/footnotes.xml", footnotes),
        rs::stored("word/_rels/footnotes.xml.rels",
                   rs::rels_xml({{"rId1", "image", "media/n.png"}})),
        rs::stored("word/media/n.png", PNG)},
       "Text[^1]\n\n[^1]: See ![alt](" + picture + ")\n",
       ""},
      {"lists in table cells keep their numbers",
       "<w:tbl><w:tr><w:tc>" + para(run("head")) + "</w:tc></w:tr><w:tr><w:tc>" +
           numbered_para(1, 0, "one") + numbered_para(1, 1, "sub") + numbered_para(1, 0, "two") +
           "</w:tc></w:tr></w:tbl>",
       {{"rId1", "numbering", "numbering.xml"}},
       {rs::stored("word/numbering.xml", NUMBERING)},
       "| head                      |\n|---------------------------|\n"
       "| 1. one<br>- sub<br>2. two |\n",
       ""},
      {"a list in a cell numbered in reading order around a table inside the cell",
       "<w:tbl><w:tr><w:tc>" + numbered_para(1, 0, "one") + "<w:tbl><w:tr><w:tc>" +
           numbered_para(1, 0, "two") + "</w:tc></w:tr></w:tbl>" + numbered_para(1, 0, "three") +
           "</w:tc></w:tr></w:tbl>",
       {{"rId1", "numbering", "numbering.xml"}},
       {rs::stored("word/numbering.xml", NUMBERING)},
       "| 1. one<br>2. two<br>3. three |\n|------------------------------|\n",
       ""},
      {"table inside a table cell",
       "<w:tbl><w:tr><w:tc>" + para(run("outer")) + "</w:tc><w:tc>" + para(run("x")) +
           "</w:tc></w:tr><w:tr><w:tc>" + para(run("in")) +
           "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w='10' w:type='dxa'/></w:tcPr>" + para(run("a")) +
           "</w:tc><w:tc>" + para(run("b")) + "</w:tc></w:tr></w:tbl>" + para("") +
           "</w:tc><w:tc>" + para(run("y")) + "</w:tc></w:tr></w:tbl>" + para(run("after")),
       {},
       {},
       "| outer        | x |\n|--------------|---|\n| in<br>a \\| b | y |\n\nafter\n",
       ""},
      {"a negative bookmark id",
       para("<w:bookmarkStart w:id='-1' w:name='_GoBack'/>" + run("text") +
            "<w:bookmarkEnd w:id='-1'/>"),
       {},
       {},
       "text\n",
       "Warning: The bookmark id -1 is negative or too large to keep; the id is left out\n"
       "Warning: The bookmark end id -1 is negative or too large to keep; the id is left out\n"},
      {"picture and hyperlink relationships missing",
       para(run("before") + drawing("rId7") + run(" see ") + "<w:hyperlink r:id='rId8'>" +
            run("site") + "</w:hyperlink>" + run(" and ") + "<w:hyperlink r:id='rId9'>" +
            run("here") + "</w:hyperlink>"),
       {{"rId9", "hyperlink", "https://example.org/"}},
       {},
       "before see site and [here](https://example.org/)\n",
       "Warning: The picture relationship rId7 is missing from the relationships of "
       "word/document.xml; the picture is left out\n"
       "Warning: The hyperlink relationship rId8 is missing from the relationships of "
       "word/document.xml; the link is left out\n"},
      {"measures with units and percentages, as the strict conformance writes them",
       "<w:tbl><w:tblPr><w:tblW w:w='100%' w:type='pct'/><w:tblInd w:w='0.1in' w:type='dxa'/>"
       "</w:tblPr><w:tblGrid><w:gridCol w:w='1.5in'/><w:gridCol w:w='3cm'/></w:tblGrid><w:tr>"
       "<w:tc><w:tcPr><w:tcW w:w='50%' w:type='pct'/></w:tcPr>" +
           para(run("a")) + "</w:tc><w:tc><w:tcPr><w:tcW w:w='85mm' w:type='dxa'/></w:tcPr>" +
           para(run("b")) + "</w:tc></w:tr></w:tbl>" +
           "<w:p><w:pPr><w:spacing w:before='6pt' w:after='0.5pc'/>"
           "<w:ind w:left='0.5in' w:hanging='12.5pt'/></w:pPr><w:r><w:rPr><w:sz w:val='11pt'/>"
           "</w:rPr><w:t>text</w:t></w:r></w:p>",
       {},
       {},
       "| a | b |\n|---|---|\n\ntext\n",
       ""},
      {"symbols read as the characters their fonts show",
       para(run("a") + "<w:r><w:sym w:font='Symbol' w:char='F061'/><w:t>b</w:t></w:r>" +
            "<w:r><w:sym w:font='symbol' w:char='0062'/><w:sym w:font='Symbol' w:char='F0B3'/>"
            "<w:sym w:font='Symbol' w:char='F0AE'/></w:r>" +
            run(" ") +
            "<w:r><w:sym w:font='Wingdings' w:char='F0E0'/><w:sym w:font='Arial' w:char='00E9'/>"
            "<w:sym w:font='Zapf Dingbats' w:char='F033'/><w:sym w:font='Wingdings' "
            "w:char='F001'/><w:sym w:font='Symbol' w:char='F07F'/><w:sym w:char='2603'/>"
            "<w:sym w:font='Symbol' w:char='zz'/><w:sym w:font='Symbol'/></w:r>"),
       {},
       {},
       "a\u03B1b\u03B2\u2265\u2192 \U0001F86A\u00E9\u2713\uF001\uF07F\u2603\n",
       ""},
      {"only a bottom border that is drawn is a rule",
       "<w:p><w:pPr><w:pBdr><w:bottom w:val='nil'/></w:pBdr></w:pPr>" + run("nil") + "</w:p>" +
           "<w:p><w:pPr><w:pBdr><w:bottom w:val='none' w:sz='4'/></w:pBdr></w:pPr>" + run("none") +
           "</w:p>" + "<w:p><w:pPr><w:pBdr><w:bottom w:val='single' w:sz='0'/></w:pBdr></w:pPr>" +
           run("thin") + "</w:p>" +
           "<w:p><w:pPr><w:pBdr><w:top w:val='single' w:sz='6'/></w:pBdr></w:pPr>" + run("top") +
           "</w:p>" + "<w:p><w:pPr><w:pBdr><w:bottom w:val='single' w:sz='6'/></w:pBdr></w:pPr>" +
           run("drawn") + "</w:p>" +
           "<w:p><w:pPr><w:pBdr><w:bottom w:val='double'/></w:pBdr></w:pPr>" + run("double") +
           "</w:p>",
       {},
       {},
       "nil\n\nnone\n\nthin\n\ntop\n\ndrawn\n\n***\n\ndouble\n\n***\n",
       ""},
      {"formatting switched off in a run is off",
       styled_para("BoldBody",
                   run("a ") + "<w:r><w:rPr><w:b w:val='0'/></w:rPr><w:t>b</w:t></w:r>" + run(" ") +
                       "<w:r><w:rPr><w:b w:val='off'/><w:i/></w:rPr><w:t>c</w:t></w:r>") +
           styled_para("ItalicBody",
                       run("d ") + "<w:r><w:rPr><w:i w:val='false'/></w:rPr><w:t>e</w:t></w:r>") +
           para("<w:r><w:rPr><w:rStyle w:val='StrongChar'/><w:b w:val='0'/></w:rPr><w:t>f</w:t>"
                "</w:r>" +
                run(" ") +
                "<w:r><w:rPr><w:strike w:val='off'/><w:webHidden w:val='0'/></w:rPr><w:t>g</w:t>"
                "</w:r>" +
                run(" ") + "<w:r><w:rPr><w:b w:val='on'/></w:rPr><w:t>h</w:t></w:r>"),
       {{"rId1", "styles", "styles.xml"}},
       {rs::stored("word/styles.xml", STYLES)},
       "a b *c*\n\nd e\n\n*f* g **h**\n",
       ""},
      {"right-to-left and complex-script runs show their complex-script bold and italic",
       para("<w:r><w:rPr><w:bCs/><w:rtl/></w:rPr><w:t>\u05D0</w:t></w:r>" + run(" ") +
            "<w:r><w:rPr><w:iCs/><w:cs/></w:rPr><w:t>\u05D1</w:t></w:r>" + run(" ") +
            "<w:r><w:rPr><w:b/><w:bCs w:val='0'/><w:rtl/></w:rPr><w:t>\u05D2</w:t></w:r>" +
            run(" ") + "<w:r><w:rPr><w:b/><w:bCs/><w:rtl/></w:rPr><w:t>\u05D3</w:t></w:r>" +
            run(" ") + "<w:r><w:rPr><w:bCs/><w:rtl w:val='0'/></w:rPr><w:t>e</w:t></w:r>" +
            run(" ") + "<w:r><w:rPr><w:bCs/><w:b/></w:rPr><w:t>f</w:t></w:r>"),
       {},
       {},
       "**\u05D0** *\u05D1* \u05D2 **\u05D3** e **f**\n",
       ""},
      {"numbered headings stay headings, the body after them outside any list",
       "<w:p><w:pPr><w:pStyle w:val='Heading2'/><w:numPr><w:ilvl w:val='0'/><w:numId "
       "w:val='1'/></w:numPr></w:pPr>" +
           run("Intro") + "</w:p>" + "<w:p><w:pPr><w:ind w:left='720'/></w:pPr>" + run("body") +
           "</w:p>" + styled_para("Chapter", run("Methods")) +
           "<w:p><w:pPr><w:ind w:left='720'/></w:pPr>" + run("more") + "</w:p>" +
           styled_para("Chapter", run("End")) + numbered_para(1, 0, "item"),
       {{"rId1", "styles", "styles.xml"}, {"rId2", "numbering", "numbering.xml"}},
       {rs::stored("word/styles.xml", STYLES), rs::stored("word/numbering.xml", NUMBERING)},
       "## Intro\n\nbody\n\n# Methods\n\nmore\n\n# End\n\n1.  item\n",
       ""},
      {"a paragraph numbered at a deep level gives a list as deep as the levels it shows",
       para(run("intro")) + styled_para("Caption", run("One")) +
           "<w:p><w:pPr><w:ind w:left='720'/></w:pPr>" + run("code") + "</w:p>" +
           styled_para("Caption", run("Two")) + styled_para("Caption", run("Three")) +
           numbered_para(1, 0, "top") + "<w:p><w:pPr><w:ind w:left='720'/></w:pPr>" +
           run("under top") + "</w:p>" + numbered_para(1, 2, "deep") +
           "<w:p><w:pPr><w:ind w:left='720'/></w:pPr>" + run("under top again") + "</w:p>",
       {{"rId1", "styles", "styles.xml"}, {"rId2", "numbering", "numbering.xml"}},
       {rs::stored("word/styles.xml", CAPTION_STYLES),
        rs::stored("word/numbering.xml", DEEP_NUMBERING)},
       // The captions' list and the numbered list stay two lists.
       "intro\n\n1.  One\n\ncode\n\n1.  Two\n\n2.  Three\n\n1)  top\n\n    under top\n\n"
       "    1.  deep\n\n    under top again\n",
       ""},
      {"a group of pictures keeps every picture, in order",
       para(run("before ") + picture_group("rId1", "rId2") + run(" after")),
       {{"rId1", "image", "media/image1.png"}, {"rId2", "image", "media/image2.gif"}},
       {rs::stored("word/media/image1.png", PNG), rs::stored("word/media/image2.gif", GIF)},
       "before ![alt](" + media_name(PNG, "png") + ")![alt](" + media_name(GIF, "gif") +
           ") after\n",
       ""},
      {"a table inside a footnote stays a table",
       para(run("Text") + "<w:r><w:footnoteReference w:id='1'/></w:r>"),
       {{"rId1", "footnotes", "footnotes.xml"}},
       {rs::stored("word/footnotes.xml",
                   rs::part("footnotes",
                            "<w:footnote w:id='1'><w:p><w:r><w:footnoteRef/></w:r>" + run(" See:") +
                                "</w:p><w:tbl><w:tr><w:tc>" + para(run("a")) + "</w:tc><w:tc>" +
                                para(run("b")) + "</w:tc></w:tr><w:tr><w:tc>" + para(run("1")) +
                                "</w:tc><w:tc>" + para(run("2")) + "</w:tc></w:tr></w:tbl>" +
                                para(run("After.")) + "</w:footnote>"))},
       "Text[^1]\n\n[^1]: See:\n\n    | a | b |\n    |---|---|\n    | 1 | 2 |\n\n    After.\n",
       ""},
      {"text boxes of a cover page inside content controls",
       "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val='Cover Pages'/></w:docPartObj>"
       "</w:sdtPr><w:sdtContent><w:p><w:r><mc:AlternateContent><mc:Choice Requires='wps'>"
       "<w:drawing><wp:anchor><wp:docPr id='1' name='Text Box 1'/><a:graphic><a:graphicData>"
       "<wps:wsp xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape'>"
       "<wps:txbx><w:txbxContent><w:sdt><w:sdtPr><w:alias w:val='Title'/></w:sdtPr>"
       "<w:sdtContent>" +
           para(run("The title")) +
           "</w:sdtContent></w:sdt><w:sdt><w:sdtPr><w:alias w:val='Author'/></w:sdtPr>"
           "<w:sdtContent><w:p><w:r><w:t>The author</w:t></w:r></w:p></w:sdtContent></w:sdt>"
           "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
           "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
           para(run("The title")) +
           "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>"
           "</w:r></w:p></w:sdtContent></w:sdt>" +
           para("<w:sdt><w:sdtPr><w:alias w:val='Abstract'/></w:sdtPr><w:sdtContent><w:r>"
                "<w:drawing><wp:inline><wp:docPr id='2' name='Text Box 2'/><a:graphic>"
                "<a:graphicData><wps:wsp "
                "xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape'>"
                "<wps:txbx><w:txbxContent>" +
                para(run("The abstract")) +
                "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:inline>"
                "</w:drawing></w:r></w:sdtContent></w:sdt>" +
                run("Body")),
       {},
       {},
       "The title\n\nThe author\n\nBody\n\nThe abstract\n",
       ""},
      {"an entry named twice reads as the first the directory lists",
       para(run("The document")),
       {},
       {rs::shown_as("word/other.xml", "word/document.xml",
                     "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/"
                     "2006/main'><w:body><w:p><w:r><w:t>Another</w:t></w:r></w:p></w:body>"
                     "</w:document>")},
       "The document\n",
       "Warning: The package names the entry word/document.xml more than once; the first of "
       "them is read\n"},
      {"fractional measures",
       "<w:p><w:pPr><w:ind w:left='13.999999999999986' w:hanging='13.999999999999986'/>"
       "<w:spacing w:before='6.5'/></w:pPr><w:r><w:rPr><w:sz w:val='21.5'/></w:rPr>"
       "<w:t>text</w:t></w:r></w:p>",
       {},
       {},
       "text\n",
       ""},
  };
}

// Each case is read twice, as given and as its strict twin, against one expected Markdown text.
// The checks do not stop the test, so one failing case does not hide those after it.
TEST(ReaderWordFiles, ReadAsAWordProcessorShowsThem) {
  for (const Case& c : cases()) {
    // All cases fail on the same lines of code, so the case name in the trace is what tells them
    // apart.
    SCOPED_TRACE(c.name);
    auto entries = rs::minimal_entries(c.body, c.rels);
    // The extra parts go behind the minimal ones. The case with an entry named twice depends on
    // it: the real document must come first in the archive's directory, because the first entry of
    // a name is the one read.
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    const Result read = read_format(entries);
    // Checked before the Markdown so that a failed read shows its reason first; the Markdown would
    // then just be empty.
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.markdown, c.markdown);
    EXPECT_EQ(read.warnings, c.warnings);
    // The Strict twin reads the same.
    const Result strict = read_format(strict_twin(entries));
    EXPECT_EQ(strict.failure, "");
    EXPECT_EQ(strict.markdown, c.markdown);
  }
}

// A Strict package writes a shape's text box in the word-processing drawing
// namespace, its content in Word 2006's own (wne): it reads as the
// transitional text box does, its paragraphs inside a content control too.
TEST(ReaderWordFiles, StrictTextBoxesReadAsTransitionalOnes) {
  // The shape argument is only an opening tag, and the content must bring the matching closing tag
  // with it. Text before and after the drawing in the same paragraph shows whether the box splits
  // the sentence around it.
  const auto text_box = [](std::string_view shape, std::string_view content) {
    return "<w:p>" + run("Before") +
           "<w:r><w:drawing><wp:anchor><wp:docPr id='1' name='Text Box 1'/><a:graphic>"
           "<a:graphicData>" +
           std::string(shape) + std::string(content) +
           "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>" + run(" after") + "</w:p>";
  };
  // Shared by both forms, so that the two packages differ in the elements around the text and not
  // in the text itself.
  const std::string paragraphs =
      "<w:sdt><w:sdtPr><w:alias w:val='Title'/></w:sdtPr><w:sdtContent>" +
      para(run("The five words of the box")) + "</w:sdtContent></w:sdt>";
  const std::string transitional = text_box(
      "<wps:wsp xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape'>",
      "<wps:txbx><w:txbxContent>" + paragraphs + "</w:txbxContent></wps:txbx></wps:wsp>");
  // The wp prefix is the one the drawing around it uses, so strict_twin moves the shape into the
  // strict drawing namespace along with it. The wne namespace is missing from that table and stays
  // as written here.
  const std::string strict =
      text_box("<wp:wsp>",
               "<wp:txbx><wne:txbxContent "
               "xmlns:wne='http://schemas.microsoft.com/office/word/2006/wordml'>" +
                   paragraphs + "</wne:txbxContent></wp:txbx></wp:wsp>");
  // The box's paragraph follows the paragraph that holds it, so "Before" and " after" join into
  // one line.
  const std::string expected = "Before after\n\nThe five words of the box\n";
  EXPECT_EQ(read_format(rs::minimal_entries(transitional)).markdown, expected);
  // The strict form still goes through strict_twin, because the document around the shape and the
  // relationship types start out transitional.
  const Result read = read_format(strict_twin(rs::minimal_entries(strict)));
  EXPECT_EQ(read.failure, "");
  EXPECT_EQ(read.markdown, expected);
}

// A table cell from finished paragraphs or tables. Without properties no w:tcPr element is written
// at all; with them it comes first, where the schema wants it.
std::string cell(std::string_view content, std::string_view properties = "") {
  const std::string tc_pr =
      properties.empty() ? "" : "<w:tcPr>" + std::string(properties) + "</w:tcPr>";
  return "<w:tc>" + tc_pr + std::string(content) + "</w:tc>";
}
std::string row(std::string_view cells) {
  return "<w:tr>" + std::string(cells) + "</w:tr>";
}
// No grid and no table properties are written, so in these tests the number of columns has to come
// from the cells and their spans.
std::string table(std::string_view rows) {
  return "<w:tbl>" + std::string(rows) + "</w:tbl>";
}

// The document of a package, its pictures written into a folder of their
// own: its blocks, or the failure of the read.
std::variant<velmora::Blocks, std::string> read_blocks(const std::vector<rs::Entry>& entries,
                                                       std::string_view media_url) {
  // Kept in a variable of its own so that the package bytes outlive the source opened on them and
  // the whole read.
  const std::string bytes = rs::zip(entries);
  const TempDir dir;
  try {
    // Goes to the pipeline directly, past the command line, to get at the document model before it
    // is turned into Markdown. The folder takes the picture files, while media_url is only the
    // text put in front of their names in links.
    return mirvel::pipeline::read_document(
               mirvel::pipeline::DocxSource::open(bytes),
               {.media_dir = (dir.path() / "media").string(), .media_url = std::string(media_url)})
        .blocks;
  } catch (const velmora::Failure& failure) {
    // Handing the failure back as text lets a caller compare or report it; other exceptions are
    // not caught here and end the test.
    return std::string(failure.what());
  }
}

// The document of a package in its compact form, or the failure of the read.
std::string read_model(const std::vector<rs::Entry>& entries) {
  auto blocks = read_blocks(entries, "media");
  // The failure text stands in for the model, so a failed read shows up as a mismatch that prints
  // its reason.
  if (auto* failure = std::get_if<std::string>(&blocks)) return *failure;
  return mirvel::test::show(std::get<velmora::Blocks>(blocks));
}

// Tables inside table cells, as Word writes them (a cell ends in a paragraph,
// empty after a table), beside other cells, with and without text around
// them, in merged cells and holding fields: each reads into nested tables,
// in the Markdown and in the document model.
TEST(ReaderWordFiles, TablesInsideTableCells) {
  // A single row of two cells, used as the building block of the nested cases. In Markdown it
  // flattens to "A \| B", its cell border escaped so that it does not split the outer cell.
  const std::string inner = table(row(cell(para(run("A"))) + cell(para(run("B")))));
  // The only row of a table reads as its header, so this model has no body row. The numbers after
  // align and widths are the count of columns, two here.
  const std::string inner_model =
      "Table{align 2 widths 2 header [[Para[Str \"A\"]][Para[Str \"B\"]]]}";
  // Hides the Case of the enclosing namespace inside this test. It needs no relationships or extra
  // parts, as these bodies refer to nothing outside the document, but it adds the expected model.
  struct Case {
    std::string name;
    std::string body;
    std::string markdown;
    std::string model;
  };
  // The empty paragraph that closes a cell after a table leaves no trace in the model, while a
  // cell holding nothing else keeps it as "Para[]". Parts of a cell are joined by a line break tag
  // in Markdown. The flattened "A \| B" counts six characters, so its column rule is 6 + 2 = 8
  // dashes. In the spanning case the table has two columns and not three, since no row has a cell
  // border between the two that are spanned.
  const std::vector<Case> cases = {
      {"the smallest that failed: a table first in the first cell",
       table(row(cell(inner + "<w:p/>") + cell(para(run("C"))))),
       "| A \\| B | C |\n|--------|---|\n",
       "[Table{align 2 widths 2 header [[" + inner_model + "][Para[Str \"C\"]]]}]"},
      {"text before and after the inner table",
       table(row(cell(para(run("before")) + inner + para(run("after"))) + cell(para(run("C"))))),
       "| before<br>A \\| B<br>after | C |\n|---------------------------|---|\n",
       "[Table{align 2 widths 2 header [[Para[Str \"before\"], " + inner_model +
           ", Para[Str \"after\"]][Para[Str \"C\"]]]}]"},
      {"text before only, in a later row, cells centred around it",
       table(row(cell("<w:p><w:pPr><w:jc w:val='center'/></w:pPr>" + run("h") + "</w:p>")) +
             row(cell(para(run("before")) + inner + "<w:p/>"))),
       "| h                |\n|------------------|\n| before<br>A \\| B |\n",
       "[Table{align 1 widths 1 header [[Para[Str \"h\"]]] row [[Para[Str \"before\"], " +
           inner_model + "]]}]"},
      {"two inner tables one after the other, and one in the last cell",
       table(row(cell(inner + inner + "<w:p/>") + cell(para(run("C")) + inner + "<w:p/>"))),
       "| A \\| B<br>A \\| B | C<br>A \\| B |\n|------------------|-------------|\n",
       "[Table{align 2 widths 2 header [[" + inner_model + ", " + inner_model +
           "][Para[Str \"C\"], " + inner_model + "]]}]"},
      {"a table inside a table inside a cell",
       table(row(cell(table(row(cell(inner + "<w:p/>"))) + "<w:p/>"))), "| A \\| B |\n|--------|\n",
       "[Table{align 1 widths 1 header [[Table{align 1 widths 1 header [[" + inner_model +
           "]]}]]}]"},
      {"in a cell that spans two columns, under a merged one",
       table(row(cell(para(run("wide")), "<w:gridSpan w:val='2'/>") +
                 cell(para(run("m")), "<w:vMerge w:val='restart'/>")) +
             row(cell(inner + "<w:p/>", "<w:gridSpan w:val='2'/><w:vMerge/>") +
                 cell("<w:p/>", "<w:vMerge/>"))),
       "| wide   | m |\n|--------|---|\n| A \\| B |   |\n",
       "[Table{align 2 widths 2 header [[Para[Str \"wide\"]][Para[Str \"m\"]]] row [[" +
           inner_model + "][Para[]]]}]"},
      {"fields inside the inner cells",
       table(row(cell(
           table(row(cell(para("<w:fldSimple w:instr=' HYPERLINK \"https://example.org/a\" '>" +
                               run("site") + "</w:fldSimple>")) +
                     cell(para(complex_field(" HYPERLINK \"https://example.org/b\" ",
                                             run("the") + complex_field("PAGE", run(" page"))))) +
                     cell(para(run("p") + complex_field("PAGE", run("3")))))) +
           "<w:p/>"))),
       "| [site](https://example.org/a) \\| [the page](https://example.org/b) \\| p3 |\n"
       "|--------------------------------------------------------------------------|\n",
       "[Table{align 1 widths 1 header [[Table{align 3 widths 3 header "
       "[[Para[Link[Str \"site\"](https://example.org/a,)]]"
       "[Para[Link[Str \"the\", Space, Str \"page\"](https://example.org/b,)]]"
       "[Para[Str \"p3\"]]]}]]}]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries = rs::minimal_entries(c.body);
    // Both reads use the same entries, once through the command and once through the pipeline. A
    // wrong Markdown text beside a right model therefore points at the writing, and a wrong model
    // at the reading.
    const Result read = read_format(entries);
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.markdown, c.markdown);
    EXPECT_EQ(read.warnings, "");
    EXPECT_EQ(read_model(entries), c.model);
  }
}

// A column's alignment is that of its cells' paragraphs when they share one;
// a cell holding a table has none of its own.
TEST(ReaderWordFiles, ColumnAlignmentWithTablesInCells) {
  // The text is the same in each cell, so only the paragraph's alignment and the place of the
  // inner table can change the outcome.
  const std::string centred = "<w:p><w:pPr><w:jc w:val='center'/></w:pPr>" + run("c") + "</w:p>";
  const std::string inner = table(row(cell(centred)));
  // Turns alignments into a short string: one number per column of the outer table, then, if the
  // first block of the first header cell is a table, a slash and the numbers of that one. Tables
  // in other places are not reported. A failed read returns its message, which cannot equal an
  // expected string of numbers.
  const auto alignments = [](std::string_view body) {
    auto read = read_blocks(rs::minimal_entries(body), "m");
    if (auto* failure = std::get_if<std::string>(&read)) return *failure;
    const auto& blocks = std::get<velmora::Blocks>(read);
    std::string out;
    // If the first block is missing or is not a table, this line throws and the test fails here,
    // so the code below can rely on having one.
    const auto& t = std::get<velmora::Table>(blocks.at(0));
    for (const auto a : *t.alignments) out += std::to_string(static_cast<int>(a));
    const auto* nested = std::get_if<velmora::Table>(&t.header->at(0).at(0));
    if (nested != nullptr) {
      out += "/";
      for (const auto a : *nested->alignments) out += std::to_string(static_cast<int>(a));
    }
    return out;
  };
  // The expected strings are built from the enumerators themselves, so they hold whatever numbers
  // those have.
  const auto code = [](velmora::Alignment a) { return std::to_string(static_cast<int>(a)); };
  const std::string center = code(velmora::Alignment::AlignCenter);
  const std::string neutral = code(velmora::Alignment::AlignDefault);
  // With centred paragraphs in both rows, each column takes the alignment its cells share.
  EXPECT_EQ(
      alignments(table(row(cell(centred) + cell(centred)) + row(cell(centred) + cell(centred)))),
      center + center);
  // The first cell does hold a centred paragraph, but the table in front of it leaves the column
  // at the default. The inner table still has a centred column of its own, hence the part after
  // the slash.
  EXPECT_EQ(alignments(table(row(cell(inner + centred) + cell(centred)))),
            neutral + center + "/" + center);
  // A table in a later row is enough to reset the column, though the header cell above it is
  // centred. The header's first block is a paragraph here, so the result has no slash part.
  EXPECT_EQ(alignments(table(row(cell(centred) + cell(centred)) +
                             row(cell(centred + inner) + cell(centred)))),
            neutral + center);
}

// A package without the main document's relationships reads when its body
// refers to nothing; an encrypted document says what it is.
TEST(ReaderWordFiles, OptionalPartsAndEncryptedDocuments) {
  auto entries = rs::minimal_entries(para(run("plain")));
  // Removes the relationships of the main document only; those of the package have to stay, as
  // they lead to the document itself.
  std::erase_if(entries,
                [](const rs::Entry& e) { return e.name == "word/_rels/document.xml.rels"; });
  const Result read = read_format(entries);
  EXPECT_EQ(read.failure, "");
  EXPECT_EQ(read.markdown, "plain\n");
  // The strict twin is checked without that part as well, so neither conformance may treat it as
  // required.
  EXPECT_EQ(read_format(strict_twin(entries)).markdown, "plain\n");

  // The second half runs the command directly, because read_format would zip its input and this
  // file must not be a zip archive.
  const TempDir dir;
  {
    std::ofstream out(dir.path() / "secret.docx", std::ios::binary);
    // Nothing but zero bytes follows the eight leading ones, so the expected message has to come
    // from the start of the file and not from reading any structure inside it.
    out << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(1024, '\0');
  }
  try {
    mirvel::commands::run({"mirvel", "read-format", (dir.path() / "secret.docx").string(),
                           (dir.path() / "out.md").string(), dir.path().string()});
    // Reached only if the command returns normally, which would otherwise let the test pass
    // without checking the message.
    ADD_FAILURE() << "an encrypted document was read";
  } catch (const velmora::Failure& failure) {
    // The whole message is compared, since it is what tells a user with a password-protected
    // document why it was refused.
    EXPECT_EQ(std::string(failure.what()),
              "Failed to parse DOCX: ZipError(Not a zip archive: the document is encrypted "
              "(password-protected) or is an OLE compound file, not a DOCX package)");
  }
  // A refused document must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(dir.path() / "out.md"));
}

// The files of a folder, each name with its bytes.
std::map<std::string, std::string> files_of(const fs::path& folder) {
  // An ordered map makes two folders comparable with a plain equality check, whatever order the
  // file system lists them in.
  std::map<std::string, std::string> files;
  // A folder that does not exist counts as empty; the iterator below would throw on it.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Directories are passed over, so an empty one makes no difference between two folders.
    if (entry.is_regular_file()) {
      // Names are taken relative to the folder, so the same files in two temporary directories get
      // the same keys.
      files[fs::relative(entry.path(), folder).string()] = mirvel::test::read_file(entry.path());
    }
  }
  return files;
}

// Where two texts first differ, with what follows there in each; empty when
// they are the same.
std::string first_difference(std::string_view a, std::string_view b) {
  // Equal texts give an empty string, so a test can expect "" and a failure prints a short excerpt
  // in place of two very long documents.
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Shows up to 80 bytes from the first difference on: "abc" and "abd" give "at 2: c | d". If one
  // text is the beginning of the other, its excerpt is empty, as in "at 2:  | c" for "ab" and
  // "abc"; taking a substring exactly at the end is allowed.
  return "at " + std::to_string(at) + ": " + std::string(a.substr(at, 80)) + " | " +
         std::string(b.substr(at, 80));
}

// One style for each thing a piece must learn from the whole paragraph: a heading level, a code
// style recognised by its display name and not by its id "SC", and bold that applies to every run
// unless switched off.
const std::string PIECE_STYLES = rs::part(
    "styles",
    "<w:style w:type='paragraph' w:styleId='Heading2'><w:name w:val='heading 2'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='SC'><w:name w:val='Source Code'/></w:style>"
    "<w:style w:type='paragraph' w:styleId='Bold'><w:name w:val='Bold Text'/>"
    "<w:rPr><w:b/></w:rPr></w:style>");
// A bulleted list, so that a paragraph starting with a ballot box character can read as a task
// item.
const std::string TASK_NUMBERING =
    rs::part("numbering",
             "<w:abstractNum w:abstractNumId='0'><w:lvl w:ilvl='0'><w:numFmt w:val='bullet'/>"
             "<w:lvlText w:val=''/></w:lvl></w:abstractNum>"
             "<w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>");

// Used to grow paragraphs to a length that depends on the reader's own constant; a count of zero
// gives an empty string.
std::string repeated(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// The body in a text box of an otherwise empty paragraph. The paragraphs of
// a text box follow the paragraph that holds it, each read whole however
// long it is.
std::string in_text_box(std::string_view body) {
  // The holding paragraph reads as an empty one in front of the box's content. The test below has
  // to remove it before it compares the two documents.
  return para("<w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + std::string(body) +
              "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
}

// A paragraph too long to be held whole is converted piece by piece as it
// is read ("read-format", "read"); it converts to what the same paragraph
// read whole (in a text box) converts to: words split
// and formulas joined across the cuts, the style, the first bookmark, a
// task box at its start and a field's link that spans cuts taken from the
// whole paragraph, pictures written in order.
TEST(ReaderWordFiles, ALongParagraphReadInPiecesConvertsAsReadWhole) {
  // Taken from the reader, not written as a number, so the rows grow with it if it changes. Each
  // long paragraph repeats two or three children n times and so has at least 2n of them, which
  // puts cuts inside it and not merely at its end.
  const std::size_t n = ooxpack::reader::paragraph::PIECE_CHILDREN;
  // The blank at the end of this run and the one that starts run(" b  ") meet between runs. A cut
  // falling there must not turn them into two spaces or lose the word break.
  const std::string bold = "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space='preserve'>a </w:t></w:r>";
  // The tab at the end adds another kind of white space for a cut to fall beside.
  const std::string italic = "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space='preserve'>c\t</w:t></w:r>";
  // Gives 2n runs that switch between bold and plain, enough on their own to need cutting.
  const std::string pairs = repeated(bold + run(" b  "), n);
  const std::string formula = "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>";
  // Has to stand first in its paragraph, since paragraph properties come before the runs.
  const std::string number =
      "<w:pPr><w:numPr><w:ilvl w:val='0'/><w:numId w:val='1'/></w:numPr></w:pPr>";
  // There is no expected text here: the same body read whole inside a text box supplies it.
  struct Row {
    std::string name;
    std::string body;
  };
  // Several rows put what matters far from where it is needed. The bookmark of the heading comes
  // after 2n runs, yet the heading and the link to it must agree as if all had been seen at once.
  // The field opens its link in one piece and ends it in a later one. The task box stands in the
  // first run alone. The last row refers to rIdQ and rIdZ, which have no relationship, so that
  // warnings are compared too.
  const std::vector<Row> rows = {
      {"words and spaces across the cuts", para(repeated(bold + run(" b  ") + italic, n))},
      {"spaces on both sides of the cuts",
       para(repeated(run("b ") + "<w:bookmarkEnd w:id='9'/>" + run(" c "), n))},
      {"formulas joined and among words", para(repeated(formula + formula + run(" and "), n))},
      {"a bold space between bold italic text and a bold formula",
       para(repeated(std::string("<w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>a</w:t></w:r>") +
                         "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space='preserve'> </w:t></w:r>" +
                         "<m:oMath><m:r><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r></m:oMath>",
                     n))},
      {"a heading whose first bookmark comes late",
       styled_para("Heading2", pairs + "<w:bookmarkStart w:id='1' w:name='late'/>" + pairs) +
           para("<w:hyperlink w:anchor='late'>" + run("up") + "</w:hyperlink>")},
      {"a raw role's text as it stands",
       styled_para("SC", repeated(bold + run("\tx  (y)") + "<w:r><w:tab/></w:r>", n))},
      {"a task item", "<w:p>" + number + run("\u2610 task ") + pairs + "</w:p>"},
      {"a paragraph style's formatting",
       styled_para("Bold",
                   repeated(bold + "<w:r><w:rPr><w:b w:val='0'/></w:rPr><w:t>p</w:t></w:r>", n))},
      {"a field's link across the cuts and pictures",
       para(complex_field("HYPERLINK \"https://example.org/\"", pairs) + drawing("rIdP") + pairs +
            "<w:hyperlink r:id='rIdL'>" + pairs + "</w:hyperlink>" + drawing("rIdP"))},
      {"a link and a picture whose relationships are missing",
       para(pairs + "<w:hyperlink r:id='rIdQ'>" + pairs + "</w:hyperlink>" + drawing("rIdZ") +
            pairs)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows get the same relationships and parts whether they use them or not, which keeps the
    // package the same from row to row apart from its body.
    auto entries = rs::minimal_entries(row.body, {{"rId1", "styles", "styles.xml"},
                                                  {"rId2", "numbering", "numbering.xml"},
                                                  {"rIdP", "image", "media/p.png"},
                                                  {"rIdL", "hyperlink", "https://example.org/l"}});
    entries.push_back(rs::stored("word/styles.xml", PIECE_STYLES));
    entries.push_back(rs::stored("word/numbering.xml", TASK_NUMBERING));
    entries.push_back(rs::stored("word/media/p.png", PNG));
    // Zipped before the document entry is replaced on the next line; afterwards the list describes
    // the boxed package instead.
    const std::string bytes = rs::zip(entries);
    // Relies on the document being the third entry that minimal_entries returns. It is replaced
    // and not appended, because of two entries with one name the first is read, which would be the
    // unboxed body again.
    entries[2] = rs::stored("word/document.xml", rs::document_xml(in_text_box(row.body)));
    const std::string boxed = rs::zip(entries);
    // Each read gets its own folder, so the written pictures can be compared afterwards and
    // neither read finds files left by the other.
    const TempDir whole_dir;
    const TempDir pieces_dir;
    // Returns the complete document and not just its blocks, so the JSON compared below covers
    // everything in it. The media URL is the same for both reads, which keeps links equal although
    // the folders differ. A failure is not caught and ends the test.
    const auto read = [](const std::string& package, const TempDir& dir) {
      return mirvel::pipeline::read_document(
          mirvel::pipeline::DocxSource::open(package),
          {.media_dir = (dir.path() / "media").string(), .media_url = "media"});
    };
    // Each read has its own capture, so its warnings can be compared with those of the other.
    testing::internal::CaptureStderr();
    velmora::Pandoc boxed_document = read(boxed, whole_dir);
    const std::string whole_warnings = testing::internal::GetCapturedStderr();
    // The paragraph that holds the text box is empty.
    ASSERT_FALSE(boxed_document.blocks.empty());
    EXPECT_EQ(mirvel::test::show(velmora::Blocks{boxed_document.blocks.front()}), "[Para[]]");
    // Takes away the empty holder paragraph checked above; what stays is the content of the box,
    // which should match the directly read body block for block.
    boxed_document.blocks.erase(boxed_document.blocks.begin());
    const std::string whole = boxed_document.to_json();
    testing::internal::CaptureStderr();
    const std::string pieces = read(bytes, pieces_dir).to_json();
    // Both reads must give the same warnings in the same order: a missing relationship met in one
    // piece is reported neither twice nor not at all.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), whole_warnings);
    // Guards against two equal but nearly empty results, which would pass the comparison below if
    // both reads dropped the long paragraph.
    EXPECT_GT(whole.size(), 4 * n);
    EXPECT_EQ(first_difference(pieces, whole), "");
    // Compares names and bytes of the pictures written. The row with pictures shows the same one
    // twice, at both ends of its runs, so pieces handled apart must still end with the same files.
    EXPECT_EQ(files_of(pieces_dir.path()), files_of(whole_dir.path()));
  }
}

}  // namespace reader_word_files
