#include "ooxpack/reader/numbering_property.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::numbering_property {

documents::elements::numbering_property::NumberingProperty read(xml_reader::EventReader& reader,
                                                                const xml_reader::Attributes&) {
  documents::elements::numbering_property::NumberingProperty property;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement || e.name.ns != xml_reader::Namespace::Word) {
      continue;
    }
    const std::string* first = xml_reader::first_value(e.attributes);
    if (first == nullptr) continue;
    if (e.name.local == "ilvl") {
      if (const auto level = lenient::u64(*first, {"ilvl", "val"})) property.ilvl = level;
    } else if (e.name.local == "numId") {
      if (const auto id = lenient::u64(*first, {"numId", "val"})) property.num_id = id;
    }
  }
  return property;
}

}  // namespace ooxpack::reader::numbering_property
