#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/table_cell_property.hpp"
#include "ooxpack/xml_builder.hpp"
#include "velmora/box.hpp"

namespace ooxpack::documents::elements::table {
struct Table;
}

namespace ooxpack::documents::elements::table_cell {

// A table inside a cell.
using NestedTable = velmora::Box<table::Table>;

// What a cell holds: paragraphs and tables.
struct TableCellContent : std::variant<paragraph::Paragraph, NestedTable> {
  using variant::variant;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// One cell of a table row.
struct TableCell {
  table_cell_property::TableCellProperty property;
  std::vector<TableCellContent> children;

  TableCell add_paragraph(paragraph::Paragraph paragraph) &&;
  TableCell add_table(table::Table table) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

}  // namespace ooxpack::documents::elements::table_cell
