#include "ooxpack/reader/numberings.hpp"

#include "ooxpack/reader/level.hpp"
#include "ooxpack/reader/level_override.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::numberings {

namespace {

namespace el = documents::elements;

el::abstract_numbering::AbstractNumbering read_abstract(xml_reader::EventReader& reader,
                                                        const xml_reader::Attributes& attributes) {
  el::abstract_numbering::AbstractNumbering definition;
  for (const xml_reader::Attribute& a : attributes) {
    if (a.name.local == "abstractNumId") definition.abstract_num_id = number::parse_u64(a.value);
  }
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("abstractNum")) return definition;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    const std::string* first = xml_reader::first_value(e.attributes);
    if (e.name.local == "lvl") {
      definition.levels.push_back(level::read(reader, e.attributes));
    } else if (e.name.local == "styleLink" && first) {
      definition.style_link = *first;
    } else if (e.name.local == "numStyleLink" && first) {
      definition.num_style_link = *first;
    }
  }
}

el::numbering::Numbering read_instance(xml_reader::EventReader& reader,
                                       const xml_reader::Attributes& attributes) {
  el::numbering::Numbering instance;
  if (const std::string* id = xml_reader::last_named(attributes, "numId")) {
    instance.num_id = number::parse_u64(*id);
  }
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("num")) return instance;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    if (e.name.local == "abstractNumId") {
      if (const std::string* first = xml_reader::first_value(e.attributes)) {
        instance.abstract_num_id = number::parse_u64(*first);
      }
    } else if (e.name.local == "lvlOverride") {
      instance.level_overrides.push_back(level_override::read(reader, e.attributes));
    }
  }
}

}  // namespace

documents::numberings::Numberings from_xml(std::string_view bytes) {
  documents::numberings::Numberings numberings;
  xml_reader::EventReader reader(bytes);
  for (;;) {
    xml_reader::Event e = reader.next_in_part();
    if (e.kind == xml_reader::EventKind::EndDocument || e.is_end("numbering")) return numberings;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    if (e.name.local == "abstractNum") {
      numberings.abstract_numberings.push_back(read_abstract(reader, e.attributes));
    } else if (e.name.local == "num") {
      numberings.numberings.push_back(read_instance(reader, e.attributes));
    }
  }
}

}  // namespace ooxpack::reader::numberings
