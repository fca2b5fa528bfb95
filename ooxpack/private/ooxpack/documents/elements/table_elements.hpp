#pragma once

// The small width, look and span elements of tables and cells. Widths are in
// twentieths of a point and always written with the type "dxa".
#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_elements {

struct TableWidth {
  std::int32_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct TableIndent {
  std::int32_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct TableCellWidth {
  std::int32_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
// The first-row flag of the table look.
struct TableLook {
  bool first_row = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct GridSpan {
  std::uint64_t value = 1;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::table_elements
