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
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// The main document part: the body and its section properties.
struct Document {
  std::vector<DocumentChild> children;
  elements::section_property::SectionProperty section_property;

  Document add_paragraph(elements::paragraph::Paragraph paragraph) &&;
  Document add_table(elements::table::Table table) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  // The part as `write_into` writes it, in steps for a writer that receives
  // the body block by block and may take the bytes out of `out` between
  // steps: the start of the part up to the body, each block, then the
  // section properties and the end of the part.
  static void open_part(xml_builder::Buffer& out);
  static void add_block(xml_builder::Buffer& out, const DocumentChild& block);
  void close_part(xml_builder::Buffer& out) const;
  friend bool operator==(const Document&, const Document&) = default;
};

}  // namespace ooxpack::documents::document
