#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_grid {

// The column widths of a table, in twentieths of a point.
struct TableGrid {
  std::vector<std::int64_t> grid;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableGrid&, const TableGrid&) = default;
};

}  // namespace ooxpack::documents::elements::table_grid
