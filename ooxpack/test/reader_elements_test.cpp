// The element readers: runs, paragraphs, hyperlinks, tracked changes,
// content controls, drawings, formulas and tables, read from snippets.
#include <gtest/gtest.h>

#include "ooxpack/reader/document.hpp"
#include "ooxpack/reader/drawing.hpp"
#include "ooxpack/reader/field.hpp"
#include "ooxpack/reader/hyperlink.hpp"
#include "ooxpack/reader/math.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/run.hpp"
#include "ooxpack/reader/table.hpp"
#include "reader_failures.hpp"

namespace {

namespace el = ooxpack::documents::elements;
namespace r = ooxpack::reader;
using reader_support::read_first;

el::run::Run run_of(std::string_view xml) {
  auto result = read_first<el::run::Run>(xml, "r", r::run::read);
  EXPECT_EQ(result.index(), 0u) << r::errors::debug_text(std::get<1>(result));
  return result.index() == 0 ? std::get<0>(result) : el::run::Run();
}

// Reads a paragraph; its text boxes' paragraphs are dropped.
el::paragraph::Paragraph read_paragraph(r::xml_reader::EventReader& reader,
                                        const r::xml_reader::Attributes& attributes) {
  std::vector<el::paragraph::Paragraph> text_boxes;
  return r::paragraph::read(reader, attributes, text_boxes);
}

el::paragraph::Paragraph paragraph_of(std::string_view xml) {
  auto result = read_first<el::paragraph::Paragraph>(xml, "p", read_paragraph);
  EXPECT_EQ(result.index(), 0u) << r::errors::debug_text(std::get<1>(result));
  return result.index() == 0 ? std::get<0>(result) : el::paragraph::Paragraph();
}

// The failure text of reading the first element `local` with `read`, or "ok".
template <class T, class Read>
std::string failure_of(std::string_view xml, std::string_view local, Read read) {
  auto result = read_first<T>(xml, local, read);
  return result.index() == 0 ? "ok" : r::errors::debug_text(std::get<1>(result));
}

// A compact form of a run's children: T[text], D[text], tab, br0..3, fn1,
// en1, pic(rid,name), drawing.
std::string children_of(const el::run::Run& run) {
  std::string out;
  for (const auto& child : run.children) {
    if (!out.empty()) out += " ";
    if (auto* t = std::get_if<el::text::Text>(&child)) out += "T[" + t->text + "]";
    if (auto* t = std::get_if<el::delete_text::DeleteText>(&child)) out += "D[" + t->text + "]";
    if (std::holds_alternative<el::tab::Tab>(child)) out += "tab";
    if (auto* b = std::get_if<el::br::Break>(&child)) {
      out += "br" + std::to_string(static_cast<int>(b->break_type));
    }
    if (auto* f = std::get_if<el::footnote_reference::FootnoteReference>(&child)) {
      out += "fn" + std::to_string(f->id);
    }
    if (auto* f = std::get_if<el::endnote_reference::EndnoteReference>(&child)) {
      out += "en" + std::to_string(f->id);
    }
    if (auto* d = std::get_if<el::drawing::Drawing>(&child)) {
      if (d->drawing_data) {
        const auto& id = std::get<el::drawing::PicId>(*d->drawing_data);
        out += "pic(" + id.rid + "," + id.name + ")";
      } else {
        out += "drawing";
      }
    }
  }
  return out;
}

TEST(RunReader, ChildrenInOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<w:r><w:t xml:space='preserve'>   </w:t></w:r>", "T[   ]"},
      {"<w:r><w:t>a &amp; b</w:t><w:t>c</w:t></w:r>", "T[a & b] T[c]"},
      {"<w:r><w:fldChar w:fldCharType='begin'/><w:instrText>HYPERLINK x</w:instrText></w:r>", ""},
      {"<w:r><w:t><![CDATA[lost]]></w:t></w:r>", ""},
      {"<w:r><w:tab/><w:br w:type='page'/><w:br/><w:br w:clear='all'/>"
       "<w:br w:type='column'/></w:r>",
       "tab br0 br2 br3 br1"},
      {"<w:r><w:footnoteReference w:customMarkFollows='1' w:id='2'/><w:t>*</w:t><w:t>x</w:t></w:r>",
       "fn2 T[x]"},
      {"<w:r><w:footnoteReference w:id='2' w:customMarkFollows='true'/><w:t>*</w:t></w:r>",
       "fn2 T[*]"},
      {"<w:r><w:endnoteReference w:id='+4'/></w:r>", "en4"},
      {"<w:r><mc:AlternateContent><mc:Choice Requires='wps'><w:drawing><a:blip r:embed='rId1'/>"
       "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:imagedata r:id='rId2'/></w:pict>"
       "</mc:Fallback></mc:AlternateContent></w:r>",
       "pic(rId1,)"},
      // WordprocessingML is known by its namespace, whatever the prefix.
      {"<ns0:r><ns0:rPr><ns0:b/></ns0:rPr><ns0:t>x</ns0:t></ns0:r>", "T[x]"},
      {"<w:r><w:delText>gone</w:delText></w:r>", "D[gone]"},
      {"<w:r><w:t>a</w:t><w:ruby><w:t>in</w:t></w:ruby></w:r>", "T[a] T[in]"},
      // Hyphens are characters; an embedded object shows its preview picture.
      {"<w:r><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t><w:softHyphen/></w:r>",
       "T[a] T[\u2011] T[b] T[\u00AD]"},
      {"<w:r><w:object><v:shape><v:imagedata r:id='rId4' o:title='Chart'/></v:shape>"
       "<o:OLEObject r:id='rId5'/></w:object><w:t>x</w:t></w:r>",
       "pic(rId4,Chart) T[x]"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(children_of(run_of(xml)), expected);
  }
  EXPECT_EQ(failure_of<el::run::Run>("<w:r><w:footnoteReference/></w:r>", "r", r::run::read),
            "XMLReadError (a note reference without its id)");
  // A reference whose id is no note id is left out; the run stays.
  EXPECT_EQ(children_of(run_of("<w:r><w:footnoteReference w:id='-3'/><w:t>a</w:t></w:r>")), "T[a]");
  EXPECT_EQ(failure_of<el::run::Run>("<w:r><w:t>unclosed</w:r>", "r", r::run::read),
            "XMLReadError (line 1, column 761: mismatched tag)");
}

TEST(RunReader, Properties) {
  auto p = run_of(
               "<w:r><w:rPr><w:b w:val='0'/><w:i/><w:strike w:val='off'/><w:vanish w:val='0'/>"
               "<w:sz w:val='24'/><w:szCs w:val='30'/><w:color w:val='auto'/>"
               "<w:u w:val='none'/><w:vertAlign w:val='superscript'/>"
               "<w:rStyle w:val='Emph'/><w:highlight w:val='yellow'/>"
               "<w:rFonts w:ascii='Arial' w:hint='eastAsia'/><w:webHidden/></w:rPr></w:r>")
               .run_property;
  EXPECT_EQ(p.bold, false);
  EXPECT_FALSE(p.bold_cs);
  EXPECT_EQ(p.italic, true);
  EXPECT_TRUE(p.italic_cs);
  EXPECT_EQ(p.strike, false);
  EXPECT_FALSE(p.vanish);
  EXPECT_TRUE(p.web_hidden);
  EXPECT_EQ(p.sz, 24u);
  EXPECT_FALSE(p.sz_cs);
  EXPECT_EQ(p.color(), "auto");
  EXPECT_EQ(p.underline, "none");
  EXPECT_EQ(p.vert_align, "superscript");
  EXPECT_EQ(p.style(), "Emph");
  EXPECT_EQ(p.highlight, "yellow");
  ASSERT_TRUE(p.run_fonts);
  EXPECT_EQ(p.run_fonts->ascii(), "Arial");
  EXPECT_FALSE(p.run_fonts->east_asia());
  EXPECT_FALSE(p.run_fonts->hansi());

  p = run_of("<w:r><w:rPr><w:b/></w:rPr></w:r>").run_property;
  EXPECT_EQ(p.bold, true);
  EXPECT_TRUE(p.bold_cs);
  // Each switch is off with "false", "0" or "off", on with any other value.
  for (const auto& [value, on] : std::vector<std::pair<std::string, bool>>{{"off", false},
                                                                           {"false", false},
                                                                           {"0", false},
                                                                           {"on", true},
                                                                           {"1", true},
                                                                           {"true", true}}) {
    SCOPED_TRACE(value);
    p = run_of("<w:r><w:rPr><w:b w:val='" + value + "'/><w:i w:val='" + value +
               "'/><w:strike w:val='" + value + "'/><w:vanish w:val='" + value +
               "'/><w:webHidden w:val='" + value + "'/></w:rPr></w:r>")
            .run_property;
    EXPECT_EQ(p.bold, on);
    EXPECT_EQ(p.italic, on);
    EXPECT_EQ(p.strike, on);
    EXPECT_EQ(p.vanish, on);
    EXPECT_EQ(p.web_hidden, on);
  }
  // A second w:rPr replaces the first.
  p = run_of("<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:r>").run_property;
  EXPECT_FALSE(p.bold);
  EXPECT_EQ(p.italic, true);
  // Value elements without any attribute are skipped, not a crash.
  p = run_of("<w:r><w:rPr><w:sz/><w:color/><w:rStyle/><w:u/></w:rPr></w:r>").run_property;
  EXPECT_EQ(p, el::run_property::RunProperty());
  p = run_of("<w:r><w:rPr><w:sz w:val='12.5x'/><w:i/></w:rPr></w:r>").run_property;
  EXPECT_FALSE(p.sz);
  EXPECT_EQ(p.italic, true);
}

TEST(ParagraphReader, Properties) {
  auto p = paragraph_of(
               "<w:p w14:paraId='1'><w:pPr><w:pStyle w:val='Heading1'/><w:numPr><w:ilvl w:val='1'/>"
               "<w:numId w:val='3'/></w:numPr><w:contextualSpacing w:val='0'/><w:jc w:val='start'/>"
               "<w:spacing w:line='240' w:lineRule='auto'/><w:ind w:left='720' w:hanging='360'/>"
               "<w:textAlignment w:val='top'/></w:pPr></w:p>")
               .property;
  EXPECT_EQ(p.style(), "Heading1");
  ASSERT_TRUE(p.numbering_property);
  EXPECT_EQ(p.numbering_property->num_id, 3u);
  EXPECT_EQ(p.numbering_property->ilvl, 1u);
  EXPECT_TRUE(p.contextual_spacing);
  EXPECT_EQ(p.align(), "unsupported");
  ASSERT_TRUE(p.spacing);
  EXPECT_FALSE(p.spacing->before);
  EXPECT_EQ(p.indent->start, 720);
  EXPECT_EQ(p.text_alignment, "top");

  p = paragraph_of("<w:p><w:pPr><w:numPr><w:numId w:val='3'/></w:numPr></w:pPr></w:p>").property;
  EXPECT_FALSE(p.numbering_property);

  // Shading and character spacing inside the mark's run properties replace
  // the paragraph's.
  p = paragraph_of(
          "<w:p><w:pPr><w:spacing w:before='10'/><w:rPr><w:shd w:fill='FF0000'/>"
          "<w:spacing w:val='5'/></w:rPr></w:pPr></w:p>")
          .property;
  EXPECT_EQ(p.shading->fill, "FF0000");
  EXPECT_EQ(p.spacing, el::spacing::Spacing());
  EXPECT_FALSE(p.run_property);

  // The change record's properties apply too; its end tag ends the
  // properties, the outer one is passed over.
  auto para = paragraph_of(
      "<w:p><w:pPr><w:pStyle w:val='A'/><w:pPrChange w:id='1'><w:pPr><w:pStyle w:val='B'/>"
      "</w:pPr></w:pPrChange></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
  EXPECT_EQ(para.property.style(), "B");
  EXPECT_EQ(para.children.size(), 1u);

  p = paragraph_of(
          "<w:p><w:pPr><w:pBdr><w:top w:val='single' w:sz='4' w:space='1' "
          "w:color='auto'/><w:bottom/><w:between w:val='double'/></w:pBdr></w:pPr></w:p>")
          .property;
  ASSERT_TRUE(p.borders);
  ASSERT_TRUE(p.borders->top);
  EXPECT_EQ(p.borders->top->size, 4u);
  EXPECT_EQ(p.borders->top->space, 0u);
  EXPECT_EQ(p.borders->top->color, "auto");
  ASSERT_TRUE(p.borders->bottom);
  EXPECT_EQ(p.borders->bottom->size, 2u);
  EXPECT_EQ(p.borders->bottom->color, "000000");
  EXPECT_FALSE(p.borders->left);

  // Elements that take their first attribute but have none are skipped.
  p = paragraph_of("<w:p><w:pPr><w:pStyle/><w:jc/></w:pPr><w:commentRangeEnd/></w:p>").property;
  EXPECT_FALSE(p.style());
  EXPECT_FALSE(p.align());
}

// The kinds of a paragraph's children, by variant index, and their detail.
std::string kinds_of(const el::paragraph::Paragraph& p) {
  static const char* names[] = {"run", "ins", "del",  "bs",   "be",
                                "crs", "cre", "link", "math", "sdt"};
  std::string out;
  for (const auto& c : p.children) {
    if (!out.empty()) out += " ";
    if (auto* m = std::get_if<el::math::Math>(&c); m != nullptr && m->display) out += "display ";
    out += names[c.index()];
    if (auto* b = std::get_if<el::bookmark_start::BookmarkStart>(&c)) {
      out += "(" + std::to_string(b->id) + "," + b->name + ")";
    }
    if (auto* e = std::get_if<el::comment_range_end::CommentRangeEnd>(&c)) {
      out += "(" + std::to_string(e->id) + ")";
    }
    if (auto* m = std::get_if<el::math::Math>(&c)) out += "[" + m->text + "]";
    if (auto* run = std::get_if<el::run::Run>(&c)) out += "[" + children_of(*run) + "]";
  }
  return out;
}

// A piece of a link's text in compact form: a run's children, a formula's
// markup in brackets (after "display " for a displayed one).
std::string piece_of(const el::hyperlink::HyperlinkChild& piece) {
  if (const auto* run = std::get_if<el::run::Run>(&piece)) return children_of(*run);
  const auto& formula = std::get<el::math::Math>(piece);
  return (formula.display ? "display [" : "[") + formula.text + "]";
}

// A link's compact form: its target, anchor and runs and formulas.
std::string link_of(const el::paragraph::Paragraph& p) {
  std::string out;
  for (const auto& c : p.children) {
    if (!out.empty()) out += " ";
    if (auto* run = std::get_if<el::run::Run>(&c)) {
      out += "[" + children_of(*run) + "]";
    } else if (auto* link = std::get_if<el::hyperlink::Hyperlink>(&c)) {
      out += "link(" + link->target.value_or("") + "#" + link->anchor().value_or("") + ")[";
      for (const auto& piece : link->children) out += piece_of(piece) + ";";
      out += "]";
    } else if (std::holds_alternative<el::delete_::Delete>(c)) {
      out += "del";
    } else if (auto* ins = std::get_if<el::insert::Insert>(&c)) {
      out += "ins[" + children_of(ins->run) + "]";
    } else {
      out += "other";
    }
  }
  return out;
}

TEST(ParagraphReader, FieldsAndMovedText) {
  const auto field = [](std::string instruction, std::string result) {
    return "<w:r><w:fldChar w:fldCharType='begin'/><w:instrText>" + instruction +
           "</w:instrText><w:fldChar w:fldCharType='separate'/></w:r>" + result +
           "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<w:p><w:fldSimple w:instr=' HYPERLINK \"http://a\" '><w:r><w:t>a</w:t></w:r>"
       "</w:fldSimple></w:p>",
       "link(http://a#)[T[a];]"},
      {"<w:p>" + field("HYPERLINK \\l \"b\"", "<w:r><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r>") +
           "<w:r><w:t>z</w:t></w:r></w:p>",
       "link(#b)[T[x];T[y];] [T[z]]"},
      // A field inside a link's result is part of it; a link inside a link
      // starts its own, and the outer one goes on after it.
      {"<w:p>" +
           field("HYPERLINK http://o", "<w:r><w:t>1</w:t></w:r>" +
                                           field("HYPERLINK http://i", "<w:r><w:t>2</w:t></w:r>") +
                                           field("PAGE", "<w:r><w:t>3</w:t></w:r>")) +
           "</w:p>",
       "link(http://o#)[T[1];] link(http://i#)[T[2];] link(http://o#)[T[3];]"},
      // The instruction is never text, nor a field nested in it.
      {"<w:p><w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:instrText>IF </w:instrText>"
       "</w:r>" +
           field("MERGEFIELD x", "<w:r><w:t>code</w:t></w:r>") +
           "<w:r><w:fldChar w:fldCharType='separate'/></w:r><w:r><w:t>shown</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType='end'/></w:r></w:p>",
       "[T[shown]]"},
      // A field left open ends with its paragraph; an end without a begin is
      // nothing.
      {"<w:p>" + std::string("<w:r><w:fldChar w:fldCharType='end'/><w:t>a</w:t></w:r>") +
           "<w:r><w:fldChar w:fldCharType='begin'/><w:instrText>HYPERLINK h</w:instrText>"
           "<w:fldChar w:fldCharType='separate'/><w:t>b</w:t></w:r></w:p>",
       "[T[a]] link(h#)[T[b];]"},
      // Content that is not a run inside a link's result keeps its place.
      {"<w:p>" +
           field("HYPERLINK h",
                 "<w:r><w:t>a</w:t></w:r><w:ins><w:r><w:t>i</w:t></w:r></w:ins>"
                 "<w:r><w:t>b</w:t></w:r>") +
           "</w:p>",
       "link(h#)[T[a];] ins[T[i]] link(h#)[T[b];]"},
      // A formula inside a link's result is the link's text in its place,
      // one in a display block marked so; one in the instruction is not.
      {"<w:p>" +
           field("HYPERLINK h",
                 "<w:r><w:t>a</w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"
                 "<w:r><w:t>b</w:t></w:r><m:oMathPara><m:oMath><m:r><m:t>y</m:t></m:r>"
                 "</m:oMath></m:oMathPara>") +
           "<m:oMath><m:r><m:t>z</m:t></m:r></m:oMath></w:p>",
       "link(h#)[T[a];[<m:r><m:t>x</m:t></m:r>];T[b];display [<m:r><m:t>y</m:t></m:r>];] "
       "other"},
      {"<w:p><w:fldSimple w:instr='HYPERLINK h'><w:r><w:t>a</w:t></w:r><m:oMath><m:r>"
       "<m:t>x</m:t></m:r></m:oMath></w:fldSimple></w:p>",
       "link(h#)[T[a];[<m:r><m:t>x</m:t></m:r>];]"},
      {"<w:p><w:moveFrom w:id='1'><w:r><w:t>old</w:t></w:r></w:moveFrom>"
       "<w:moveTo w:id='2'><w:r><w:t>new</w:t></w:r></w:moveTo></w:p>",
       "del ins[T[new]]"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(link_of(paragraph_of(xml)), expected);
  }
}

TEST(FieldInstructions, HyperlinkTargetsAndBookmarks) {
  struct Case {
    std::string instruction;
    std::string expected;  // "none", or target "#" anchor
  };
  const std::vector<Case> cases = {
      {" HYPERLINK \"https://example.org/a b\" ", "https://example.org/a b#"},
      {"hyperlink https://x \\o \"tip\" \\t \"_blank\"", "https://x#"},
      {"HYPERLINK \\l \"_Toc12\"", "#_Toc12"},
      {"HYPERLINK \"doc.docx\" \\l \"part\" \\n", "doc.docx#part"},
      {"HYPERLINK \\m \"https://y\"", "https://y#"},
      {"HYPERLINK", "#"},
      {"HYPERLINK \"unclosed", "unclosed#"},
      {"PAGEREF _Toc12 \\h", "none"},
      {"HYPERLINKS x", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const auto link = r::field::hyperlink_of(c.instruction);
    EXPECT_EQ(link ? link->target.value_or("") + "#" + link->anchor.value_or("") : "none",
              c.expected);
  }
}

TEST(ParagraphReader, ChildrenInOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<w:p><w:bookmarkStart w:id='0' w:name='top'/><w:bookmarkEnd w:id='0'/></w:p>",
       "bs(0,top) be"},
      {"<w:p><w:commentRangeStart w:id='3'/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd "
       "w:id='3'/></w:p>",
       "run[T[a]] cre(3)"},
      // The formulas of a display block are marked displayed.
      {"<w:p><m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><m:oMath><m:r><m:t>y</m:t>"
       "</m:r></m:oMath></m:oMathPara><m:oMath><m:r><m:t>z</m:t></m:r></m:oMath></w:p>",
       "display math[<m:r><m:t>x</m:t></m:r>] display math[<m:r><m:t>y</m:t></m:r>] "
       "math[<m:r><m:t>z</m:t></m:r>]"},
      {"<w:p><w:fldSimple w:instr='PAGE'><w:r><w:t>1</w:t></w:r></w:fldSimple><w:smartTag>"
       "<w:r><w:t>2</w:t></w:r></w:smartTag><w:customXml><w:r><w:t>3</w:t></w:r></w:customXml>"
       "</w:p>",
       "run[T[1]] run[T[2]] run[T[3]]"},
      {"<w:p><w:ins w:id='1'><w:r><w:t>a</w:t></w:r></w:ins><w:del w:id='2'><w:r><w:delText>b"
       "</w:delText></w:r></w:del></w:p>",
       "ins del"},
      {"<w:p><w:sdt><w:sdtPr><w:alias w:val='x'/></w:sdtPr><w:sdtContent><w:r><w:t>a</w:t></w:r>"
       "<w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt></w:p>",
       "run[T[a]] run[T[b]]"},
      // Paragraphs and runs inside unknown run content are looked through;
      // their end tags do not end the outer run or paragraph.
      {"<w:p><w:r><w:ruby><w:p><w:r><w:t>in</w:t></w:r></w:p></w:ruby><w:t>x</w:t></w:r>"
       "<w:r><w:t>after</w:t></w:r></w:p>",
       "run[T[in] T[x]] run[T[after]]"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(kinds_of(paragraph_of(xml)), expected);
  }
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"<w:p><w:bookmarkStart w:name='x'/></w:p>",
       "XMLReadError (a bookmark without its id or name)"},
      {"<w:p><w:bookmarkStart w:id='1'/></w:p>",
       "XMLReadError (a bookmark without its id or name)"},
      {"<w:p><w:bookmarkEnd/></w:p>", "XMLReadError (a bookmark without its id)"},
      // An id or measure that is no number is left out.
      {"<w:p><w:bookmarkEnd w:id='1x'/></w:p>", "ok"},
      {"<w:p><w:bookmarkStart w:id='-' w:name='x'/></w:p>", "ok"},
      {"<w:p><w:commentRangeEnd w:id=''/></w:p>", "ok"},
      {"<w:p><w:pPr><w:ind w:left='1.5.0'/></w:pPr></w:p>", "ok"},
      {"<w:p><w:r><w:t>x</w:t></w:p>", "XMLReadError (line 1, column 765: mismatched tag)"},
  };
  for (const auto& [xml, expected] : failures) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(failure_of<el::paragraph::Paragraph>(xml, "p", read_paragraph), expected);
  }
}

// Any integer is a valid range id; one the model cannot hold (a negative id,
// as some word processors write) is left out with a warning, and the rest of
// the paragraph is read.
TEST(ParagraphReader, RangeIdsTheModelCannotHoldAreLeftOut) {
  testing::internal::CaptureStderr();
  const auto p = paragraph_of(
      "<w:p><w:bookmarkStart w:id='-1' w:name='_GoBack'/><w:r><w:t>a</w:t></w:r>"
      "<w:bookmarkEnd w:id='-1'/><w:commentRangeEnd w:id='99999999999999999999'/>"
      "<w:bookmarkStart w:id='+7' w:name='kept'/></w:p>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: The bookmark id -1 is negative or too large to keep; the id is left out\n"
            "Warning: The bookmark end id -1 is negative or too large to keep; the id is left "
            "out\n"
            "Warning: The comment range end id 99999999999999999999 is negative or too large to "
            "keep; the id is left out\n");
  EXPECT_EQ(kinds_of(p), "bs(0,_GoBack) run[T[a]] be cre(0) bs(7,kept)");
}

// The body of a main document part, one line per body paragraph.
std::string body_of(std::string_view body) {
  std::string out;
  for (const auto& child : r::document::from_xml(reader_support::document_xml(body)).children) {
    out += kinds_of(std::get<el::paragraph::Paragraph>(child)) + "\n";
  }
  return out;
}

TEST(ParagraphReader, TextBoxesFollowTheParagraphThatHoldsThem) {
  const std::string picture =
      "<w:r><w:drawing><wp:inline><a:blip r:embed='rIdP'/></wp:inline></w:drawing></w:r>";
  const auto text_box = [](std::string_view inner) {
    return "<w:txbxContent>" + std::string(inner) + "</w:txbxContent>";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A drawing's text box holding a picture, with its VML fallback.
      {"<w:p><w:r><w:t>before</w:t></w:r><w:r><mc:AlternateContent><mc:Choice><w:drawing>"
       "<wp:anchor><wps:wsp xmlns:wps='x'><wps:txbx>" +
           text_box("<w:p><w:r><w:t>boxed</w:t></w:r></w:p><w:p>" + picture + "</w:p>") +
           "</wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>"
           "<v:textbox>" +
           text_box("<w:p><w:r><w:t>boxed</w:t></w:r></w:p>") +
           "</v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r><w:t>after"
           "</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>",
       "run[T[before]] run[drawing] run[T[after]]\nrun[T[boxed]]\nrun[pic(rIdP,)]\nrun[T[next]]\n"},
      // A VML text box alone, and one nested in a text box.
      {"<w:p><w:r><w:pict><v:shape><v:textbox>" +
           text_box("<w:p><w:r><w:t>outer</w:t></w:r><w:r><w:pict><v:textbox>" +
                    text_box("<w:p><w:r><w:t>inner</w:t></w:r></w:p>") +
                    "</v:textbox></w:pict></w:r></w:p>") +
           "</v:textbox></v:shape></w:pict></w:r><w:r><w:t>tail</w:t></w:r></w:p>",
       "run[drawing] run[T[tail]]\nrun[T[outer]] run[drawing]\nrun[T[inner]]\n"},
      // WordprocessingML bound to another prefix, and to the default namespace.
      {"<ns0:p><ns0:r><ns0:t>ns0</ns0:t></ns0:r></ns0:p>"
       "<p xmlns='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><r><t>plain</t>"
       "</r></p>",
       "run[T[ns0]]\nrun[T[plain]]\n"},
      // A name of another namespace is not WordprocessingML's.
      {"<w:p><x:r xmlns:x='other'><x:t>no</x:t></x:r><w:r><w:t>yes</w:t></w:r></w:p>",
       "run[T[yes]]\n"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(body_of(xml), expected);
  }
}

// The body's blocks read with the runs of one format joined.
std::string joined_body_of(std::string_view body) {
  std::string out;
  r::document::read_each(
      r::xml_reader::pieces_of(reader_support::document_xml(body)),
      [&](ooxpack::documents::document::DocumentChild child) {
        out += kinds_of(std::get<el::paragraph::Paragraph>(child)) + "\n";
      },
      r::document::Runs::Joined);
  return out;
}

TEST(ParagraphReader, JoinsRunsOfOneFormatWhenAsked) {
  const std::string bold = "<w:rPr><w:b/></w:rPr>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r><w:r><w:tab/><w:t>c</w:t></w:r></w:p>",
       "run[T[ab] tab T[c]]\n"},
      {"<w:p><w:r>" + bold + "<w:t>a</w:t></w:r><w:r w:rsidR='1'>" + bold +
           "<w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>",
       "run[T[ab]] run[T[c]]\n"},
      // Nothing between the runs is passed over.
      {"<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id='0' w:name='m'/><w:r><w:t>b</w:t>"
       "</w:r><w:hyperlink w:anchor='x'><w:r><w:t>c</w:t></w:r></w:hyperlink><w:r><w:t>d</w:t>"
       "</w:r></w:p>",
       "run[T[a]] bs(0,m) run[T[b]] link run[T[d]]\n"},
      {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>",
       "run[T[a]]\nrun[T[b]]\n"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(joined_body_of(xml), expected);
  }
  // As written, every run stays.
  EXPECT_EQ(body_of(cases[0].first), "run[T[a]] run[T[b]] run[tab T[c]]\n");
}

// A body's paragraphs read with the runs of one format joined and a long
// one handed on in pieces: each paragraph as its pieces and its rest, and
// the paragraph the pieces and the rest make together.
struct InPieces {
  std::vector<el::paragraph::Paragraph> pieces;
  el::paragraph::Paragraph rest;
  el::paragraph::Paragraph joined;
};
InPieces read_in_pieces(std::string_view body) {
  InPieces out;
  const r::paragraph::AddPiece add_piece = [&](el::paragraph::Paragraph piece) {
    out.pieces.push_back(std::move(piece));
  };
  r::document::read_each(
      r::xml_reader::pieces_of(reader_support::document_xml(body)),
      [&](ooxpack::documents::document::DocumentChild child) {
        out.rest = std::get<el::paragraph::Paragraph>(std::move(child));
      },
      r::document::Runs::Joined, &add_piece);
  for (const auto& piece : out.pieces) {
    out.joined.children.insert(out.joined.children.end(), piece.children.begin(),
                               piece.children.end());
  }
  out.joined.children.insert(out.joined.children.end(), out.rest.children.begin(),
                             out.rest.children.end());
  out.joined.property = out.rest.property;
  return out;
}

// The one paragraph of a body read whole, runs of one format joined.
el::paragraph::Paragraph joined_whole(std::string_view body) {
  el::paragraph::Paragraph whole;
  r::document::read_each(
      r::xml_reader::pieces_of(reader_support::document_xml(body)),
      [&](ooxpack::documents::document::DocumentChild child) {
        whole = std::get<el::paragraph::Paragraph>(std::move(child));
      },
      r::document::Runs::Joined);
  return whole;
}

std::string repeated(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// A paragraph of more children than a piece holds is handed on in pieces
// that, with the rest, are the paragraph read whole, each with the
// paragraph's properties and no more children than a piece holds, but for
// the hyperlink that an open field still gathers runs into and what follows
// it, which stay together until the field ends.
TEST(ParagraphReader, HandsOnALongParagraphInPieces) {
  const std::size_t piece = r::paragraph::PIECE_CHILDREN;
  const std::string pairs = repeated(
      "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t xml:space='preserve'> b</w:t></w:r>",
      piece * 2);
  const std::string style = "<w:pPr><w:pStyle w:val='H'/></w:pPr>";
  const std::string field_begin =
      "<w:r><w:fldChar w:fldCharType='begin'/><w:instrText>HYPERLINK "
      "\"https://e.org/\"</w:instrText>"
      "<w:fldChar w:fldCharType='separate'/></w:r>";
  const std::string field_end = "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
  const std::string bookmarks = repeated("<w:bookmarkEnd w:id='1'/>", piece * 2);
  struct Case {
    std::string name;
    std::string body;
    std::size_t least_pieces;
    std::size_t largest_piece;
  };
  const std::vector<Case> cases = {
      {"runs of two formats", "<w:p>" + style + pairs + "</w:p>", 3, piece},
      {"formulas and bookmarks",
       "<w:p>" + style +
           repeated("<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:bookmarkStart w:id='2' "
                    "w:name='b'/>",
                    piece * 2) +
           "</w:p>",
       3, piece},
      // The hyperlink of an open field is held back with all that follows
      // it until the field ends; the bookmarks after the end go on in pieces.
      {"a field's hyperlink among bookmarks",
       "<w:p>" + style + pairs + field_begin + "<w:r><w:t>link</w:t></w:r>" + bookmarks +
           "<w:r><w:t>more</w:t></w:r>" + field_end + bookmarks + "</w:p>",
       4, 3 * piece + 2},
      {"a short paragraph",
       "<w:p>" + style + repeated("<w:r><w:t>a</w:t></w:r>", piece * 4) + "</w:p>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InPieces read = read_in_pieces(c.body);
    const el::paragraph::Paragraph whole = joined_whole(c.body);
    EXPECT_EQ(read.joined, whole);
    EXPECT_GE(read.pieces.size(), c.least_pieces);
    EXPECT_EQ(read.pieces.empty(), c.least_pieces == 0);
    std::size_t largest = 0;
    EXPECT_EQ(read.rest.property.style(), std::optional<std::string>("H"));
    for (const auto& p : read.pieces) {
      EXPECT_EQ(p.property, whole.property);
      EXPECT_FALSE(p.children.empty());
      largest = std::max(largest, p.children.size());
    }
    EXPECT_LE(largest, c.largest_piece);
  }
  // Properties after the first piece are passed over: the pieces and the
  // rest keep those read before it.
  const InPieces late = read_in_pieces(
      "<w:p>" + style + pairs + "<w:pPr><w:pStyle w:val='Late'/></w:pPr>" + pairs + "</w:p>");
  ASSERT_FALSE(late.pieces.empty());
  EXPECT_EQ(late.rest.property.style(), std::optional<std::string>("H"));
  EXPECT_EQ(late.pieces.back().property.style(), std::optional<std::string>("H"));
  // Before any piece, the last properties are the paragraph's, as when it is read whole.
  const InPieces early = read_in_pieces(
      "<w:p>" + style + "<w:r><w:t>a</w:t></w:r><w:pPr><w:pStyle w:val='Late'/></w:pPr>" + pairs +
      "</w:p>");
  EXPECT_EQ(early.rest.property.style(), std::optional<std::string>("Late"));
  EXPECT_EQ(early.pieces.front().property.style(), std::optional<std::string>("Late"));
}

// A joined run, with a format or without, is cut once no text joins its
// children, so that a paragraph of such runs, each holding a break and a
// tab, still comes in pieces of bounded size. (Runs of a format were once
// kept whole.)
TEST(ParagraphReader, CutsAJoinedRunSoThatItsParagraphComesInPieces) {
  const std::size_t units = r::paragraph::PIECE_CHILDREN * 40;
  const auto runs_of = [](const el::paragraph::Paragraph& p) {
    std::vector<const el::run::Run*> runs;
    for (const auto& child : p.children) runs.push_back(&std::get<el::run::Run>(child));
    return runs;
  };
  for (const std::string format : {"", "<w:rPr><w:b/></w:rPr>"}) {
    SCOPED_TRACE(format);
    const std::string body =
        "<w:p>" +
        repeated("<w:r>" + format + "<w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/></w:r>", units) +
        "</w:p>";
    const InPieces read = read_in_pieces(body);
    EXPECT_EQ(read.joined, joined_whole(body));
    std::size_t children = 0;
    std::size_t largest_run = 0;
    std::size_t largest_piece = 0;
    for (const auto& piece : read.pieces) {
      std::size_t held = 0;
      for (const auto* run : runs_of(piece)) held += run->children.size();
      largest_piece = std::max(largest_piece, held);
    }
    for (const auto* run : runs_of(read.joined)) {
      children += run->children.size();
      largest_run = std::max(largest_run, run->children.size());
    }
    EXPECT_EQ(children, 4 * units);
    EXPECT_GE(read.pieces.size(), 1u);
    EXPECT_LE(largest_run, r::field::JOINED_RUN_CHILDREN + 4);
    EXPECT_LE(largest_piece, r::paragraph::PIECE_CHILDREN * (r::field::JOINED_RUN_CHILDREN + 4));
  }
}

TEST(ContainerReaders, HyperlinksChangesAndCheckBoxes) {
  auto p = paragraph_of(
      "<w:p><w:hyperlink r:id='rId5' w:history='1'><w:r><w:t>a</w:t></w:r><w:ins><w:r><w:t>b"
      "</w:t></w:r></w:ins></w:hyperlink><w:hyperlink w:anchor='_Toc1'/></w:p>");
  ASSERT_EQ(p.children.size(), 2u);
  const auto& link = std::get<el::hyperlink::Hyperlink>(p.children[0]);
  EXPECT_EQ(link.rid, "rId5");
  EXPECT_FALSE(link.anchor());
  EXPECT_FALSE(link.target);
  ASSERT_EQ(link.children.size(), 2u);
  EXPECT_EQ(piece_of(link.children[1]), "T[b]");
  const auto& anchor = std::get<el::hyperlink::Hyperlink>(p.children[1]);
  EXPECT_FALSE(anchor.rid);
  EXPECT_EQ(anchor.anchor(), "_Toc1");

  // Formulas in a link are its text among its runs, in order: the formulas
  // of a display block marked displayed, one in a wrapper found too, and the
  // math runs of a formula never read as the link's runs.
  const std::string x = "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>";
  const std::string y = "<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>";
  p = paragraph_of("<w:p><w:hyperlink w:anchor='f'><w:r><w:t>a </w:t></w:r>" + x +
                   "<w:r><w:t> b</w:t></w:r><m:oMathPara>" + x + y + "</m:oMathPara><w:smartTag>" +
                   y + "</w:smartTag></w:hyperlink></w:p>");
  EXPECT_EQ(link_of(p),
            "link(#f)[T[a ];[<m:r><m:t>x</m:t></m:r>];T[ b];display [<m:r><m:t>x</m:t></m:r>];"
            "display [<m:r><m:t>y</m:t></m:r>];[<m:r><m:t>y</m:t></m:r>];]");

  p = paragraph_of(
      "<w:p><w:ins w:id='1'><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:ins>"
      "<w:ins w:author='Ann' w:date='2020-01-01T00:00:00Z'/><w:del w:author='Bo'><w:r>"
      "<w:delText>c</w:delText></w:r></w:del></w:p>");
  // Every run of an insertion is kept, each as an insertion of its own; an
  // insertion without runs leaves nothing.
  ASSERT_EQ(p.children.size(), 3u);
  const auto& ins = std::get<el::insert::Insert>(p.children[0]);
  EXPECT_EQ(children_of(ins.run), "T[a]");
  EXPECT_EQ(ins.author, "unnamed");
  EXPECT_EQ(ins.date, "1970-01-01T00:00:00Z");
  EXPECT_EQ(children_of(std::get<el::insert::Insert>(p.children[1]).run), "T[b]");
  const auto& del = std::get<el::delete_::Delete>(p.children[2]);
  EXPECT_EQ(del.author, "Bo");
  EXPECT_EQ(children_of(del.run), "D[c]");

  auto box = [](std::string_view checked) {
    return "<w:p><w:sdt><w:sdtPr><w14:checkbox>" + std::string(checked) +
           "</w14:checkbox></w:sdtPr><w:sdtContent><w:r><w:t>\xE2\x98\x90</w:t></w:r>"
           "</w:sdtContent></w:sdt><w:r><w:t>task</w:t></w:r></w:p>";
  };
  const std::vector<std::pair<std::string, bool>> cases = {
      {"<w14:checked w14:val='1'/>", true},
      {"<w14:checked w14:val='0'/>", false},
      {"<w14:checked w14:val='false'/>", false},
      {"<w14:checked w14:val='off'/>", false},
      {"<w14:checked/>", true},
      {"", false}};
  for (const auto& [checked, expected] : cases) {
    SCOPED_TRACE(checked);
    p = paragraph_of(box(checked));
    ASSERT_EQ(kinds_of(p), "sdt run[T[task]]");
    const auto& control = std::get<el::structured_data_tag::StructuredDataTag>(p.children[0]);
    ASSERT_TRUE(control.check_box);
    EXPECT_EQ(control.check_box->checked, expected);
    EXPECT_EQ(control.children.size(), 1u);
    EXPECT_FALSE(control.id);
  }
}

TEST(DrawingReaders, PicturesFormulasAndFallbacks) {
  auto run = run_of(
      "<w:r><w:drawing><wp:anchor><wp:docPr id='5' name='Picture 1' descr='a cat' title='Cat'/>"
      "<a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id='0' name='cat.png'/>"
      "</pic:nvPicPr><pic:blipFill><a:blip r:link='rId3' r:embed='rId4'/></pic:blipFill>"
      "</pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing>"
      "<w:drawing><wp:inline><a:blip r:embed='rId8'/><a:blip r:link='rId9'/></wp:inline>"
      "</w:drawing><w:drawing><wp:inline><c:chart xmlns:c='u' r:id='rId2'/></wp:inline>"
      "</w:drawing><w:pict><v:shape><v:imagedata r:id='rId7' o:title='Logo'/></v:shape></w:pict>"
      "<w:pict><v:rect/></w:pict></w:r>");
  EXPECT_EQ(children_of(run), "pic(rId4,cat.png) pic(rId8,) drawing pic(rId7,Logo) drawing");
  const auto& first = std::get<el::drawing::Drawing>(run.children[0]);
  EXPECT_EQ(first.title, "Cat");
  EXPECT_EQ(first.descr, "a cat");
  EXPECT_FALSE(first.hyperlink_id);

  auto math = [](std::string_view inner) {
    auto result = read_first<el::math::Math>("<m:oMath>" + std::string(inner) + "</m:oMath>",
                                             "oMath", r::math::read);
    return result.index() == 0 ? std::get<0>(result).text : "failed";
  };
  EXPECT_EQ(math("<m:r><m:t>x</m:t></m:r>"), "<m:r><m:t>x</m:t></m:r>");
  EXPECT_EQ(math("<m:sSup><m:sSupPr><m:ctrlPr/></m:sSupPr><m:e/></m:sSup>"),
            "<m:sSup><m:sSupPr><m:ctrlPr /></m:sSupPr><m:e /></m:sSup>");
  EXPECT_EQ(math("<m:r><m:t>a&lt;b &amp; c</m:t></m:r>"), "<m:r><m:t>a&lt;b &amp; c</m:t></m:r>");
  EXPECT_EQ(math("<m:d><m:dPr><m:begChr m:val='&quot;'/></m:dPr></m:d>"),
            "<m:d><m:dPr><m:begChr m:val=\"&quot;\" /></m:dPr></m:d>");
  EXPECT_EQ(math("<m:r><m:t a='x&#10;y'>a&#13;b</m:t></m:r>"),
            "<m:r><m:t a=\"x&#xA;y\">a&#xD;b</m:t></m:r>");
  EXPECT_EQ(math("<m:r>\n  <m:t><![CDATA[<]]></m:t></m:r>"),
            "<m:r>\n  <m:t><![CDATA[<]]></m:t></m:r>");
}

TEST(TableReader, RowsCellsAndProperties) {
  auto result = read_first<el::table::Table>(
      "<w:tbl><w:tblPr><w:jc w:val='center'/><w:tblW w:w='5000' w:type='pct'/>"
      "<w:tblInd w:w='120' w:type='pct'/><w:tblBorders><w:top w:val='double' w:sz='12'/>"
      "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w='1440.7'/><w:gridCol w:w='2000'/>"
      "<w:gridCol w:w='3000'/></w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr>"
      "<w:tcW w:w='2400' w:type='dxa'/><w:vMerge/><w:gridSpan w:val='2'/><w:vAlign w:val='center'/>"
      "<w:tcBorders><w:top/><w:insideV w:sz='12' w:space='3'/></w:tcBorders></w:tcPr>"
      "<w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w='50.5' w:type='dxa'/>"
      "<w:vMerge w:val='restart'/></w:tcPr><w:p/></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:tcW/>"
      "</w:tcPr></w:tc></w:tr></w:tbl>",
      "tbl", r::table::read);
  ASSERT_EQ(result.index(), 0u) << r::errors::debug_text(std::get<1>(result));
  const auto& table = std::get<0>(result);
  using ooxpack::types::width_type::Width;
  using ooxpack::types::width_type::WidthType;
  EXPECT_EQ(table.property.align(), "center");
  EXPECT_EQ(table.property.width, (Width{5000, WidthType::Pct}));
  EXPECT_EQ(table.property.indent, (Width{120, WidthType::Dxa}));
  EXPECT_EQ(table.property.borders, el::table_borders::TableBorders());
  EXPECT_EQ(table.grid, (std::vector<std::int64_t>{1440, 2000, 3000}));
  ASSERT_EQ(table.rows.size(), 2u);
  ASSERT_EQ(table.rows[0].cells.size(), 2u);
  const auto& cell = table.rows[0].cells[0].property;
  EXPECT_EQ(cell.width, (Width{2400, WidthType::Dxa}));
  EXPECT_EQ(cell.vertical_merge->merge_type, el::vertical_merge::VMergeType::Continue);
  EXPECT_EQ(cell.grid_span, 2u);
  EXPECT_EQ(cell.vertical_align->align_type, el::vertical_align::VAlignType::Center);
  EXPECT_EQ(cell.borders->top->size, 2u);
  EXPECT_EQ(cell.borders->inside_v->size, 12u);
  EXPECT_EQ(cell.borders->inside_v->space, 0u);
  EXPECT_FALSE(cell.borders->left);
  EXPECT_EQ(table.rows[0].cells[0].children.size(), 1u);
  const auto& second = table.rows[0].cells[1].property;
  // A fractional width is rounded, as every measure is.
  EXPECT_EQ(second.width, (Width{51, WidthType::Dxa}));
  EXPECT_EQ(second.vertical_merge->merge_type, el::vertical_merge::VMergeType::Restart);
  EXPECT_EQ(table.rows[1].cells[0].property.width, (Width{0, WidthType::Auto}));

  const std::vector<std::pair<std::string, std::string>> failures = {
      {"<w:tbl><w:tblPr><w:jc w:val='distribute'/></w:tblPr></w:tbl>",
       "TypeError(unknown table justification \"distribute\")"},
      // A number that is no number is left out.
      {"<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val='x'/></w:tcPr></w:tc></w:tr></w:tbl>", "ok"},
      {"<w:tbl><w:tblGrid><w:gridCol w:w='wide'/></w:tblGrid></w:tbl>", "ok"},
      {"<w:tbl><w:tr><w:tc><w:tcPr><w:tcBorders><w:top w:space='-1'/></w:tcBorders></w:tcPr>"
       "</w:tc></w:tr></w:tbl>",
       "ok"},
      {"<w:tbl><w:tblPr><w:jc/></w:tblPr></w:tbl>", "ok"},
  };
  for (const auto& [xml, expected] : failures) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(failure_of<el::table::Table>(xml, "tbl", r::table::read), expected);
  }
  // LibreOffice writes the newer names "start" and "end".
  for (const auto& [word, align] : std::vector<std::pair<std::string, std::string>>{
           {"start", "left"}, {"end", "right"}, {"right", "right"}}) {
    auto read = read_first<el::table::Table>(
        "<w:tbl><w:tblPr><w:jc w:val='" + word + "'/></w:tblPr></w:tbl>", "tbl", r::table::read);
    ASSERT_EQ(read.index(), 0u) << word;
    EXPECT_EQ(std::get<0>(read).property.align(), align) << word;
  }
}

// What the strict conformance writes with a unit or as a percentage reads
// into the counts the model keeps: half-points, twips and fiftieths of a
// percent.
TEST(TableReader, StrictMeasuresAndPercentages) {
  EXPECT_EQ(run_of("<w:r><w:rPr><w:sz w:val='10.5pt'/></w:rPr></w:r>").run_property.sz, 21u);
  auto result = read_first<el::table::Table>(
      "<w:tbl><w:tblPr><w:tblW w:w='100%' w:type='pct'/><w:tblInd w:w='0.5in' w:type='dxa'/>"
      "</w:tblPr><w:tblGrid><w:gridCol w:w='1in'/><w:gridCol w:w='2.54cm'/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:tcW w:w='25%' w:type='pct'/></w:tcPr><w:p/></w:tc>"
      "<w:tc><w:tcPr><w:tcW w:w='3pc' w:type='dxa'/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
      "tbl", r::table::read);
  ASSERT_EQ(result.index(), 0u) << r::errors::debug_text(std::get<1>(result));
  const auto& table = std::get<0>(result);
  using ooxpack::types::width_type::Width;
  using ooxpack::types::width_type::WidthType;
  EXPECT_EQ(table.property.width, (Width{5000, WidthType::Pct}));
  EXPECT_EQ(table.property.indent, (Width{720, WidthType::Dxa}));
  EXPECT_EQ(table.grid, (std::vector<std::int64_t>{1440, 1440}));
  ASSERT_EQ(table.rows.at(0).cells.size(), 2u);
  EXPECT_EQ(table.rows[0].cells[0].property.width, (Width{1250, WidthType::Pct}));
  EXPECT_EQ(table.rows[0].cells[1].property.width, (Width{720, WidthType::Dxa}));
}

}  // namespace
