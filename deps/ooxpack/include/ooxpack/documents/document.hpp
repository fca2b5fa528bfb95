#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/section_property.hpp"
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document {

// One block of the body.
struct DocumentChild : std::variant<elements::paragraph::Paragraph, elements::table::Table> {
  using variant::variant;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

// The main document part: the body and its section properties.
struct Document {
  std::vector<DocumentChild> children;
  elements::section_property::SectionProperty section_property;

  Document add_paragraph(elements::paragraph::Paragraph paragraph) &&;
  Document add_table(elements::table::Table table) &&;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  // Writes the part as `build` does, releasing each block of the body as
  // soon as it is written: the model and its XML are not held whole together.
  std::string build_releasing();
  friend bool operator==(const Document&, const Document&) = default;
};

}  // namespace ooxpack::documents::document
