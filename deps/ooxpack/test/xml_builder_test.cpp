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
  EXPECT_EQ(XMLBuilder().open_types("t").add_default("png", "image/png").close().into_bytes(),
            "<Types xmlns=\"t\">\n  <Default ContentType=\"image/png\" Extension=\"png\" />\n"
            "</Types>");
  EXPECT_EQ(XMLBuilder()
                .open_body()
                .add_child(Fragment{"<A/>"})
                .add_child(Fragment{"<B/>"})
                .close()
                .into_bytes(),
            "<w:body><A/><B/></w:body>");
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
  EXPECT_EQ(
      XMLBuilder().open_body().open_body().open_types("t").close().close().close().into_bytes(),
      "<w:body>\n  <w:body>\n    <Types xmlns=\"t\" />\n  </w:body>\n</w:body>");
  // Siblings after a complete element stay siblings.
  EXPECT_EQ(
      XMLBuilder().open_types("t").add_default("a", "x").add_default("b", "y").close().into_bytes(),
      "<Types xmlns=\"t\">\n  <Default ContentType=\"x\" Extension=\"a\" />\n"
      "  <Default ContentType=\"y\" Extension=\"b\" />\n</Types>");
}

TEST(XMLBuilderLayout, FragmentsAreInsertedVerbatimWithoutWhitespace) {
  // An empty fragment still completes the start tag.
  EXPECT_EQ(XMLBuilder().open_body().add_child(Fragment{""}).close().into_bytes(),
            "<w:body></w:body>");
  // An empty list of children leaves the start tag pending.
  EXPECT_EQ(XMLBuilder().open_body().add_children(std::vector<Fragment>{}).close().into_bytes(),
            "<w:body />");
  // A fragment is never re-indented, and markup after it follows directly.
  EXPECT_EQ(XMLBuilder()
                .open_body()
                .add_child(Fragment{"<w:p>\n  <x />\n</w:p>"})
                .open_types("t")
                .close()
                .close()
                .into_bytes(),
            // The next start tag follows the text directly; the end tag after it
            // comes after markup, so it gets its own line.
            "<w:body><w:p>\n  <x />\n</w:p><Types xmlns=\"t\" />\n</w:body>");
  // Text content never gains whitespace.
  EXPECT_EQ(XMLBuilder().open_body().dc_title(" a ").close().into_bytes(),
            "<w:body>\n  <dc:title> a </dc:title>\n</w:body>");
}

TEST(XMLBuilderLayout, IntoBytesLeavesOpenElementsOpen) {
  EXPECT_EQ(XMLBuilder().open_body().open_types("t").into_bytes(),
            "<w:body>\n  <Types xmlns=\"t\"");
}

TEST(XMLBuilderLayout, EscapesNothing) {
  EXPECT_EQ(
      XMLBuilder().open_body().dc_title("a&<>\"b").add_default("&\"", "<").close().into_bytes(),
      "<w:body>\n  <dc:title>a&<>\"b</dc:title>\n  <Default ContentType=\"<\" Extension=\"&\"\" "
      "/>\n</w:body>");
  EXPECT_EQ(XMLBuilder().dc_title("&amp;").into_bytes(), "<dc:title>&amp;</dc:title>");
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
    b = std::move(b).open_body().open_types("t").close();
    if (!text.empty()) b = std::move(b).dc_title(text);
    return std::move(b).add_children(children).add_default("x", "y").close();
  }
};
using Direct = Child<true>;
using Copied = Child<false>;

template <class C>
std::string paragraph_of(const std::vector<C>& children) {
  return XMLBuilder().open_body().open_body().add_children(children).close().close().into_bytes();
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
  EXPECT_NE(paragraph_of(direct).find("<w:body><w:body>\n  <Types xmlns=\"t\" />"),
            std::string::npos);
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
         return add(std::move(b).open_body().open_body(), x, w)
             .add_default("x", "y")
             .close()
             .close();
       }},
      {"after text",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_body().dc_title("t"), x, w).close();
       }},
      {"after nested markup",
       [&](XMLBuilder b, const std::string& x, bool w) {
         return add(std::move(b).open_body().open_types("t").add_default("x", "y").close(), x, w)
             .add_default("x", "y")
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
