#include "ooxpack/reader/document.hpp"

#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/table.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::document {

void read_each(xml_reader::EventReader::Source source, const AddBlock& add, Runs runs,
               const paragraph::AddPiece* pieces, const paragraph::CellParagraphs* cells) {
  xml_reader::EventReader reader(std::move(source));
  reader.join_runs = runs == Runs::Joined;
  reader.cell_paragraphs = cells;
  xml_reader::Event e;
  for (;;) {
    reader.next_in_part(e);
    if (e.kind == xml_reader::EventKind::EndDocument) return;
    if (e.is_start("p")) {
      paragraph::read_with_text_boxes(
          reader, e.attributes,
          [&](documents::elements::paragraph::Paragraph p) { add(std::move(p)); }, pieces);
    } else if (e.is_start("tbl")) {
      add(table::read(reader, e.attributes));
    }
  }
}

documents::document::Document from_xml(std::string_view bytes) {
  documents::document::Document document;
  read_each(xml_reader::pieces_of(bytes), [&](documents::document::DocumentChild child) {
    document.children.push_back(std::move(child));
  });
  return document;
}

}  // namespace ooxpack::reader::document
