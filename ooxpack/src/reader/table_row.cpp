#include "ooxpack/reader/table_row.hpp"

// A cell can hold a table: destroying a row needs the whole table type.
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/reader/table_cell.hpp"

namespace ooxpack::reader::table_row {

documents::elements::table_row::TableRow read(xml_reader::EventReader& reader,
                                              const xml_reader::Attributes&) {
  documents::elements::table_row::TableRow row;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.is_start("tc")) row.cells.push_back(table_cell::read(reader, e.attributes));
  }
  return row;
}

}  // namespace ooxpack::reader::table_row
