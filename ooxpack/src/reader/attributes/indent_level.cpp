#include "ooxpack/reader/attributes/indent_level.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::indent_level {

std::uint64_t read_indent_level(const xml_reader::Attributes& attributes) {
  const std::string* value = xml_reader::last_named(attributes, "ilvl");
  if (value == nullptr) return 0;
  return lenient::u64(*value, {"lvl", "ilvl"}).value_or(0);
}

}  // namespace ooxpack::reader::attributes::indent_level
