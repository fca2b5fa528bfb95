#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/documents/elements/page_margin.hpp"
#include "ooxpack/documents/elements/page_size.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::section_property {

// The single section of a document: page, margins, columns and line grid.
struct SectionProperty {
  page_size::PageSize page_size;
  page_margin::PageMargin page_margin;
  std::uint64_t cols_space = 425;
  std::uint64_t line_pitch = 360;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const SectionProperty&, const SectionProperty&) = default;
};

}  // namespace ooxpack::documents::elements::section_property
