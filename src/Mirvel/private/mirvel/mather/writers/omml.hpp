#pragma once

// Writes math expressions as Office Math (OMML): a pass that pairs big
// operators with their bodies, the mapping of each expression to OMML
// elements, and the indented serialisation of the element tree.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/mather/ast.hpp"

namespace mirvel::mather::writers::omml {

// The Office Math namespace of ECMA-376.
inline constexpr std::string_view MATH_NAMESPACE =
    "http://schemas.openxmlformats.org/officeDocument/2006/math";

// One OMML element under construction. Built by chained setters that take the
// node by value and return it.
struct Node {
  std::string name;
  // In insertion order; setting a name again replaces its value.
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Node> children;
  // Character content, only on m:t (which never has children).
  std::optional<std::string> text;

  explicit Node(std::string element_name) : name(std::move(element_name)) {}

  Node with_attribute(std::string attribute, std::string value) &&;
  Node with_child(Node child) &&;
  Node with_children(std::vector<Node> nodes) &&;
  Node with_text(std::string content) &&;

  bool operator==(const Node&) const = default;
};

// The big-operator characters (integrals, product, coproduct, sum) paired
// with their bodies: the operator text when the expression is one of them.
std::optional<std::string> nary_symbol(const ast::Exp& exp);
ast::Exps process_vec(ast::Exps exps);
std::vector<ast::Either> process_delim(std::vector<ast::Either> items);

// The OMML elements of one expression (after the pass above).
std::vector<Node> format_exp(const ast::Exp& exp);

// The whole OMML document text of a formula: the pass, the mapping, the root
// m:oMathPara with its centred paragraph properties and one m:oMath.
std::string format_omml(ast::Exps exps);

// The XML text of an element and its subtree, with the XML declaration.
std::string element_to_string(const Node& root);

}  // namespace mirvel::mather::writers::omml
