#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ooxpack/xml_builder/parts.hpp"
#include "velmora/error.hpp"

// Named, as the tests of a batch share one anonymous namespace.
namespace part_writers_test {

namespace xml_builder = ooxpack::xml_builder;
using xml_builder::Buffer;
using xml_builder::PartRoot;

// A child that writes the given bytes straight into the part's buffer.
struct Written {
  std::string bytes;
  void write_into(Buffer& out) const { out.append(bytes); }
};

// The part `root` with the children `write` writes.
std::string part(PartRoot root, const std::function<void(Buffer&)>& write) {
  Buffer out;
  const std::size_t content = xml_builder::begin_part(out, root);
  write(out);
  xml_builder::end_part(out, content, root);
  return std::string(out.view());
}

void nothing(Buffer&) {}

std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const velmora::Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

const std::string STANDALONE = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string UNSTATED = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string SETTINGS =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const std::string RELATIONSHIPS =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";

TEST(PartLayout, ChildrenFollowTheStartTagAsTheyAre) {
  EXPECT_EQ(part(PartRoot::Settings, nothing), STANDALONE + SETTINGS + " />");
  EXPECT_EQ(part(PartRoot::Settings,
                 [](Buffer& out) {
                   xml_builder::append_part_child(out, Written{"<a>\n  <b />\n</a>"});
                   xml_builder::append_part_child(out, Written{"<c />"});
                 }),
            STANDALONE + SETTINGS + "><a>\n  <b />\n</a><c /></w:settings>");
}

TEST(PartLayout, EntriesStandOnLinesOfTheirOwn) {
  EXPECT_EQ(part(PartRoot::Relationships, nothing), UNSTATED + RELATIONSHIPS + " />");
  EXPECT_EQ(part(PartRoot::Relationships,
                 [](Buffer& out) {
                   xml_builder::append_relationship(out, "a", "t", "u");
                   xml_builder::append_relationship(out, "b", "t", "v", true);
                 }),
            UNSTATED + RELATIONSHIPS +
                ">\n  <Relationship Id=\"a\" Type=\"t\" Target=\"u\" />\n"
                "  <Relationship Id=\"b\" Type=\"t\" Target=\"v\" TargetMode=\"External\" />\n"
                "</Relationships>");
}

// The package-level entries: their attribute order, and every value escaped.
TEST(PartLayout, EntriesWriteTheirAttributesInOrderAndEscaped) {
  struct Row {
    const char* label;
    std::function<void(Buffer&)> write;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"default, content type first",
       [](Buffer& out) { xml_builder::append_default(out, "png", "image/png"); },
       R"(<Default ContentType="image/png" Extension="png" />)"},
      {"override", [](Buffer& out) { xml_builder::append_override(out, "/a", "t"); },
       R"(<Override PartName="/a" ContentType="t" />)"},
      {"escaped default", [](Buffer& out) { xml_builder::append_default(out, "x&y", "a\"b"); },
       R"(<Default ContentType="a&quot;b" Extension="x&amp;y" />)"},
      {"escaped override", [](Buffer& out) { xml_builder::append_override(out, "/<a>", "'"); },
       R"(<Override PartName="/&lt;a&gt;" ContentType="&apos;" />)"},
      {"escaped relationship",
       [](Buffer& out) {
         xml_builder::append_relationship(out, "i&", "t<", "https://a/?x=1&y=2\r\n", true);
       },
       R"(<Relationship Id="i&amp;" Type="t&lt;" Target="https://a/?x=1&amp;y=2&#xA;" )"
       R"(TargetMode="External" />)"},
  };
  for (const Row& row : rows) {
    Buffer out;
    row.write(out);
    EXPECT_EQ(out.view(), "\n  " + row.expected) << row.label;
  }
}

TEST(PartChildren, MustBeUtf8) {
  const std::vector<std::string> bad = {
      "\x80",              // stray continuation byte
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF0\x9F\x98",      // truncated
      "\xFF",
  };
  for (const std::string& bytes : bad) {
    Buffer out;
    EXPECT_NE(failure_of([&] { xml_builder::append_part_child(out, Written{bytes}); }),
              "(no failure)")
        << testing::PrintToString(bytes);
  }
  Buffer out;
  EXPECT_EQ(failure_of([&] {
              xml_builder::append_part_child(out, Written{"\xF0\x9F\x98\x80 \xE2\x80\xA2"});
            }),
            "(no failure)");
}

// Each child is checked from its own start: the position counts its bytes
// only, and a sequence cut by the end of a child is malformed.
TEST(PartChildren, FailuresNameTheChildsOwnBytes) {
  const std::string prefix(velmora::UNCHECKED_FAILURE_PREFIX);
  EXPECT_EQ(failure_of([] {
              part(PartRoot::Comments, [](Buffer& out) {
                xml_builder::append_part_child(out, Written{"ab"});
                xml_builder::append_part_child(out, Written{"ab\xC3(cd"});
              });
            }),
            prefix + "invalid UTF-8 sequence of 1 bytes after 2 valid bytes");
  EXPECT_EQ(failure_of([] {
              part(PartRoot::Comments, [](Buffer& out) {
                xml_builder::append_part_child(out, Written{"ok"});
                xml_builder::append_part_child(out, Written{"\xE2\x82"});
              });
            }),
            prefix + "invalid UTF-8 sequence of 2 bytes after 0 valid bytes");
}

}  // namespace part_writers_test
