#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/documents/elements/table_cell_borders.hpp"
#include "ooxpack/documents/elements/vertical_align.hpp"
#include "ooxpack/documents/elements/vertical_merge.hpp"
#include "ooxpack/types/optional_box.hpp"
#include "ooxpack/types/width_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_property {

using types::optional_box::OptionalBox;

// The properties of a cell; every field absent by default.
struct TableCellProperty {
  std::optional<types::width_type::Width> width;
  OptionalBox<table_cell_borders::TableCellBorders> borders;
  std::optional<std::uint64_t> grid_span;
  std::optional<vertical_merge::VMerge> vertical_merge;
  std::optional<vertical_align::VAlign> vertical_align;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableCellProperty&, const TableCellProperty&) = default;
};

}  // namespace ooxpack::documents::elements::table_cell_property
