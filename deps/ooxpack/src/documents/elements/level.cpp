/*
 * Writes one level of a numbering definition by wrapping its plain fields in the small level
 * elements and adding them in turn. The order of the children is the one the schema sets, so a new
 * child has to go in at its proper place.
 */
#include "ooxpack/documents/elements/level.hpp"

#include "ooxpack/documents/elements/level_elements.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level {

namespace le = level_elements;

Level::Level(std::uint64_t ilvl, std::uint64_t start, std::string_view num_fmt,
             std::string_view lvl_text, std::string_view lvl_jc)
    : ilvl(ilvl), start(start), num_fmt(num_fmt), lvl_text(lvl_text), lvl_jc(lvl_jc) {}

Level Level::suffix(std::string_view value) && {
  suffix_ = std::string(value);
  return std::move(*this);
}

xml_builder::XMLBuilder Level::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b)
          .open_level(std::to_string(ilvl))
          .add_child(le::Start{start})
          .add_child(le::NumberFormat{num_fmt});
  // The suffix belongs between the number format and the level text. When unset it is left out,
  // and the reader's default applies.
  if (suffix_) b = std::move(b).level_suffix(escape::escape(*suffix_));
  return std::move(b)
      .add_child(le::LevelText{lvl_text})
      .add_child(le::LevelJustification{lvl_jc})
      .add_child(paragraph_property)
      .close();
}
std::string Level::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::level
