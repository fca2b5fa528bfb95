#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/table_property.hpp"
#include "ooxpack/documents/elements/table_row.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table {

// A table: its rows, column widths and properties.
struct Table {
  std::vector<table_row::TableRow> rows;
  std::vector<std::int64_t> grid;  // column widths, twentieths of a point
  table_property::TableProperty property;

  Table() = default;
  explicit Table(std::vector<table_row::TableRow> rows) : rows(std::move(rows)) {}

  void write_into(xml_builder::Buffer& out) const;
  // What write_into writes before the rows and after them, for a table
  // written a row at a time.
  void write_start(xml_builder::Buffer& out) const;
  static void write_end(xml_builder::Buffer& out);
  std::string build() const;
  friend bool operator==(const Table&, const Table&) = default;
};

}  // namespace ooxpack::documents::elements::table
