#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_margins {

// The default cell margins of a table, in twentieths of a point.
struct TableCellMargins {
  std::uint64_t top = 55;
  std::uint64_t left = 54;
  std::uint64_t bottom = 55;
  std::uint64_t right = 55;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableCellMargins&, const TableCellMargins&) = default;
};

}  // namespace ooxpack::documents::elements::table_cell_margins
