#include "ooxpack/reader/table.hpp"

#include "ooxpack/reader/attributes/width.hpp"
#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/table_row.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::table {

namespace {

namespace el = documents::elements;
using el::table_property::TableAlignmentType;
using xml_element::XMLElement;

// "start" and "end" are the newer names of "left" and "right" (LibreOffice
// writes them); other texts fail.
TableAlignmentType table_alignment(const std::string& value) {
  if (value == "center") return TableAlignmentType::Center;
  if (value == "left" || value == "start") return TableAlignmentType::Left;
  if (value == "right" || value == "end") return TableAlignmentType::Right;
  failure::fail(errors::ReaderError(errors::ReaderError::Kind::TypeError,
                                    "unknown table justification \"" + value + "\""));
}

}  // namespace

el::table::Table read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  el::table::Table table;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    switch (xml_element::from_name(e.name)) {
      case XMLElement::TableRow:
        table.rows.push_back(table_row::read(reader, e.attributes));
        break;
      case XMLElement::Justification:
        if (const std::string* first = xml_reader::first_value(e.attributes)) {
          table.property = std::move(table.property).align(table_alignment(*first));
        }
        break;
      case XMLElement::TableWidth:
        table.property.width = attributes::width::read_width(e.attributes, e.name.local);
        break;
      case XMLElement::TableIndent:
        table.property.indent = types::width_type::Width{
            types::width_type::low32(
                attributes::width::read_width(e.attributes, e.name.local).value),
            types::width_type::WidthType::Dxa};
        break;
      case XMLElement::GridCol:
        table.grid.push_back(attributes::width::read_width(e.attributes, e.name.local).value);
        break;
      default:
        break;
    }
  }
  return table;
}

}  // namespace ooxpack::reader::table
