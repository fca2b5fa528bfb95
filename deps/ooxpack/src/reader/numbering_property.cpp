#include "ooxpack/reader/numbering_property.hpp"

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::numbering_property {

documents::elements::numbering_property::NumberingProperty read(xml_reader::EventReader& reader,
                                                                const xml_reader::Attributes&) {
  documents::elements::numbering_property::NumberingProperty property;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("numPr")) return property;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    const std::string* first = xml_reader::first_value(e.attributes);
    if (first == nullptr) continue;
    if (e.name.local == "ilvl") {
      property.ilvl = number::parse_u64(*first);
    } else if (e.name.local == "numId") {
      property.num_id = number::parse_u64(*first);
    }
  }
}

}  // namespace ooxpack::reader::numbering_property
