#include "ooxpack/documents/elements/level.hpp"

#include "ooxpack/documents/elements/level_elements.hpp"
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

void Level::write_into(xml_builder::Buffer& out) const {
  out.append("<w:lvl");
  xml_builder::append_number_attribute(out, "w:ilvl", ilvl);
  out.push_back('>');
  le::Start{start}.write_into(out);
  le::NumberFormat{num_fmt}.write_into(out);
  if (suffix_) xml_builder::append_value_element(out, "w:suff", *suffix_);
  le::LevelText{lvl_text}.write_into(out);
  le::LevelJustification{lvl_jc}.write_into(out);
  paragraph_property.write_into(out);
  out.append("</w:lvl>");
}
std::string Level::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::level
