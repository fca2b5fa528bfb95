/*
 * Describes one named style and writes it with its paragraph and run formatting. The constructor
 * fixes the id and the type, and the chained setters fill in the rest. Other styles are referred
 * to by id, not by display name.
 */
#include "ooxpack/documents/elements/style.hpp"

#include "ooxpack/documents/elements/style_elements.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style {

namespace se = style_elements;

Style::Style(std::string_view style_id, StyleType style_type)
    : style_id(style_id), style_type(style_type) {}

Style Style::name(std::string_view value) && {
  name_ = std::string(value);
  return std::move(*this);
}

Style Style::based_on(std::string_view id) && {
  based_on_ = std::string(id);
  return std::move(*this);
}

Style Style::next(std::string_view id) && {
  next_ = std::string(id);
  return std::move(*this);
}

Style Style::run_fonts(run_fonts::RunFonts fonts) && {
  // The fonts belong to the nested run properties, so this replaces the fonts set there before and
  // leaves the other run formatting alone.
  run_property.run_fonts = std::move(fonts);
  return std::move(*this);
}

// Children in the schema's order: name, parent, next style, quick-format
// mark, paragraph and run properties.
xml_builder::XMLBuilder Style::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_style(style_type, escape::escape(style_id)).add_child(se::Name{name_});
  // Only the parent is conditional: a style without one gets no such element, while the name is
  // written even if it was never set.
  if (based_on_) b = std::move(b).add_child(se::BasedOn{*based_on_});
  // The next style and the quick-format mark are added for each style.
  return std::move(b)
      .add_child(se::Next{next_})
      .add_child(se::QFormat{})
      .add_child(paragraph_property)
      .add_child(run_property)
      .close();
}
std::string Style::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::style
