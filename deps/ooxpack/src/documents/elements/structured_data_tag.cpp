/*
 * Writes a structured document tag, optionally holding a check box, around a list of children. The
 * properties come first and the content second, each in its own element inside the tag. The check
 * box records its state and the glyph to show for either state.
 */
#include "ooxpack/documents/elements/structured_data_tag.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::structured_data_tag {

using xml_builder::XMLBuilder;

// Code points of the ballot box with an X and of the empty ballot box.
constexpr std::string_view CHECKED_GLYPH = "2612";
constexpr std::string_view UNCHECKED_GLYPH = "2610";
// Named for both states, so that the two boxes are drawn in the same font.
constexpr std::string_view GLYPH_FONT = "MS Gothic";

xml_builder::XMLBuilder CheckBox::build_into(xml_builder::XMLBuilder b) const {
  // Both glyphs are written whatever the state, so that a word processor can switch between them
  // on a click.
  return std::move(b)
      .open_checkbox()
      .checkbox_checked(checked ? "1" : "0")
      .checkbox_checked_state(CHECKED_GLYPH, GLYPH_FONT)
      .checkbox_unchecked_state(UNCHECKED_GLYPH, GLYPH_FONT)
      .close();
}
std::string CheckBox::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

StructuredDataTag StructuredDataTag::add_run(run::Run run) && {
  children.push_back(std::move(run));
  return std::move(*this);
}

xml_builder::XMLBuilder StructuredDataTag::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_structured_tag().open_structured_tag_property();
  if (id) b = std::move(b).structured_tag_id(std::to_string(*id));
  if (check_box) b = std::move(b).add_child(*check_box);
  // The first close ends the properties; the last two end the content and then the tag itself.
  return std::move(b).close().open_structured_tag_content().add_children(children).close().close();
}
std::string StructuredDataTag::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::structured_data_tag
