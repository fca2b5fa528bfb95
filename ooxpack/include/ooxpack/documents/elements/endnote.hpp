#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/note_table.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote {

// One endnote, written with its paragraphs unchanged.
struct Endnote {
  std::uint64_t id = 0;
  std::vector<paragraph::Paragraph> children;
  std::vector<note_table::NoteTable> tables;  // read from packages, never written

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Endnote&, const Endnote&) = default;
};

}  // namespace ooxpack::documents::elements::endnote
