#include "ooxpack/xml_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/error.hpp"
#include "velmora/xml_text.hpp"

namespace {

using ooxpack::xml_builder::Attribute;
using ooxpack::xml_builder::XMLBuilder;

// A child whose bytes are given.
struct Fragment {
  std::string bytes;
  std::string build() const { return bytes; }
};

std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const velmora::Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

TEST(XMLBuilderLayout, FollowsTheWorkedExamples) {
  EXPECT_EQ(XMLBuilder().into_bytes(), "");
  EXPECT_EQ(XMLBuilder().open_paragraph_property().paragraph_style("Heading1").close().into_bytes(),
            "<w:pPr>\n  <w:pStyle w:val=\"Heading1\" />\n</w:pPr>");
  EXPECT_EQ(XMLBuilder()
                .open_paragraph({})
                .add_child(Fragment{"<A/>"})
                .add_child(Fragment{"<B/>"})
                .close()
                .into_bytes(),
            "<w:p><A/><B/></w:p>");
  EXPECT_EQ(XMLBuilder().declaration(true).open_settings().close().into_bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "/>");
}

TEST(XMLBuilderLayout, DeclarationForms) {
  EXPECT_EQ(XMLBuilder().declaration(std::nullopt).into_bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(XMLBuilder().declaration(false).into_bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
}

TEST(XMLBuilderLayout, NestsAndIndentsDirectChildren) {
  EXPECT_EQ(XMLBuilder()
                .open_table()
                .open_table_row()
                .open_table_cell()
                .close()
                .close()
                .close()
                .into_bytes(),
            "<w:tbl>\n  <w:tr>\n    <w:tc />\n  </w:tr>\n</w:tbl>");
  // Siblings after a complete element stay siblings.
  EXPECT_EQ(XMLBuilder().open_run().b().i().close().into_bytes(),
            "<w:r>\n  <w:b />\n  <w:i />\n</w:r>");
}

TEST(XMLBuilderLayout, FragmentsAreInsertedVerbatimWithoutWhitespace) {
  // An empty fragment still completes the start tag.
  EXPECT_EQ(XMLBuilder().open_paragraph_borders().add_child(Fragment{""}).close().into_bytes(),
            "<w:pBdr></w:pBdr>");
  // An empty list of children leaves the start tag pending.
  EXPECT_EQ(
      XMLBuilder().open_table_row().add_children(std::vector<Fragment>{}).close().into_bytes(),
      "<w:tr />");
  // A fragment is never re-indented, and markup after it follows directly.
  EXPECT_EQ(XMLBuilder()
                .open_body()
                .add_child(Fragment{"<w:p>\n  <x />\n</w:p>"})
                .open_section_property()
                .close()
                .close()
                .into_bytes(),
            // The section start tag follows the text directly; the end tag after it
            // comes after markup, so it gets its own line.
            "<w:body><w:p>\n  <x />\n</w:p><w:sectPr />\n</w:body>");
  // Text content never gains whitespace.
  EXPECT_EQ(XMLBuilder().open_run().text(" a ", true).close().into_bytes(),
            "<w:r>\n  <w:t xml:space=\"preserve\"> a </w:t>\n</w:r>");
}

TEST(XMLBuilderLayout, IntoBytesLeavesOpenElementsOpen) {
  EXPECT_EQ(XMLBuilder().open_body().open_paragraph({}).into_bytes(), "<w:body>\n  <w:p");
}

TEST(XMLBuilderLayout, EscapesNothing) {
  EXPECT_EQ(XMLBuilder().open_run().text("a&<>\"b", true).color("&\"").close().into_bytes(),
            "<w:r>\n  <w:t xml:space=\"preserve\">a&<>\"b</w:t>\n  <w:color w:val=\"&\"\" />\n"
            "</w:r>");
  EXPECT_EQ(XMLBuilder().text("&amp;", false).into_bytes(),
            "<w:t xml:space=\"default\">&amp;</w:t>");
}

TEST(XMLBuilderFailures, CarryTheFixedTexts) {
  EXPECT_EQ(failure_of([] { XMLBuilder().close(); }), "should end: no element is open");
  EXPECT_EQ(failure_of([] { XMLBuilder().open_body().close().close(); }),
            "should end: no element is open");
  EXPECT_EQ(failure_of([] { XMLBuilder().declaration(true).declaration(true); }),
            "should write to buf: the XML declaration has already been written");
  EXPECT_EQ(failure_of([] { XMLBuilder().open_body().add_child(Fragment{"ab\xC3(cd"}); }),
            std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                "invalid UTF-8 sequence of 1 bytes after 2 valid bytes");
  EXPECT_EQ(failure_of([] {
              XMLBuilder().add_children(std::vector<Fragment>{{"ok"}, {"\xE2\x82"}});
            }),
            std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                "invalid UTF-8 sequence of 2 bytes after 0 valid bytes");
}

TEST(XMLBuilderFailures, RejectsEveryMalformedUtf8Form) {
  const std::vector<std::string> bad = {
      "\x80",              // stray continuation byte
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF0\x9F\x98",      // truncated
      "\xFF",
  };
  for (const std::string& bytes : bad) {
    EXPECT_NE(failure_of([&] { XMLBuilder().add_child(Fragment{bytes}); }), "(no failure)")
        << testing::PrintToString(bytes);
  }
  EXPECT_EQ(failure_of([] { XMLBuilder().add_child(Fragment{"\xF0\x9F\x98\x80 \xE2\x80\xA2"}); }),
            "(no failure)");
}

// One row per writer: the calls and the exact text they produce.
struct WriterRow {
  const char* label;
  std::function<XMLBuilder(XMLBuilder)> write;
  std::string expected;
};

void expect_rows(const std::vector<WriterRow>& rows) {
  for (const WriterRow& row : rows) {
    EXPECT_EQ(row.write(XMLBuilder()).into_bytes(), row.expected) << row.label;
  }
}

TEST(XMLBuilderWriters, AttributeOrderAndOptionalAttributes) {
  using ooxpack::types::border_type::BorderType;
  using ooxpack::types::special_indent::SpecialIndent;
  using ooxpack::types::style_type::StyleType;
  using ooxpack::types::width_type::WidthType;
  const Attribute fonts[] = {{"w:cs", "B"}, {"w:ascii", "A"}};
  expect_rows({
      {"add_default writes ContentType first",
       [](XMLBuilder b) { return std::move(b).add_default("png", "image/png"); },
       R"(<Default ContentType="image/png" Extension="png" />)"},
      {"add_override", [](XMLBuilder b) { return std::move(b).add_override("/a", "t"); },
       R"(<Override PartName="/a" ContentType="t" />)"},
      {"relationship with target mode",
       [](XMLBuilder b) {
         return std::move(b).relationship_with_targetmode("i", "t", "u", "External");
       },
       R"(<Relationship Id="i" Type="t" Target="u" TargetMode="External" />)"},
      {"core text element", [](XMLBuilder b) { return std::move(b).dc_creator("unknown"); },
       "<dc:creator>unknown</dc:creator>"},
      {"dates carry xsi:type",
       [](XMLBuilder b) { return std::move(b).dcterms_created("dcterms:W3CDTF", "x"); },
       R"(<dcterms:created xsi:type="dcterms:W3CDTF">x</dcterms:created>)"},
      {"run fonts in list order",
       [&](XMLBuilder b) { return std::move(b).open_run_fonts(fonts).close(); },
       R"(<w:rFonts w:cs="B" w:ascii="A" />)"},
      {"sz at the 64-bit maximum",
       [](XMLBuilder b) { return std::move(b).sz(18446744073709551615u); },
       R"(<w:sz w:val="18446744073709551615" />)"},
      {"sz_cs zero", [](XMLBuilder b) { return std::move(b).sz_cs(0); }, R"(<w:szCs w:val="0" />)"},
      {"flag off", [](XMLBuilder b) { return std::move(b).b(false); }, R"(<w:b w:val="false" />)"},
      {"empty text keeps end tag", [](XMLBuilder b) { return std::move(b).text("", true); },
       R"(<w:t xml:space="preserve"></w:t>)"},
      {"empty math", [](XMLBuilder b) { return std::move(b).math(""); }, "<m:oMath></m:oMath>"},
      {"math verbatim", [](XMLBuilder b) { return std::move(b).math("<m:r><m:t>x</m:t></m:r>"); },
       "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"},
      {"hyperlink bare",
       [](XMLBuilder b) { return std::move(b).open_hyperlink(std::nullopt, std::nullopt).close(); },
       "<w:hyperlink />"},
      {"hyperlink anchor only",
       [](XMLBuilder b) { return std::move(b).open_hyperlink(std::nullopt, "a").close(); },
       R"(<w:hyperlink w:anchor="a" />)"},
      {"hyperlink both", [](XMLBuilder b) { return std::move(b).open_hyperlink("r", "a").close(); },
       R"(<w:hyperlink r:id="r" w:anchor="a" />)"},
      {"indent minimal",
       [](XMLBuilder b) {
         return std::move(b).indent(std::nullopt, std::nullopt, 0, std::nullopt);
       },
       R"(<w:ind w:left="0" w:right="0" />)"},
      {"indent chars zero and hanging",
       [](XMLBuilder b) { return std::move(b).indent(-5, SpecialIndent::hanging(360), 7, 0); },
       R"(<w:ind w:left="-5" w:right="7" w:leftChars="0" w:hanging="360" />)"},
      {"indent first line",
       [](XMLBuilder b) {
         return std::move(b).indent(10, SpecialIndent::first_line(0), 0, std::nullopt);
       },
       R"(<w:ind w:left="10" w:right="0" w:firstLine="0" />)"},
      {"spacing negative", [](XMLBuilder b) { return std::move(b).spacing(-240, 0); },
       R"(<w:spacing w:before="-240" w:after="0" />)"},
      {"shd none",
       [](XMLBuilder b) { return std::move(b).shd(std::nullopt, std::nullopt, std::nullopt); },
       "<w:shd />"},
      {"shd fill only",
       [](XMLBuilder b) { return std::move(b).shd(std::nullopt, std::nullopt, "FF0000"); },
       R"(<w:shd w:fill="FF0000" />)"},
      {"shd all", [](XMLBuilder b) { return std::move(b).shd("clear", "auto", ""); },
       R"(<w:shd w:val="clear" w:color="auto" w:fill="" />)"},
      {"style type word",
       [](XMLBuilder b) { return std::move(b).open_style(StyleType::Unsupported, "X").close(); },
       R"(<w:style w:type="unsupported" w:styleId="X" />)"},
      {"paragraph attributes in order",
       [&](XMLBuilder b) { return std::move(b).open_paragraph(fonts).close(); },
       R"(<w:p w:cs="B" w:ascii="A" />)"},
      {"width types",
       [](XMLBuilder b) {
         return std::move(b)
             .table_width(0, WidthType::Auto)
             .grid_column(-3, WidthType::Unsupported);
       },
       "<w:tblW w:w=\"0\" w:type=\"auto\" />\n<w:gridCol w:w=\"-3\" w:type=\"unsupported\" />"},
      {"margin", [](XMLBuilder b) { return std::move(b).margin_left(54, WidthType::Dxa); },
       R"(<w:left w:w="54" w:type="dxa" />)"},
      {"border nil keeps size, space and colour",
       [](XMLBuilder b) { return std::move(b).border_inside_v(BorderType::Nil, 0, 1, ""); },
       R"(<w:insideV w:val="nil" w:sz="0" w:space="1" w:color="" />)"},
      {"border words",
       [](XMLBuilder b) { return std::move(b).border_top(BorderType::DotDotDash, 4, 0, "auto"); },
       R"(<w:top w:val="dotDotDash" w:sz="4" w:space="0" w:color="auto" />)"},
      {"page margin, gutter last",
       [](XMLBuilder b) { return std::move(b).page_margin("1", "2", "3", "4", "5", "6", ""); },
       R"(<w:pgMar w:top="1" w:right="2" w:bottom="3" w:left="4" w:header="5" w:footer="6" w:gutter="" />)"},
      {"font without children",
       [](XMLBuilder b) { return std::move(b).open_font("Arial").close(); },
       R"(<w:font w:name="Arial" />)"},
      {"comment attributes",
       [](XMLBuilder b) { return std::move(b).open_comment("", "", "", "").close(); },
       R"(<w:comment w:id="" w:author="" w:date="" w:initials="" />)"},
      {"checkbox state",
       [](XMLBuilder b) { return std::move(b).checkbox_checked_state("2612", "MS Gothic"); },
       R"(<w14:checkedState w14:val="2612" w14:font="MS Gothic" />)"},
      {"insert attributes",
       [](XMLBuilder b) { return std::move(b).open_insert("1", "\xC3\x89va", "d").close(); },
       "<w:ins w:id=\"1\" w:author=\"\xC3\x89va\" w:date=\"d\" />"},
      {"numbering names as elements and attributes",
       [](XMLBuilder b) {
         return std::move(b).open_level_override("01").indent_level(0).num_id(0).close();
       },
       "<w:lvlOverride w:ilvl=\"01\">\n  <w:ilvl w:val=\"0\" />\n  <w:numId w:val=\"0\" />\n"
       "</w:lvlOverride>"},
      {"level text blank", [](XMLBuilder b) { return std::move(b).level_text(" "); },
       R"(<w:lvlText w:val=" " />)"},
      {"anchor writes inline",
       [](XMLBuilder b) { return std::move(b).open_wp_anchor("0", "0", "0", "0").close(); },
       R"(<wp:inline distT="0" distB="0" distL="0" distR="0" />)"},
      {"effect extent order b l r t",
       [](XMLBuilder b) { return std::move(b).wp_effect_extent("1", "2", "3", "4"); },
       R"(<wp:effectExtent b="1" l="2" r="3" t="4" />)"},
      {"docPr with link",
       [](XMLBuilder b) {
         return std::move(b).wp_doc_pr("1", "Figure", "", "").a_hlink_click("ns", "rId").close();
       },
       "<wp:docPr id=\"1\" name=\"Figure\" descr=\"\" title=\"\">\n"
       "  <a:hlinkClick xmlns:a=\"ns\" r:id=\"rId\" />\n</wp:docPr>"},
      {"pic offsets", [](XMLBuilder b) { return std::move(b).a_off("0", "00").a_ext("1", "2"); },
       "<a:off x=\"0\" y=\"00\" />\n<a:ext cx=\"1\" cy=\"2\" />"},
  });
}

// A child that writes itself into its parent's buffer (Direct) and the same
// child built into a buffer of its own and copied in (Copied): an element
// with nested markup, optional text and children of its own kind.
template <bool Direct>
struct Child {
  std::string text;
  std::vector<Child> children;

  XMLBuilder build_into(XMLBuilder b) const requires Direct { return write(std::move(b)); }
  std::string build() const { return write(XMLBuilder()).into_bytes(); }

 private:
  XMLBuilder write(XMLBuilder b) const {
    b = std::move(b).open_run().open_run_property().b().close();
    if (!text.empty()) b = std::move(b).text(text, true);
    return std::move(b).add_children(children).tab().close();
  }
};
using Direct = Child<true>;
using Copied = Child<false>;

template <class C>
std::string paragraph_of(const std::vector<C>& children) {
  return XMLBuilder()
      .open_body()
      .open_paragraph({})
      .add_children(children)
      .close()
      .close()
      .into_bytes();
}

// The buffer's escaper copies the plain bytes a text starts with at once:
// it must give the project's escaper's bytes for every text, plain or not.
TEST(XMLBuilderWriters, BufferEscapingIsTheProjectEscaping) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte.push_back(static_cast<char>(byte));
    EXPECT_EQ(ooxpack::xml_builder::detail::PLAIN_BYTES[byte],
              velmora::xml_text::detail::is_plain(static_cast<char>(byte)))
        << byte;
  }
  const std::string texts[] = {"",
                               "plain words only",
                               "&starts with markup",
                               "ends with markup<",
                               std::string("nul\0in the middle", 17),
                               std::string(1, '\0'),
                               "bad \xFF\xFE utf-8 \xC3",
                               "\xEF\xBF\xBE at the start",
                               "at the end \xEF\xBF\xBF",
                               "split \xEF\xBF",
                               "\xEF",
                               "tab\tline\nfeed\rreturn\x01\x1F",
                               "\u05D0\u05D1 \u2018quoted\u2019",
                               every_byte,
                               std::string(100000, 'x') + "&"};
  for (const std::string& text : texts) {
    ooxpack::xml_builder::Buffer out;
    ooxpack::xml_builder::append_escaped(out, text);
    EXPECT_EQ(out.view(), velmora::xml_text::escape(text)) << text.substr(0, 20);
  }
}

TEST(XMLBuilderLayout, ChildrenWrittenInPlaceGiveTheBytesOfCopiedFragments) {
  const std::vector<Direct> direct = {
      {"a", {{"b", {}}, {"", {}}}}, {"", {}}, {"c", {{"", {{"d", {}}}}}}};
  const std::vector<Copied> copied = {
      {"a", {{"b", {}}, {"", {}}}}, {"", {}}, {"c", {{"", {{"d", {}}}}}}};
  EXPECT_EQ(paragraph_of(direct), paragraph_of(copied));
  EXPECT_NE(paragraph_of(direct).find("<w:p><w:r>\n  <w:rPr>"), std::string::npos);
  // An empty list leaves the start tag pending.
  EXPECT_EQ(paragraph_of(std::vector<Direct>{}), paragraph_of(std::vector<Copied>{}));
}

TEST(XMLBuilderFailures, AChildWrittenInPlaceMustBeUtf8) {
  const std::string message = failure_of([] {
    paragraph_of(std::vector<Direct>{{"ok", {{"\xE2\x82", {}}}}});
  });
  EXPECT_TRUE(message.starts_with(std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                                  "invalid UTF-8 sequence of 2 bytes"))
      << message;
}

// A child that writes its bytes straight into the builder's buffer.
struct Written {
  std::string bytes;
  void write_into(ooxpack::xml_builder::Buffer& out) const { out.append(bytes); }
  std::string build() const { return bytes; }
};

// The same bytes given as a child that writes itself and as a fragment copied
// in, in each place a child can stand: first in an element, after text, after
// nested markup, at the top level.
TEST(XMLBuilderLayout, ChildrenThatWriteThemselvesGiveTheBytesOfCopiedFragments) {
  struct Row {
    const char* label;
    std::function<XMLBuilder(XMLBuilder, const std::string&, bool)> build;
  };
  auto add = [](XMLBuilder b, const std::string& bytes, bool written) {
    return written ? std::move(b).add_child(Written{bytes})
                   : std::move(b).add_child(Fragment{bytes});
  };
  const std::vector<Row> rows = {
      {"first in an element",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_body().open_paragraph({}), x, w).tab().close().close();
       }},
      {"after text",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_run().text("t", true), x, w).close();
       }},
      {"after nested markup",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_body().open_run().tab().close(), x, w).tab().close();
       }},
      {"top level",
       [&](XMLBuilder b, const std::string& x, bool w) { return add(std::move(b), x, w); }},
  };
  for (const Row& row : rows) {
    for (const std::string bytes : {"<w:r><w:rPr /></w:r>", ""}) {
      EXPECT_EQ(row.build(XMLBuilder(), bytes, true).into_bytes(),
                row.build(XMLBuilder(), bytes, false).into_bytes())
          << row.label << " / " << bytes;
    }
  }
}

TEST(XMLBuilderFailures, AChildThatWritesItselfMustBeUtf8) {
  EXPECT_EQ(failure_of([] { XMLBuilder().open_body().add_child(Written{"ab\xC3(cd"}); }),
            std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                "invalid UTF-8 sequence of 1 bytes after 2 valid bytes");
}

}  // namespace
