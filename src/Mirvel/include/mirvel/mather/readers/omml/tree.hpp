#pragma once

// The read-only XML tree the Office Math reader walks: expat in namespace
// mode, elements named by their local name only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirvel::mather::readers::omml::tree {

// Elements nested deeper than this fail the read, so that the readers walking
// the tree recursively stay within a bounded stack.
inline constexpr std::size_t MAX_DEPTH = 500;

enum class NodeKind : std::uint8_t { Element, Text, Comment, ProcessingInstruction };

struct Attribute {
  std::string name;  // local name, without prefix or namespace
  std::string value;
};

// One node. `value` is the local name of an element, the text of a text node
// (adjacent character data and CDATA sections merged), the text of a comment,
// the target of a processing instruction.
struct Node {
  NodeKind kind = NodeKind::Element;
  std::string value;
  std::vector<Attribute> attributes;
  std::vector<Node> children;

  bool is_element() const { return kind == NodeKind::Element; }
  bool is_element(std::string_view local) const { return is_element() && value == local; }
  // The first child element with this local name; null when there is none.
  const Node* first_child(std::string_view local) const;
  // The value of the first attribute with this local name; null when there is none.
  const std::string* attribute(std::string_view local) const;
};

struct ReadError {
  std::string message;  // the reason and its position, "... at LINE:COLUMN"
};

// The root element of the XML text, or why it is not acceptable: malformed
// XML, a prefix bound to no namespace ("an unknown namespace prefix"), a
// document type declaration, an entity other than the predefined ones, or
// elements nested deeper than MAX_DEPTH.
std::variant<Node, ReadError> read(std::string_view xml);

}  // namespace mirvel::mather::readers::omml::tree
