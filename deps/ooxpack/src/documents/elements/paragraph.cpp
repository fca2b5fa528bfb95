/*
 * Turns a paragraph and its inline children into XML. The setters work on an rvalue and hand the
 * object back by move, so calls chain on a temporary. build_into then passes one builder through
 * the properties and the children, which keep the order they were added in.
 */
#include "ooxpack/documents/elements/paragraph.hpp"

#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph {

xml_builder::XMLBuilder ParagraphChild::build_into(xml_builder::XMLBuilder b) const {
  // The active alternative decides which build_into runs. Visiting calls the lambda once, so the
  // builder is moved from once.
  return std::visit([&](const auto& child) { return child.build_into(std::move(b)); }, *this);
}
std::string ParagraphChild::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

Paragraph Paragraph::add_run(run::Run run) && {
  children.emplace_back(std::move(run));
  return std::move(*this);
}

Paragraph Paragraph::add_hyperlink(hyperlink::Hyperlink link) && {
  children.emplace_back(std::move(link));
  return std::move(*this);
}

Paragraph Paragraph::style(std::string_view id) && {
  property = std::move(property).style(id);
  return std::move(*this);
}

// The properties are always written, so a bare paragraph holds an empty
// `w:pPr`.
xml_builder::XMLBuilder Paragraph::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_paragraph({}).add_child(property).add_children(children).close();
}
std::string Paragraph::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph
