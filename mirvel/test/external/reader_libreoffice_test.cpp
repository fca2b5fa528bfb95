// Converts with "read-format" the packages LibreOffice writes from an ODT and
// an HTML file made here: each converts, and every word of the visible text
// of its main document and footnotes is in the Markdown. Runs LibreOffice,
// hence the CTest label "external".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "mirvel/commands.hpp"
#include "ooxpack/reader/read_zip.hpp"
#include "reader_words.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;

const char* FLAT_ODT = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" text:bullet-char="*"/></text:list-style>
  <text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Quarterly report</text:h>
  <text:p>Plain start <text:span text:style-name="Bold">bold words</text:span> end.</text:p>
  <text:p>Has a footnote<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote body text</text:p></text:note-body></text:note> here.</text:p>
  <text:list text:style-name="Bullets"><text:list-item><text:p>Bullet one</text:p></text:list-item><text:list-item><text:p>Bullet two</text:p></text:list-item></text:list>
  <text:list text:style-name="Numbers"><text:list-item><text:p>Number one</text:p></text:list-item></text:list>
  <table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>
   <table:table-row><table:table-cell><text:p>Cell A1</text:p></table:table-cell><table:table-cell><text:p>Cell B1</text:p></table:table-cell></table:table-row>
  </table:table>
  <text:p>After the table.</text:p>
 </office:text></office:body>
</office:document>
)";

const char* HTML = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>t</title></head><body>
<h1>Web heading</h1><p>Some <b>strong</b> and <i>emphasised</i> text with <a href="https://example.org/">a link</a>.</p>
<ul><li>Web bullet one</li><li>Web bullet two</li></ul><ol><li>Web number one</li></ol>
<table border="1"><tr><td>W A1</td><td>W B1</td></tr></table>
<p>Closing paragraph.</p></body></html>
)";

// Writes the source, converts it to DOCX with LibreOffice, then converts the
// package with "read-format"; returns the words missing from the Markdown.
std::string convert(const TempDir& dir, const std::string& name, const char* source) {
  const fs::path input = dir.path() / name;
  std::ofstream(input) << source;
  const std::string command = "soffice -env:UserInstallation=file://" +
                              (dir.path() / "profile").string() +
                              " --headless --convert-to docx:'MS Word 2007 XML' --outdir '" +
                              dir.path().string() + "' '" + input.string() + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "LibreOffice failed: " + command;
  const fs::path docx = dir.path() / (input.stem().string() + ".docx");
  const fs::path markdown = dir.path() / (input.stem().string() + ".md");
  mirvel::commands::run(
      {"mirvel", "read-format", docx.string(), markdown.string(), dir.path().string()});

  const std::string bytes = mirvel::test::read_file(docx);
  ooxpack::reader::read_zip::Archive archive(bytes, {});
  auto expected = mirvel::test::visible_words(archive.read("word/document.xml"));
  if (archive.contains("word/footnotes.xml")) {
    for (const auto& [word, count] :
         mirvel::test::visible_words(archive.read("word/footnotes.xml"))) {
      expected[word] += count;
    }
  }
  EXPECT_GT(expected.size(), 10u);
  return mirvel::test::missing_words(
      expected, mirvel::test::markdown_words(mirvel::test::read_file(markdown)));
}

TEST(ReaderLibreOffice, PackagesFromOdtAndHtmlConvertWithAllTheirWords) {
  TempDir dir;
  EXPECT_EQ(convert(dir, "report.fodt", FLAT_ODT), "");
  EXPECT_EQ(convert(dir, "page.html", HTML), "");
}

}  // namespace
