#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/table_borders.hpp"
#include "ooxpack/documents/elements/table_cell_margins.hpp"
#include "ooxpack/types/width_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_property {

enum class TableAlignmentType : std::uint8_t { Center, Left, Right };

inline constexpr std::array<std::string_view, 3> TABLE_ALIGNMENT_WORDS = {"center", "left",
                                                                          "right"};

// The properties of a table. `align` is read with its getter and set with the
// chained setter of the same name.
class TableProperty {
 public:
  table_borders::TableBorders borders;
  types::width_type::Width width{0, types::width_type::WidthType::Auto};
  std::optional<types::width_type::Width> indent;
  table_cell_margins::TableCellMargins margins;

  const std::string& align() const { return align_; }
  TableProperty align(TableAlignmentType type) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableProperty&, const TableProperty&) = default;

 private:
  std::string align_ = "left";
};

}  // namespace ooxpack::documents::elements::table_property
