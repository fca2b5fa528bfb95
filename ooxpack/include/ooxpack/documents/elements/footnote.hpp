#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/note_table.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote {

// One footnote. When built, every paragraph is styled "FootnoteText" and the
// first starts with the reference mark and a space.
struct Footnote {
  std::uint64_t id = 0;
  std::vector<paragraph::Paragraph> children;
  std::vector<note_table::NoteTable> tables;  // read from packages, never written

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

// A footnote written a paragraph at a time into a buffer: its start, each
// paragraph, its end give the bytes write_into gives of the note of those
// paragraphs.
class FootnoteWriter {
 public:
  FootnoteWriter(xml_builder::Buffer& out, std::uint64_t id);
  void add(xml_builder::Buffer& out, const paragraph::Paragraph& paragraph);
  void close(xml_builder::Buffer& out);

 private:
  std::size_t paragraphs_ = 0;
  bool first_styled_ = false;
};

}  // namespace ooxpack::documents::elements::footnote
