// The XML tree under the Office Math reader: local names, text, comments,
// and the refusals that keep hostile input out.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "mirvel/mather/readers/omml/tree.hpp"

namespace {

namespace tree = mirvel::mather::readers::omml::tree;
using tree::Node;
using tree::NodeKind;

Node read(const std::string& xml) {
  auto result = tree::read(xml);
  if (auto* error = std::get_if<tree::ReadError>(&result)) {
    ADD_FAILURE() << xml << ": " << error->message;
    return {};
  }
  return std::get<Node>(result);
}

std::string error_of(const std::string& xml) {
  auto result = tree::read(xml);
  if (auto* error = std::get_if<tree::ReadError>(&result)) return error->message;
  return "(no error)";
}

TEST(OmmlTree, ElementsByLocalNameWithTheirAttributes) {
  const Node root = read(
      "<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" b:val=\"1\" val=\"2\"><b:t/><t "
      "xmlns=\"urn:c\"/></a:r>");
  EXPECT_TRUE(root.is_element("r"));
  ASSERT_EQ(root.attributes.size(), 2u);  // the declarations are not attributes
  EXPECT_EQ(*root.attribute("val"), "1");
  EXPECT_EQ(root.attribute("rsid"), nullptr);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.first_child("t"), &root.children[0]);
  EXPECT_EQ(root.first_child("e"), nullptr);
}

TEST(OmmlTree, TextCommentsAndInstructions) {
  const Node root =
      read("<?pi before?><t>a &amp; <![CDATA[<b>]]>&#x3B1;<!--c--><?p d?>z</t><!--after-->");
  ASSERT_EQ(root.children.size(), 4u);
  EXPECT_EQ(root.children[0].kind, NodeKind::Text);
  EXPECT_EQ(root.children[0].value, "a & <b>\u03B1");
  EXPECT_EQ(root.children[1].kind, NodeKind::Comment);
  EXPECT_EQ(root.children[1].value, "c");
  EXPECT_EQ(root.children[2].kind, NodeKind::ProcessingInstruction);
  EXPECT_EQ(root.children[2].value, "p");
  EXPECT_EQ(root.children[3].value, "z");
}

TEST(OmmlTree, RefusesWithAReasonAndAPosition) {
  EXPECT_EQ(error_of("<p:r/>"), "an unknown namespace prefix at 1:1");
  EXPECT_EQ(error_of("<r>\n  <t></r>"), "mismatched tag at 2:8");
  EXPECT_EQ(error_of("<!DOCTYPE r><r/>"), "a document type declaration is not allowed at 1:12");
  EXPECT_EQ(error_of("<r>&e;</r>"), "undefined entity at 1:4");
  EXPECT_EQ(error_of(""), "no element found at 1:1");
  EXPECT_EQ(error_of("<r a/>"), "not well-formed (invalid token) at 1:5");
}

TEST(OmmlTree, RefusesNestingBeyondTheLimit) {
  std::string ok, deep;
  for (std::size_t i = 0; i < tree::MAX_DEPTH; ++i) ok += "<e>";
  for (std::size_t i = 0; i < tree::MAX_DEPTH; ++i) ok += "</e>";
  EXPECT_TRUE(std::holds_alternative<Node>(tree::read(ok)));
  // The position is the end of the start tag one level too deep.
  EXPECT_EQ(error_of("<e>" + ok + "</e>"), "elements nested deeper than 500 levels at 1:" +
                                               std::to_string(3 * tree::MAX_DEPTH + 4));
  // An empty element past the limit is refused the same way.
  EXPECT_EQ(error_of(ok.substr(0, 3 * tree::MAX_DEPTH) + "<e/>" + ok.substr(3 * tree::MAX_DEPTH))
                .rfind("elements nested deeper than 500 levels at ", 0),
            0u);
}

// A thread reads every text with one parser, reset in between: whatever the
// last text did to it (a refusal mid-tag, an error, a deep nest), the next
// reads as it would on its own, on this thread and on a new one.
TEST(OmmlTree, EachTextReadsAsOnItsOwnWhateverCameBefore) {
  const std::string text = "<a:r xmlns:a=\"urn:a\" a:v=\"1\"><t>x<?p?>y</t></a:r>";
  std::string deep;
  for (std::size_t i = 0; i <= tree::MAX_DEPTH; ++i) deep += "<e>";
  const std::string before[] = {
      "<!DOCTYPE r><r/>", "<r>&e;</r>", "<r>\n<t></r>", deep, "<p:r/>", "<r/>", ""};
  const Node leaf_x{NodeKind::Text, "x", {}, {}};
  const Node leaf_p{NodeKind::ProcessingInstruction, "p", {}, {}};
  const Node leaf_y{NodeKind::Text, "y", {}, {}};
  const Node t{NodeKind::Element, "t", {}, {leaf_x, leaf_p, leaf_y}};
  const Node expected{NodeKind::Element, "r", {tree::Attribute{"v", "1"}}, {t}};
  const auto check = [&] {
    for (const std::string& b : before) {
      error_of(b);
      EXPECT_TRUE(read(text) == expected) << "after " << b;
    }
    EXPECT_EQ(error_of("<r>\n  <t></r>"), "mismatched tag at 2:8");
  };
  check();
  std::thread(check).join();
}

}  // namespace
