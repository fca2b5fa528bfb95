#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/reader/xml_reader.hpp"
#include "ooxpack/types/border_type.hpp"

namespace ooxpack::reader::attributes::border {

struct BorderAttributes {
  types::border_type::BorderType border_type = types::border_type::BorderType::Single;
  std::optional<std::uint32_t> size;
  std::optional<std::uint32_t> space;
  std::string color = "000000";
};

// "val" (a border type), "sz" and "space" (unsigned 32-bit) and "color".
BorderAttributes read_border(const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::attributes::border
