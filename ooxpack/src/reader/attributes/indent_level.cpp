#include "ooxpack/reader/attributes/indent_level.hpp"

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::indent_level {

std::uint64_t read_indent_level(const xml_reader::Attributes& attributes) {
  const std::string* value = xml_reader::last_named(attributes, "ilvl");
  return value ? number::parse_u64(*value) : 0;
}

}  // namespace ooxpack::reader::attributes::indent_level
