#pragma once

// CSL styles and locales read into element trees (expat, through the DOCX
// package's XML reader: no document type, no entities), with the lookups
// the processor needs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvel::citer::style {

// One XML element: local name, attributes (local names), children and the
// text directly inside it.
struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Node> children;
  std::string text;

  // The value of an attribute, or nullptr.
  const std::string* attr(std::string_view local) const;
  // The attribute's value, or `fallback` when absent.
  std::string attr_or(std::string_view local, std::string_view fallback) const;
  // The first child with this name, or nullptr.
  const Node* child(std::string_view local) const;
};

// Reads an XML text into its root element. Throws velmora::Failure for
// malformed XML, a document type or nesting deeper than the reader allows.
Node parse_xml(std::string_view text);

// A style: the root element "style" of a CSL file.
struct Style {
  Node root;

  const Node* citation() const { return root.child("citation"); }
  const Node* bibliography() const { return root.child("bibliography"); }
  const Node* macro(std::string_view name) const;
  std::string title() const;
};

// Throws velmora::Failure when the text is not XML or its root is not a CSL
// style.
Style parse_style(std::string_view text);

}  // namespace mirvel::citer::style
