// The element model's constructors and setters, and the builds of the small
// property and wrapper elements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/abstract_numbering.hpp"
#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/documents/elements/default_tab_stop.hpp"
#include "ooxpack/documents/elements/doc_defaults.hpp"
#include "ooxpack/documents/elements/endnote.hpp"
#include "ooxpack/documents/elements/font.hpp"
#include "ooxpack/documents/elements/footnote_reference.hpp"
#include "ooxpack/documents/elements/level_elements.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/paragraph_property_elements.hpp"
#include "ooxpack/documents/elements/run_property_elements.hpp"
#include "ooxpack/documents/elements/style.hpp"
#include "ooxpack/documents/elements/style_elements.hpp"
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/documents/elements/table_cell_margins.hpp"
#include "ooxpack/documents/elements/table_elements.hpp"
#include "ooxpack/documents/elements/table_grid.hpp"
#include "ooxpack/documents/elements/table_row.hpp"
#include "ooxpack/documents/elements/written_runs.hpp"
#include "ooxpack/documents/history_id.hpp"

namespace {

using namespace ooxpack::documents::elements;
using ooxpack::types::special_indent::SpecialIndent;
using ooxpack::types::style_type::StyleType;

// One expected result: an element's build, deferred behind a type-erased call, and the exact XML
// it must give. Deferring through std::function lets elements of unrelated C++ types share one
// vector, although they need no common base class.
struct BuildRow {
  // Printed when the row fails, since the loop that runs the rows cannot otherwise tell which
  // element was wrong.
  const char* label;
  std::function<std::string()> build;
  // Compared byte for byte, so the space before "/>", the line breaks and the indentation inside a
  // row are part of what is fixed.
  std::string expected;
};

// Takes the element by value and copies it into the closure, so a row owns its element and stays
// valid after the temporary or local it came from is gone. T has to be copyable, because
// std::function requires a copyable target.
template <typename T>
std::function<std::string()> built(T value) {
  // The lambda is not mutable, so its captured value is const here and build() must be callable on
  // a const element.
  return [value] { return value.build(); };
}

TEST(PropertyElements, EachWritesItsOneElement) {
  namespace rpe = run_property_elements;
  namespace ppe = paragraph_property_elements;
  namespace se = style_elements;
  namespace le = level_elements;
  namespace te = table_elements;
  // Many rows come in pairs that pin down an edge. Bold{} writes a bare tag while Bold{false}
  // writes w:val="false", so switching off differs from not writing the element at all. Indent
  // writes left and right as 0 when they are unset, but leftChars and firstLine only when given.
  // Shading omits each attribute that has no value. Text is escaped on output, as in "A&B"
  // becoming "A&amp;B", and the "\r\n" in DeleteText comes out as the single reference &#xA;.
  const std::vector<BuildRow> rows = {
      {"Bold", built(rpe::Bold{}), "<w:b />"},
      {"Bold off", built(rpe::Bold{false}), R"(<w:b w:val="false" />)"},
      {"BoldCs", built(rpe::BoldCs{}), "<w:bCs />"},
      {"Italic", built(rpe::Italic{}), "<w:i />"},
      {"Italic off", built(rpe::Italic{false}), R"(<w:i w:val="false" />)"},
      {"ItalicCs", built(rpe::ItalicCs{}), "<w:iCs />"},
      {"Strike", built(rpe::Strike{}), "<w:strike />"},
      {"Strike off", built(rpe::Strike{false}), R"(<w:strike w:val="false" />)"},
      {"Vanish", built(rpe::Vanish{}), "<w:vanish />"},
      {"Rtl", built(rpe::Rtl{}), "<w:rtl />"},
      {"Rtl off", built(rpe::Rtl{false}), R"(<w:rtl w:val="false" />)"},
      {"Sz", built(rpe::Sz{24}), R"(<w:sz w:val="24" />)"},
      {"SzCs", built(rpe::SzCs{0}), R"(<w:szCs w:val="0" />)"},
      {"Color", built(rpe::Color{"D99594"}), R"(<w:color w:val="D99594" />)"},
      {"Highlight", built(rpe::Highlight{"yellow"}), R"(<w:highlight w:val="yellow" />)"},
      {"Underline", built(rpe::Underline{"double"}), R"(<w:u w:val="double" />)"},
      {"RunStyle escaped", built(rpe::RunStyle{"A&B"}), R"(<w:rStyle w:val="A&amp;B" />)"},
      {"VertAlign", built(rpe::VertAlign{"subscript"}), R"(<w:vertAlign w:val="subscript" />)"},
      {"ParagraphStyle escaped", built(ppe::ParagraphStyle{"Q\"1"}),
       R"(<w:pStyle w:val="Q&quot;1" />)"},
      {"Justification", built(ppe::Justification{"both"}), R"(<w:jc w:val="both" />)"},
      {"Bidi", built(ppe::Bidi{}), "<w:bidi />"},
      {"Bidi off", built(ppe::Bidi{false}), R"(<w:bidi w:val="false" />)"},
      {"ContextualSpacing", built(ppe::ContextualSpacing{}), "<w:contextualSpacing />"},
      {"Indent empty", built(indent::Indent{}), R"(<w:ind w:left="0" w:right="0" />)"},
      {"Indent full", built(indent::Indent{100, -20, SpecialIndent::first_line(5), 300}),
       R"(<w:ind w:left="100" w:right="-20" w:leftChars="300" w:firstLine="5" />)"},
      {"Spacing empty", built(spacing::Spacing{}), R"(<w:spacing w:before="0" w:after="0" />)"},
      {"Shading empty", built(shading::Shading{}), "<w:shd />"},
      {"Shading escaped", built(shading::Shading{std::nullopt, "<x>", std::nullopt}),
       R"(<w:shd w:color="&lt;x&gt;" />)"},
      {"Name", built(se::Name{"heading 1"}), R"(<w:name w:val="heading 1" />)"},
      {"BasedOn", built(se::BasedOn{"Normal"}), R"(<w:basedOn w:val="Normal" />)"},
      {"Next", built(se::Next{"Normal"}), R"(<w:next w:val="Normal" />)"},
      {"QFormat", built(se::QFormat{}), "<w:qFormat />"},
      {"Start", built(le::Start{18446744073709551615u}),
       R"(<w:start w:val="18446744073709551615" />)"},
      {"NumberFormat", built(le::NumberFormat{"decimal"}), R"(<w:numFmt w:val="decimal" />)"},
      {"LevelText bullet", built(le::LevelText{"\xE2\x80\xA2"}),
       "<w:lvlText w:val=\"\xE2\x80\xA2\" />"},
      {"LevelText from a template", built(le::LevelText{"%1<"}), R"(<w:lvlText w:val="%1&lt;" />)"},
      {"LevelJustification", built(le::LevelJustification{"left"}), R"(<w:lvlJc w:val="left" />)"},
      {"IndentLevel", built(numbering_property::IndentLevel{0}), R"(<w:ilvl w:val="0" />)"},
      {"NumId", built(numbering_property::NumId{3}), R"(<w:numId w:val="3" />)"},
      {"TableWidth", built(te::TableWidth{-1}), R"(<w:tblW w:w="-1" w:type="dxa" />)"},
      {"TableIndent", built(te::TableIndent{108}), R"(<w:tblInd w:w="108" w:type="dxa" />)"},
      {"TableLook on", built(te::TableLook{true}), R"(<w:tblLook w:firstRow="1" />)"},
      {"TableLook off", built(te::TableLook{false}), R"(<w:tblLook w:firstRow="0" />)"},
      {"TableCellWidth", built(te::TableCellWidth{0}), R"(<w:tcW w:w="0" w:type="dxa" />)"},
      {"GridSpan", built(te::GridSpan{0}), R"(<w:gridSpan w:val="0" />)"},
      {"DefaultTabStop", built(default_tab_stop::DefaultTabStop{709}),
       R"(<w:defaultTabStop w:val="709" />)"},
      {"Tab", built(tab::Tab{}), "<w:tab />"},
      {"Break", built(br::Break{br::BreakType::TextWrapping}), R"(<w:br w:type="textWrapping" />)"},
      {"NumberingProperty level only",
       built(numbering_property::NumberingProperty{std::nullopt, 2}),
       R"(<w:numPr><w:ilvl w:val="2" /></w:numPr>)"},
      {"NumberingProperty empty", built(numbering_property::NumberingProperty{}), "<w:numPr />"},
      {"Hyperlink without runs", built(hyperlink::Hyperlink()), "<w:hyperlink />"},
      {"Hyperlink anchor escaped", built(hyperlink::Hyperlink().anchor("a&b")),
       R"(<w:hyperlink w:anchor="a&amp;b" />)"},
      {"Math inline", built(math::Math{"<m:r />"}), "<m:oMath><m:r /></m:oMath>"},
      {"Math displayed", built(math::Math{"<m:r />", std::nullopt, true}),
       "<m:oMathPara>\n  <m:oMath><m:r /></m:oMath>\n</m:oMathPara>"},
      {"Indent negative first line",
       built(indent::Indent{std::nullopt, -5, SpecialIndent::first_line(-1), 20}),
       R"(<w:ind w:left="0" w:right="-5" w:leftChars="20" w:firstLine="-1" />)"},
      {"Shading fill only", built(shading::Shading{std::nullopt, std::nullopt, "E&0"}),
       R"(<w:shd w:fill="E&amp;0" />)"},
      {"StructuredDataTag with an id only",
       built(structured_data_tag::StructuredDataTag{7, {}, std::nullopt}),
       "<w:sdt>\n  <w:sdtPr>\n    <w:id w:val=\"7\" />\n  </w:sdtPr>\n  <w:sdtContent "
       "/>\n</w:sdt>"},
      {"TableGrid empty", built(table_grid::TableGrid{}), "<w:tblGrid />"},
      {"TableGrid columns on their own lines", built(table_grid::TableGrid{{2000, -3}}),
       "<w:tblGrid>\n  <w:gridCol w:w=\"2000\" w:type=\"dxa\" />\n"
       "  <w:gridCol w:w=\"-3\" w:type=\"dxa\" />\n</w:tblGrid>"},
      {"TableCellMargins", built(table_cell_margins::TableCellMargins{}),
       "<w:tblCellMar>\n  <w:top w:w=\"55\" w:type=\"dxa\" />\n"
       "  <w:left w:w=\"54\" w:type=\"dxa\" />\n  <w:bottom w:w=\"55\" w:type=\"dxa\" />\n"
       "  <w:right w:w=\"55\" w:type=\"dxa\" />\n</w:tblCellMar>"},
      {"TableCell ending in a table gets a paragraph",
       built(table_cell::TableCell().add_table(table::Table())),
       "<w:tc><w:tcPr /><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"dxa\" /><w:jc w:val=\"left\" />"
       "<w:tblBorders><w:top w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "<w:left w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "<w:bottom w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "<w:right w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "<w:insideH w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "<w:insideV w:val=\"single\" w:sz=\"2\" w:space=\"0\" w:color=\"000000\" />"
       "</w:tblBorders><w:tblCellMar>\n  <w:top w:w=\"55\" w:type=\"dxa\" />\n"
       "  <w:left w:w=\"54\" w:type=\"dxa\" />\n  <w:bottom w:w=\"55\" w:type=\"dxa\" />\n"
       "  <w:right w:w=\"55\" w:type=\"dxa\" />\n</w:tblCellMar><w:tblLook w:firstRow=\"1\" />"
       "</w:tblPr><w:tblGrid /></w:tbl><w:p><w:pPr /></w:p></w:tc>"},
      {"TableCellBorders empty", built(table_cell_borders::TableCellBorders{}), "<w:tcBorders />"},
      {"ParagraphBorder defaults",
       built(paragraph_borders::ParagraphBorder(paragraph_borders::ParagraphBorderPosition::Left)),
       R"(<w:left w:val="single" w:sz="2" w:space="0" w:color="000000" />)"},
      {"CheckBox checked", built(structured_data_tag::CheckBox{true}),
       "<w14:checkbox>\n  <w14:checked w14:val=\"1\" />\n"
       "  <w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\" />\n"
       "  <w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\" />\n</w14:checkbox>"},
      {"DeleteText escaped", built(delete_text::DeleteText{"a<b\r\n"}),
       "<w:delText xml:space=\"preserve\">a&lt;b&#xA;</w:delText>"},
      {"TableRowProperty", built(table_row::TableRowProperty{}), "<w:trPr />"},
      {"TableRow without cells", built(table_row::TableRow{}), "<w:tr><w:trPr /></w:tr>"},
      {"RunPropertyDefault empty", built(run_property_default::RunPropertyDefault{}),
       "<w:rPrDefault><w:rPr /></w:rPrDefault>"},
      {"ParagraphPropertyDefault empty",
       built(paragraph_property_default::ParagraphPropertyDefault{}),
       "<w:pPrDefault><w:pPr /></w:pPrDefault>"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each wrong
  // row by its label.
  for (const BuildRow& row : rows) EXPECT_EQ(row.build(), row.expected) << row.label;
}

// Setting a field twice must replace the first value rather than write two attributes or elements,
// and a setter must not keep a reference to its argument.
TEST(ModelSetters, KeepOnlyTheLastValueAndCopyTheirText) {
  std::string name = "Calibri";
  const run_fonts::RunFonts fonts = run_fonts::RunFonts().ascii(name).ascii("Arial").cs("Arial");
  // Changes the string after it was passed to ascii(). A model that held a view or reference to it
  // could be affected by this, while one that copied the text cannot.
  name = "changed";
  EXPECT_EQ(fonts.ascii(), "Arial");
  EXPECT_EQ(fonts.cs(), "Arial");
  // hansi was not set, so it reads as empty here and has no w:hAnsi attribute in the build checked
  // next.
  EXPECT_FALSE(fonts.hansi());
  EXPECT_EQ(fonts.build(), R"(<w:rFonts w:ascii="Arial" w:cs="Arial" />)");
  EXPECT_EQ(run_fonts::RunFonts().build(), "<w:rFonts />");

  // Run forwards these setters to its run_property, which is why the results are read from there.
  const run::Run r =
      run::Run().style("A").style("B").vert_align("subscript").vert_align("superscript");
  EXPECT_EQ(r.run_property.style(), "B");
  EXPECT_EQ(r.run_property.vert_align, "superscript");
  EXPECT_EQ(run_property::RunProperty().color("1").color("D99594").color(), "D99594");
  EXPECT_EQ(hyperlink::Hyperlink().anchor("a").anchor("b").anchor(), "b");
}

// Text is stored raw and escaped only while building. Escaping it on entry as well would turn "&"
// into "&amp;amp;" in the output.
TEST(ModelSetters, AddTextAppendsAnUnescapedTextChild) {
  const run::Run r = run::Run().add_text("").add_text("a & b");
  // ASSERT stops the test here if the count is wrong, because the following lines index both
  // children.
  ASSERT_EQ(r.children.size(), 2u);
  // Empty text still becomes a child rather than being dropped. The second member of Text is true
  // for text added this way, and the build shows it as xml:space="preserve".
  EXPECT_EQ(std::get<text::Text>(r.children[0]), (text::Text{"", true}));
  EXPECT_EQ(std::get<text::Text>(r.children[1]).text, "a & b");
  EXPECT_EQ(r.build(),
            "<w:r><w:rPr /><w:t xml:space=\"preserve\"></w:t>"
            "<w:t xml:space=\"preserve\">a &amp; b</w:t></w:r>");
}

TEST(ModelConstructors, StyleAndPicStartFromTheirDefaults) {
  const style::Style s("Emphasis", StyleType::Character);
  EXPECT_EQ(s.style_id, "Emphasis");
  EXPECT_EQ(s.name(), "");
  EXPECT_EQ(s.next(), "Normal");
  EXPECT_FALSE(s.based_on());
  // The name and the next style are written even when they were left at their defaults, whereas
  // basedOn is left out because it has no value.
  EXPECT_EQ(s.build(),
            "<w:style w:type=\"character\" w:styleId=\"Emphasis\"><w:name w:val=\"\" />"
            "<w:next w:val=\"Normal\" /><w:qFormat /><w:pPr /><w:rPr /></w:style>");
  // A default style equals one with an empty id and the paragraph type, so equality covers the
  // defaults filled in by both constructors.
  EXPECT_EQ(style::Style(), style::Style("", StyleType::Paragraph));

  // The vector is moved into the picture, so the image is later compared with a fresh literal and
  // not with this moved-from variable.
  std::vector<std::uint8_t> bytes = {1, 2, 3};
  // Width comes before height in the arguments. The values 7 and 9 differ so that swapping the two
  // would be noticed.
  const pic::Pic p(std::move(bytes), "png", 7, 9, "a.png");
  EXPECT_EQ(p.id, 1u);
  EXPECT_EQ(p.image, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(p.extension, "png");
  EXPECT_EQ(p.name, "a.png");
  EXPECT_EQ(p.width, 7u);
  EXPECT_EQ(p.height, 9u);
}

// Each pixel becomes 9525 EMU, so the multiplication has to be done in 64 bits. The height is the
// largest 32-bit value: 4294967295 * 9525 = 40909563484875.
TEST(ModelBuilds, PictureSizesDoNotOverflow) {
  // 4,000,000 pixels are 38,100,000,000 EMU, beyond 32 bits.
  const drawing::Drawing d =
      drawing::Drawing().pic(pic::Pic({}, "png", 4000000, 4294967295u, "big"));
  // The size is written in two places, on the inline extent and on the shape's own transform, and
  // both must carry the same widened numbers.
  const std::string xml = d.build();
  EXPECT_NE(xml.find(R"(<wp:extent cx="38100000000" cy="40909563484875" />)"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find(R"(<a:ext cx="38100000000" cy="40909563484875" />)"), std::string::npos);
}

TEST(ModelBuilds, FreshValuesWriteTheirEmptyForms) {
  EXPECT_EQ(paragraph::Paragraph().build(), "<w:p><w:pPr /></w:p>");
  EXPECT_EQ(run::Run().build(), "<w:r><w:rPr /></w:r>");
  // Setting web_hidden leaves the output empty: the flag is held in the model but does not reach
  // the XML.
  run_property::RunProperty hidden;
  hidden.web_hidden = true;
  EXPECT_EQ(hidden.build(), "<w:rPr />");
  // An engaged but empty set of borders still writes its element. Whether pBdr appears depends on
  // the optional being set, not on any border being in it.
  paragraph_property::ParagraphProperty with_borders;
  with_borders.borders = paragraph_borders::ParagraphBorders{};
  EXPECT_EQ(with_borders.build(), "<w:pPr><w:pBdr /></w:pPr>");
  EXPECT_EQ(structured_data_tag::StructuredDataTag{}.build(),
            "<w:sdt>\n  <w:sdtPr />\n  <w:sdtContent />\n</w:sdt>");
  // Closing a comment writes three pieces in order: an empty run, the end marker, and a run
  // holding the comment reference. The marker and the reference carry the same id, 7 here.
  EXPECT_EQ(comment_range_end::CommentRangeEnd{7}.build(),
            "<w:r><w:rPr /></w:r><w:commentRangeEnd w:id=\"7\" />\n<w:r>\n"
            "  <w:commentReference w:id=\"7\" />\n</w:r>");
}

// The parts an element writes only when it has them, and its texts escaped
// once, in attributes as in the elements it holds.
TEST(ModelBuilds, ElementsWriteTheirOptionalPartsAndEscapeTheirTexts) {
  // Has an id but no paragraphs, which must give a self-closed element rather than an open and
  // close pair.
  endnote::Endnote note{3, {}};
  abstract_numbering::AbstractNumbering list;
  list.abstract_num_id = 4;
  // The picture is 1 by 2 pixels, giving the extents 9525 and 19050 expected below. Its name and
  // the drawing's title hold markup characters and are checked in separate rows, since they land
  // in different elements.
  drawing::Drawing unlinked = drawing::Drawing().pic(pic::Pic({}, "png", 1, 2, "<p>"));
  unlinked.title = "t&";
  // Runs and formulas share one list of children, so the order they were added in is the order
  // written. The two formulas differ in their last member, which selects the displayed form
  // wrapped in m:oMathPara.
  hyperlink::Hyperlink formulas({run::Run().add_text("a")});
  formulas.children.emplace_back(math::Math{"<m:r />"});
  formulas.children.emplace_back(math::Math{"<m:r />", std::nullopt, true});
  formulas.children.emplace_back(run::Run().add_text("b"));
  // The hyperlink is moved into its row and must not be used afterwards. The note, list and
  // drawing are copied, so the locals keep their values.
  const std::vector<BuildRow> rows = {
      {"hyperlink of runs and formulas, in order", built(std::move(formulas).anchor("f")),
       "<w:hyperlink w:anchor=\"f\"><w:r><w:rPr /><w:t xml:space=\"preserve\">a</w:t></w:r>"
       "<m:oMath><m:r /></m:oMath><m:oMathPara>\n  <m:oMath><m:r /></m:oMath>\n</m:oMathPara>"
       "<w:r><w:rPr /><w:t xml:space=\"preserve\">b</w:t></w:r></w:hyperlink>"},
      {"style of an unsupported type",
       built(style::Style("X\"&", StyleType::Unsupported).based_on("B'")),
       "<w:style w:type=\"unsupported\" w:styleId=\"X&quot;&amp;\"><w:name w:val=\"\" />"
       "<w:basedOn w:val=\"B&apos;\" /><w:next w:val=\"Normal\" /><w:qFormat /><w:pPr />"
       "<w:rPr /></w:style>"},
      {"font", built(font::Font{"A & B", "0\"", "<f>", font::FontPitchType::Fixed}),
       "<w:font w:name=\"A &amp; B\">\n  <w:charset w:val=\"0&quot;\" />\n"
       "  <w:family w:val=\"&lt;f&gt;\" />\n  <w:pitch w:val=\"fixed\" />\n</w:font>"},
      {"comment without author or date", built(comment::Comment{}),
       "<w:comment w:id=\"0\" w:author=\"\" w:date=\"\" w:initials=\"\"><w:p><w:pPr /></w:p>"
       "</w:comment>"},
      {"endnote without paragraphs", built(note), "<w:endnote w:id=\"3\" />"},
      {"endnote with a paragraph", built(endnote::Endnote{3, {paragraph::Paragraph()}}),
       "<w:endnote w:id=\"3\"><w:p><w:pPr /></w:p></w:endnote>"},
      {"list without levels", built(list),
       "<w:abstractNum w:abstractNumId=\"4\">\n  <w:multiLevelType w:val=\"multilevel\" />\n"
       "</w:abstractNum>"},
      {"level without suffix", built(level::Level(2, 5, "decimal", "%3.<", "left")),
       "<w:lvl w:ilvl=\"2\"><w:start w:val=\"5\" /><w:numFmt w:val=\"decimal\" />"
       "<w:lvlText w:val=\"%3.&lt;\" /><w:lvlJc w:val=\"left\" /><w:pPr /></w:lvl>"},
      {"level with a suffix", built(level::Level(0, 1, "none", "", "left").suffix("a&b")),
       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\" /><w:numFmt w:val=\"none\" />"
       "<w:suff w:val=\"a&amp;b\" /><w:lvlText w:val=\"\" /><w:lvlJc w:val=\"left\" /><w:pPr />"
       "</w:lvl>"},
      {"picture without a link",
       [unlinked] {
         // Compares only the start of the drawing. If the marker were missing, find would return
         // npos and substr would keep the whole text, so the row would fail rather than pass by
         // accident. The expected string ends with the six spaces that indent the marker.
         const std::string xml = unlinked.build();
         return xml.substr(0, xml.find("<a:graphicFrameLocks"));
       },
       "<w:drawing>\n  <wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">\n"
       "    <wp:extent cx=\"9525\" cy=\"19050\" />\n"
       "    <wp:effectExtent b=\"0\" l=\"0\" r=\"0\" t=\"0\" />\n"
       "    <wp:docPr id=\"1\" name=\"Figure\" descr=\"\" title=\"t&amp;\" />\n"
       "    <wp:cNvGraphicFramePr>\n      "},
      {"picture name",
       [unlinked] {
         // Cuts out the single line holding the picture's own properties. If that tag were absent,
         // substr would throw on the npos position and the test would fail.
         const std::string xml = unlinked.build();
         const std::size_t at = xml.find("<pic:cNvPr");
         return xml.substr(at, xml.find('\n', at) - at);
       },
       "<pic:cNvPr id=\"0\" name=\"&lt;p&gt;\" />"},
  };
  for (const BuildRow& row : rows) EXPECT_EQ(row.build(), row.expected) << row.label;
  // Checked by searching for a fragment rather than by a row, because the revision id comes from a
  // process-wide counter and differs with what was built earlier.
  insert::Insert insertion(run::Run().add_text("x"));
  insertion.author = "\xC3\x89va & co";
  // No date was set, so the fragment expects the epoch as the default. The author's non-ASCII
  // bytes pass through unchanged while its ampersand is escaped.
  const std::string xml = insertion.build();
  EXPECT_NE(xml.find(" w:author=\"\xC3\x89va &amp; co\" w:date=\"1970-01-01T00:00:00Z\"><w:r>"),
            std::string::npos)
      << xml;
}

// The id of the first revision element in `xml`.
std::uint64_t revision_id(const std::string& xml) {
  // The pattern is seven characters long including its leading space and opening quote, hence the
  // offset of 7 below. For " w:id=\"12\"" the parse starts at 1 and stops at the closing quote,
  // giving 12.
  const std::size_t at = xml.find(" w:id=\"");
  // Has to be EXPECT, because the ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_NE(at, std::string::npos) << xml;
  return std::stoull(xml.substr(at + 7));
}

// The counter is shared by the whole process and never reset, so only the
// differences between ids are fixed.
TEST(ModelBuilds, RevisionsTakeConsecutiveIds) {
  // Built twice from the same object to show that an id is taken at each build, not at
  // construction. Building one element again therefore gives different XML.
  const insert::Insert ins;
  const std::string first = ins.build();
  const std::string between = delete_::Delete{}.build();
  const std::string second = ins.build();
  // rfind with position 0 can match only at the very start, so this is a prefix test. It confirms
  // which element was built before its id is parsed.
  ASSERT_EQ(first.rfind("<w:ins w:id=", 0), 0u) << first;
  ASSERT_EQ(between.rfind("<w:del w:id=", 0), 0u) << between;
  // If the first id is 5, the deletion must get 6, the second build 7, and the counter then stands
  // at 8, the next id to hand out. A revision built on another thread in between would break these
  // sums.
  const std::uint64_t base = revision_id(first);
  EXPECT_EQ(revision_id(between), base + 1);
  EXPECT_EQ(revision_id(second), base + 2);
  EXPECT_EQ(ooxpack::documents::history_id::HISTORY_ID.load(), base + 3);
}

TEST(ModelTypes, WordsParseToTheirVariants) {
  using ooxpack::types::alignment_type::AlignmentType;
  using ooxpack::types::border_type::BorderType;
  namespace alignment = ooxpack::types::alignment_type;
  namespace border = ooxpack::types::border_type;
  // The last three rows show the fallback: a word that is not recognised gives Single, not None.
  // Matching is case sensitive, so "Double" also falls back.
  const std::vector<std::pair<std::string_view, BorderType>> borders = {
      {"nil", BorderType::Nil},
      {"none", BorderType::None},
      {"single", BorderType::Single},
      {"thick", BorderType::Thick},
      {"double", BorderType::Double},
      {"dotted", BorderType::Dotted},
      {"dashed", BorderType::Dashed},
      {"dotDash", BorderType::DotDash},
      {"dotDotDash", BorderType::DotDotDash},
      {"triple", BorderType::Triple},
      {"wave", BorderType::Single},
      {"Double", BorderType::Single},
      {"", BorderType::Single},
  };
  for (const auto& [word, type] : borders) EXPECT_EQ(border::from_str(word), type) << word;
  // Unlike borders, an unknown alignment stays visible as Unsupported. That includes "start", the
  // wrongly cased "Center" and the empty word.
  const std::vector<std::pair<std::string_view, AlignmentType>> alignments = {
      {"center", AlignmentType::Center},
      {"left", AlignmentType::Left},
      {"right", AlignmentType::Right},
      {"both", AlignmentType::Both},
      {"justified", AlignmentType::Justified},
      {"start", AlignmentType::Unsupported},
      {"unsupported", AlignmentType::Unsupported},
      {"Center", AlignmentType::Unsupported},
      {"", AlignmentType::Unsupported},
  };
  for (const auto& [word, type] : alignments) EXPECT_EQ(alignment::from_str(word), type) << word;
  // Goes from word to variant and back: the property stores the alignment so that it reads as the
  // same word it was parsed from.
  EXPECT_EQ(paragraph_property::ParagraphProperty().align(alignment::from_str("both")).align(),
            "both");
}

// The start marker reaches its comment through held_comment. Copying the marker must copy the
// comment too, or an edit through one copy would show up in the other.
TEST(ModelValues, CommentRangeStartCopiesItsCommentDeeply) {
  comment::Comment c{paragraph::Paragraph().add_run(run::Run().add_text("x")), "me", "now", 2};
  comment_range_start::CommentRangeStart start(2, c);
  comment_range_start::CommentRangeStart copy = start;
  // Both markers have the id 2, so the inequality checked below can come only from the comment
  // they hold.
  copy.held_comment->author = "someone else";
  EXPECT_EQ(start.comment(), c);
  EXPECT_NE(copy, start);
  // A comment may hold a paragraph that opens another comment.
  paragraph::Paragraph nested;
  // Appends a copy of start, so the types nest as marker, comment, paragraph, marker. Indirection
  // through held_comment is what lets a type contain itself this way.
  nested.children.emplace_back(start);
  comment::Comment outer{nested, "a", "b", 3};
  const paragraph::ParagraphChild child(comment_range_start::CommentRangeStart(3, outer));
  // Fixes the position of CommentRangeStart among the alternatives of ParagraphChild. Reordering
  // or inserting alternatives ahead of it changes this number.
  EXPECT_EQ(child.index(), 5u);
  // Only the id is written at the marker. The comment's author, date and paragraphs do not appear
  // in the paragraph's XML.
  EXPECT_EQ(child.build(), R"(<w:commentRangeStart w:id="3" />)");
}

// Runs laid out straight as bytes must be the runs built as Runs, byte for
// byte, whatever the formatting and however hostile the text.
TEST(WrittenRuns, AreLaidOutAsTheSameRunsBuilt) {
  // Three property sets cover different branches: toggles switched on, toggles explicitly off, and
  // the valued properties. The style holds a quote and an ampersand so that attribute escaping is
  // compared as well.
  run_property::RunProperty all = run_property::RunProperty().style("Code\"&");
  all.bold = true;
  all.bold_cs = true;
  all.italic = true;
  all.italic_cs = true;
  all.strike = true;
  all.vert_align = "superscript";
  all.rtl = true;
  // These toggles are set to false rather than left unset, so they must still be written, with
  // w:val="false". The empty vert_align likewise checks a value that is present but blank.
  run_property::RunProperty off;
  off.bold = false;
  off.italic = false;
  off.strike = false;
  off.rtl = false;
  off.vert_align = "";
  run_property::RunProperty others;
  others.run_fonts = run_fonts::RunFonts().ascii("A").cs("B");
  others.vanish = true;
  others.sz = 24;
  others.sz_cs = 0;
  // The color setter is called on an rvalue and hands the object back, so the property is moved
  // through it and assigned to itself again.
  others = std::move(others).color("FF0000");
  others.highlight = "yellow";
  others.underline = "single";
  // Covers empty text, outer spaces, markup, an embedded NUL, malformed UTF-8, noncharacters,
  // control characters, right-to-left letters and a long run. The explicit length 8 keeps the
  // bytes after the NUL, which a plain literal would lose. One literal is split before "character"
  // because its "c" would otherwise be read as another hex digit of the escape.
  const std::string texts[] = {"",
                               "plain words",
                               " lead and trail ",
                               "<&>\"'",
                               std::string("nul\0byte", 8),
                               "bad \xFF\xFE utf-8 \xC3",
                               "non\xEF\xBF\xBE"
                               "character\xEF\xBF\xBF",
                               "tab\tline\nfeed\rreturn\x01\x1F",
                               "\u05D0\u05D1 right to left",
                               std::string(100000, 'x')};
  // Three property sets times ten texts give thirty combinations, each starting with its own empty
  // WrittenRuns.
  for (const auto* property : {&off, &all, &others}) {
    for (const std::string& text : texts) {
      // Names the text in any failure below, cut to 20 bytes so that the 100000-character case
      // does not flood the trace.
      SCOPED_TRACE(text.substr(0, 20));
      written_runs::WrittenRuns written;
      // The formatting is passed with each call rather than stored, so runs with different
      // properties can follow one another in the same buffer.
      written.add_text(property->format(), text);
      run::Run run;
      run.run_property = *property;
      run.children.emplace_back(text::Text{text, true});
      EXPECT_EQ(written.bytes(), run.build());
      // Further runs follow the first, and break and note reference runs
      // are laid out as built too.
      written.add_break(property->format(), br::BreakType::TextWrapping);
      // The built side needs a separate Run for each piece, since each add call on the written
      // side opens and closes a run of its own. The buffer must then equal the builds joined in
      // the order of the calls.
      run::Run line_break;
      line_break.run_property = *property;
      line_break.children.emplace_back(br::Break{br::BreakType::TextWrapping});
      EXPECT_EQ(written.bytes(), run.build() + line_break.build());
      // The largest 64-bit id, with 20 digits, checks that the direct layout has room for the
      // longest number and does not narrow it.
      written.add_footnote_reference(property->format(), 18446744073709551615u);
      run::Run reference;
      reference.run_property = *property;
      reference.children.emplace_back(footnote_reference::FootnoteReference{18446744073709551615u});
      EXPECT_EQ(written.bytes(), run.build() + line_break.build() + reference.build());
      // A copy keeps the bytes, and a paragraph writes them as they are.
      const written_runs::WrittenRuns copy = written;
      EXPECT_EQ(copy, written);
      EXPECT_EQ(paragraph::ParagraphChild(copy).build(), written.bytes());
    }
  }
}

}  // namespace
