/*
 * Builds a document by pulling events from the XML until it ends, adding paragraphs and tables to
 * one child list in reading order. Other elements are passed over but not skipped as a whole, so a
 * paragraph inside an unknown wrapper is still found.
 */
#include "ooxpack/reader/document.hpp"

#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/table.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::document {

documents::document::Document from_xml(std::string_view bytes) {
  documents::document::Document document;
  xml_reader::EventReader reader(bytes);
  for (;;) {
    xml_reader::Event e = reader.next_in_part();
    if (e.kind == xml_reader::EventKind::EndDocument) return document;
    if (e.is_start("p")) {
      // Paragraphs come back through a callback, not as a return value, so one start tag can yield
      // more than one child.
      paragraph::read_with_text_boxes(reader, e.attributes,
                                      [&](documents::elements::paragraph::Paragraph p) {
                                        document.children.emplace_back(std::move(p));
                                      });
    } else if (e.is_start("tbl")) {
      document.children.emplace_back(table::read(reader, e.attributes));
    }
  }
}

}  // namespace ooxpack::reader::document
