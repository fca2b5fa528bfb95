#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/section_property.hpp"
#include "ooxpack/documents/elements/table.hpp"

namespace ooxpack::documents::document {

// One block of the body.
struct DocumentChild : std::variant<elements::paragraph::Paragraph, elements::table::Table> {
  using variant::variant;
  std::string build() const;
};

// The main document part: the body and its section properties.
struct Document {
  std::vector<DocumentChild> children;
  elements::section_property::SectionProperty section_property;

  Document add_paragraph(elements::paragraph::Paragraph paragraph) &&;
  Document add_table(elements::table::Table table) &&;

  std::string build() const;
  friend bool operator==(const Document&, const Document&) = default;
};

}  // namespace ooxpack::documents::document
