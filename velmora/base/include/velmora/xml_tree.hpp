#pragma once

// A read-only XML tree named by local names only: what the Office Math reader
// walks. The DOCX reader builds it from the events it reads a formula with;
// the Office Math reader's own XML reader builds it from text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::xml_tree {

// Elements nested deeper than this are refused by whatever builds a tree, so
// that the readers walking it recursively stay within a bounded stack.
inline constexpr std::size_t MAX_DEPTH = 500;

enum class NodeKind : std::uint8_t { Element, Text, Comment, ProcessingInstruction };

struct Attribute {
  std::string name;  // local name, without prefix or namespace
  std::string value;
  friend bool operator==(const Attribute&, const Attribute&) = default;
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
  const Node* first_child(std::string_view local) const {
    for (const Node& child : children) {
      if (child.is_element(local)) return &child;
    }
    return nullptr;
  }

  // The value of the first attribute with this local name; null when there is none.
  const std::string* attribute(std::string_view local) const {
    for (const Attribute& a : attributes) {
      if (a.name == local) return &a.value;
    }
    return nullptr;
  }

  // Appends text to the children: to the last child when that is text, so
  // that adjacent pieces make one node. Empty text adds nothing.
  void append_text(std::string_view text) {
    if (text.empty()) return;
    if (!children.empty() && children.back().kind == NodeKind::Text) {
      children.back().value.append(text);
    } else {
      children.push_back(Node{NodeKind::Text, std::string(text), {}, {}});
    }
  }

  friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace velmora::xml_tree
