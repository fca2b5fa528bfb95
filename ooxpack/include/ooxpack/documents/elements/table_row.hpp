#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/table_cell.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_row {

// The properties of a row: none are kept, so it always writes an empty
// `w:trPr`.
struct TableRowProperty {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableRowProperty&, const TableRowProperty&) = default;
};

// One row of a table.
struct TableRow {
  std::vector<table_cell::TableCell> cells;
  TableRowProperty property;

  TableRow() = default;
  explicit TableRow(std::vector<table_cell::TableCell> cells) : cells(std::move(cells)) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableRow&, const TableRow&) = default;
};

}  // namespace ooxpack::documents::elements::table_row
