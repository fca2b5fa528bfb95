#pragma once

// The XML text of a formula read into the tree the Office Math reader walks:
// expat in namespace mode, elements named by their local name only.

#include <string>
#include <string_view>
#include <variant>

#include "velmora/xml_tree.hpp"

namespace mirvel::mather::readers::omml::tree {

using velmora::xml_tree::Attribute;
using velmora::xml_tree::MAX_DEPTH;
using velmora::xml_tree::Node;
using velmora::xml_tree::NodeKind;

struct ReadError {
  std::string message;  // the reason and its position, "... at LINE:COLUMN"
  // The reason is a prefix bound to no namespace, which a package's formula
  // holds only when the package is damaged.
  bool unknown_prefix = false;
};

// The root element of the XML text, or why it is not acceptable: malformed
// XML, a prefix bound to no namespace ("an unknown namespace prefix"), a
// document type declaration, an entity other than the predefined ones, or
// elements nested deeper than MAX_DEPTH.
std::variant<Node, ReadError> read(std::string_view xml);

}  // namespace mirvel::mather::readers::omml::tree
