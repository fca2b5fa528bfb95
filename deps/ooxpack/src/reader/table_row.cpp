#include "ooxpack/reader/table_row.hpp"

#include "ooxpack/reader/table_cell.hpp"

namespace ooxpack::reader::table_row {

documents::elements::table_row::TableRow read(xml_reader::EventReader& reader,
                                              const xml_reader::Attributes&) {
  documents::elements::table_row::TableRow row;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("tr")) return row;
    if (e.is_start("tc")) row.cells.push_back(table_cell::read(reader, e.attributes));
  }
}

}  // namespace ooxpack::reader::table_row
