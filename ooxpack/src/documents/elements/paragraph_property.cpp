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
  align_ = type;
  return std::move(*this);
}

ParagraphProperty ParagraphProperty::set_borders(paragraph_borders::ParagraphBorders value) && {
  borders = std::move(value);
  return std::move(*this);
}

// The children in the schema's order: the mark's run properties last.
void ParagraphProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:pPr>");
  const std::size_t content = out.size();
  if (style_) ppe::ParagraphStyle::write(out, *style_);
  if (numbering_property) numbering_property->write_into(out);
  if (borders) borders->write_into(out);
  if (shading) shading->write_into(out);
  if (bidi) ppe::Bidi{*bidi}.write_into(out);
  if (spacing) spacing->write_into(out);
  if (indent) indent->write_into(out);
  if (contextual_spacing) ppe::ContextualSpacing{}.write_into(out);
  if (align_) ppe::Justification::write(out, types::alignment_type::word(*align_));
  if (text_alignment) ppe::TextAlignment::write(out, *text_alignment);
  if (run_property) run_property->write_into(out);
  xml_builder::append_end(out, content, "w:pPr");
}
std::string ParagraphProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::paragraph_property
