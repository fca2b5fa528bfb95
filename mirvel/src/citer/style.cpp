#include "mirvel/citer/style.hpp"

#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace mirvel::citer::style {
namespace {

namespace xml = ooxpack::reader::xml_reader;

}  // namespace

const std::string* Node::attr(std::string_view local) const {
  for (const auto& [name, value] : attributes) {
    if (name == local) return &value;
  }
  return nullptr;
}

std::string Node::attr_or(std::string_view local, std::string_view fallback) const {
  const std::string* value = attr(local);
  return value ? *value : std::string(fallback);
}

const Node* Node::child(std::string_view local) const {
  for (const auto& c : children) {
    if (c.name == local) return &c;
  }
  return nullptr;
}

Node parse_xml(std::string_view text) {
  xml::EventReader reader(text);
  std::vector<Node> open;
  Node root;
  while (true) {
    xml::Event event = reader.next();
    switch (event.kind) {
      case xml::EventKind::StartElement: {
        Node node;
        node.name = std::move(event.name.local);
        for (auto& a : event.attributes)
          node.attributes.emplace_back(std::move(a.name.local), std::move(a.value));
        open.push_back(std::move(node));
        break;
      }
      case xml::EventKind::EndElement: {
        Node done = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
          root = std::move(done);
        } else {
          open.back().children.push_back(std::move(done));
        }
        break;
      }
      case xml::EventKind::Characters:
      case xml::EventKind::Whitespace:
      case xml::EventKind::CData:
        if (!open.empty()) open.back().text += event.text;
        break;
      case xml::EventKind::ProcessingInstruction:
        break;
      case xml::EventKind::EndDocument:
        return root;
      case xml::EventKind::Error:
        throw Failure(classifier::UNKNOWN, "Malformed CSL XML");
    }
  }
}

const Node* Style::macro(std::string_view name) const {
  for (const auto& c : root.children) {
    if (c.name == "macro" && c.attr_or("name", "") == name) return &c;
  }
  return nullptr;
}

std::string Style::title() const {
  const Node* info = root.child("info");
  const Node* title = info ? info->child("title") : nullptr;
  return title ? title->text : std::string();
}

Style parse_style(std::string_view text) {
  Style style{parse_xml(text)};
  if (style.root.name != "style") throw Failure(classifier::UNKNOWN, "Not a CSL style");
  return style;
}

}  // namespace mirvel::citer::style
