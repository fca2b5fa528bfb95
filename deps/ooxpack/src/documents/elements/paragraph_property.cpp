/*
 * Gathers a paragraph's formatting and writes it as one properties element. The setters fill
 * optional fields on an rvalue, and build_into adds a child for each field that is set, so an
 * untouched object yields an element without children.
 */
#include "ooxpack/documents/elements/paragraph_property.hpp"

#include "ooxpack/documents/elements/paragraph_property_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property {

namespace ppe = paragraph_property_elements;

ParagraphProperty ParagraphProperty::style(std::string_view id) && {
  style_ = std::string(id);
  return std::move(*this);
}

ParagraphProperty ParagraphProperty::align(types::alignment_type::AlignmentType type) && {
  // Stored as the schema's word, not as the enum, because Justification writes plain text.
  align_ = std::string(types::alignment_type::word(type));
  return std::move(*this);
}

ParagraphProperty ParagraphProperty::set_borders(paragraph_borders::ParagraphBorders value) && {
  borders = std::move(value);
  return std::move(*this);
}

// The children in the schema's order: the mark's run properties last.
xml_builder::XMLBuilder ParagraphProperty::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_paragraph_property();
  // Plain values are wrapped in a small element type here, while the fields that are elements
  // themselves are added directly.
  if (style_) b = std::move(b).add_child(ppe::ParagraphStyle{*style_});
  if (numbering_property) b = std::move(b).add_child(*numbering_property);
  if (borders) b = std::move(b).add_child(*borders);
  if (shading) b = std::move(b).add_child(*shading);
  // This tests whether a value is present, not whether it is true, so a stored false is still
  // handed on.
  if (bidi) b = std::move(b).add_child(ppe::Bidi{*bidi});
  if (spacing) b = std::move(b).add_child(*spacing);
  if (indent) b = std::move(b).add_child(*indent);
  // This element takes no value; adding it is the whole statement.
  if (contextual_spacing) b = std::move(b).add_child(ppe::ContextualSpacing{});
  if (align_) b = std::move(b).add_child(ppe::Justification{*align_});
  if (text_alignment) b = std::move(b).add_child(ppe::TextAlignment{*text_alignment});
  if (run_property) b = std::move(b).add_child(*run_property);
  return std::move(b).close();
}
std::string ParagraphProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_property
