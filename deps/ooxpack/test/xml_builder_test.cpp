#include "ooxpack/xml_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmora/error.hpp"
#include "velmora/xml_text.hpp"

namespace {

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
  EXPECT_EQ(XMLBuilder().open_font("Arial").charset("00").close().into_bytes(),
            "<w:font w:name=\"Arial\">\n  <w:charset w:val=\"00\" />\n</w:font>");
  EXPECT_EQ(XMLBuilder()
                .open_body()
                .add_child(Fragment{"<A/>"})
                .add_child(Fragment{"<B/>"})
                .close()
                .into_bytes(),
            "<w:body><A/><B/></w:body>");
}

TEST(XMLBuilderLayout, NestsAndIndentsDirectChildren) {
  EXPECT_EQ(XMLBuilder().open_body().open_run().open_drawing().close().close().close().into_bytes(),
            "<w:body>\n  <w:r>\n    <w:drawing />\n  </w:r>\n</w:body>");
  // Siblings after a complete element stay siblings.
  EXPECT_EQ(
      XMLBuilder().open_font("Arial").charset("00").family("swiss").close().into_bytes(),
      "<w:font w:name=\"Arial\">\n  <w:charset w:val=\"00\" />\n  <w:family w:val=\"swiss\" />\n"
      "</w:font>");
}

TEST(XMLBuilderLayout, FragmentsAreInsertedVerbatimWithoutWhitespace) {
  // An empty fragment still completes the start tag.
  EXPECT_EQ(XMLBuilder().open_drawing().add_child(Fragment{""}).close().into_bytes(),
            "<w:drawing></w:drawing>");
  // An empty list of children leaves the start tag pending.
  EXPECT_EQ(XMLBuilder().open_run().add_children(std::vector<Fragment>{}).close().into_bytes(),
            "<w:r />");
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
}

TEST(XMLBuilderLayout, IntoBytesLeavesOpenElementsOpen) {
  EXPECT_EQ(XMLBuilder().open_body().open_run().into_bytes(), "<w:body>\n  <w:r");
}

TEST(XMLBuilderLayout, EscapesNothing) {
  EXPECT_EQ(XMLBuilder().open_run().charset("&\"").close().into_bytes(),
            "<w:r>\n  <w:charset w:val=\"&\"\" />\n</w:r>");
  EXPECT_EQ(XMLBuilder().charset("&amp;").into_bytes(), "<w:charset w:val=\"&amp;\" />");
}

TEST(XMLBuilderFailures, CarryTheFixedTexts) {
  EXPECT_EQ(failure_of([] { XMLBuilder().close(); }), "should end: no element is open");
  EXPECT_EQ(failure_of([] { XMLBuilder().open_body().close().close(); }),
            "should end: no element is open");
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
  using ooxpack::types::style_type::StyleType;
  expect_rows({
      {"style type word",
       [](XMLBuilder b) { return std::move(b).open_style(StyleType::Unsupported, "X").close(); },
       R"(<w:style w:type="unsupported" w:styleId="X" />)"},
      {"font without children",
       [](XMLBuilder b) { return std::move(b).open_font("Arial").close(); },
       R"(<w:font w:name="Arial" />)"},
      {"comment attributes",
       [](XMLBuilder b) { return std::move(b).open_comment("", "", "", "").close(); },
       R"(<w:comment w:id="" w:author="" w:date="" w:initials="" />)"},
      {"insert attributes",
       [](XMLBuilder b) { return std::move(b).open_insert("1", "\xC3\x89va", "d").close(); },
       "<w:ins w:id=\"1\" w:author=\"\xC3\x89va\" w:date=\"d\" />"},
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
    b = std::move(b).open_run().open_drawing().close();
    if (!text.empty()) b = std::move(b).add_child(Fragment{text});
    return std::move(b).add_children(children).pitch("x").close();
  }
};
using Direct = Child<true>;
using Copied = Child<false>;

template <class C>
std::string paragraph_of(const std::vector<C>& children) {
  return XMLBuilder().open_body().open_run().add_children(children).close().close().into_bytes();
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
  EXPECT_NE(paragraph_of(direct).find("<w:r><w:r>\n  <w:drawing />"), std::string::npos);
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
         return add(std::move(b).open_body().open_run(), x, w).pitch("x").close().close();
       }},
      {"after text",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_run().add_child(Fragment{"t"}), x, w).close();
       }},
      {"after nested markup",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_body().open_run().pitch("x").close(), x, w)
             .pitch("x")
             .close();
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
