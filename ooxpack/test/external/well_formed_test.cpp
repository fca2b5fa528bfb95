// Texts from documents, templates and file names may hold any character: the
// package must still be well-formed XML. Parses every part with Python's XML
// parser, hence the CTest label "external".
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "../zip_support.hpp"
#include "ooxpack/documents.hpp"
#include "run_command.hpp"

namespace {

using namespace ooxpack::documents;
using namespace ooxpack::documents::elements;

// Markup characters, forbidden controls, a noncharacter, CR LF.
const std::string HOSTILE = "a\x01\x1F<b>&\"c'\xEF\xBF\xBE\xEF\xBF\xBF\r\nd\te";

Docx hostile_docx() {
  Docx docx;
  style::Style s = style::Style(HOSTILE, style::StyleType::Character)
                       .name(HOSTILE)
                       .based_on(HOSTILE)
                       .next(HOSTILE)
                       .run_fonts(run_fonts::RunFonts().ascii(HOSTILE).cs_theme(HOSTILE));
  s.run_property = std::move(s.run_property).color(HOSTILE);
  docx.styles() = styles::Styles().add_style(s);

  run::Run r = run::Run().style(HOSTILE).add_text(HOSTILE);
  r.run_property.underline = HOSTILE;
  hyperlink::Hyperlink internal = hyperlink::Hyperlink({r}).anchor(HOSTILE);
  hyperlink::Hyperlink external({r});
  external.target = HOSTILE;
  drawing::Drawing d = drawing::Drawing().pic(pic::Pic({1}, "png", 1, 1, HOSTILE));
  d.title = HOSTILE;
  d.descr = HOSTILE;
  paragraph::Paragraph p = paragraph::Paragraph()
                               .style(HOSTILE)
                               .add_run(r)
                               .add_run(run::Run().add_drawing(d))
                               .add_hyperlink(internal)
                               .add_hyperlink(external);
  p.children.emplace_back(bookmark_start::BookmarkStart{HOSTILE, 1});
  delete_::Delete deletion;
  deletion.author = HOSTILE;
  deletion.run.children.emplace_back(delete_text::DeleteText{HOSTILE});
  p.children.emplace_back(deletion);
  p.children.emplace_back(comment_range_start::CommentRangeStart(
      1, comment::Comment{paragraph::Paragraph().add_run(r), HOSTILE, HOSTILE, 1}));
  docx.document() = document::Document().add_paragraph(p);

  abstract_numbering::AbstractNumbering list = numberings::Numberings::create_numbering_bullet(3);
  list.levels[0].lvl_text = HOSTILE;
  docx.numberings() = numberings::Numberings().add_abstract_numbering(list);
  docx.doc_props.core.title = HOSTILE;
  docx.doc_props.core.creator = HOSTILE;
  return docx;
}

TEST(WellFormed, EveryPartOfAPackageWithHostileTextsParses) {
  std::string error;
  std::string path;
  zip_to_bytes(hostile_docx().build(), &error, &path);
  ASSERT_EQ(error, "");
  const std::string script =
      "import sys, zipfile, xml.dom.minidom\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "n = 0\n"
      "for name in z.namelist():\n"
      "    if name.endswith(\".xml\") or name.endswith(\".rels\"):\n"
      "        xml.dom.minidom.parseString(z.read(name)); n += 1\n"
      "print(n)\n";
  const auto [status, output] = run_command("python3 -c '" + script + "' '" + path + "' 2>&1");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "13\n");
  unlink(path.c_str());
}

}  // namespace
