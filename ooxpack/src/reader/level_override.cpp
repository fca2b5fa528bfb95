#include "ooxpack/reader/level_override.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::level_override {

documents::elements::level_override::LevelOverride read(xml_reader::EventReader& reader,
                                                        const xml_reader::Attributes& attributes) {
  documents::elements::level_override::LevelOverride override;
  if (const std::string* first = xml_reader::first_value(attributes)) {
    if (const auto value = lenient::u64(*first, {"lvlOverride", "ilvl"})) override.ilvl = *value;
  }
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (!e.is_start("startOverride")) continue;
    if (const std::string* first = xml_reader::first_value(e.attributes)) {
      if (const auto start = lenient::u64(*first, {"startOverride", "val"})) {
        override.start_override = start;
      }
    }
  }
  return override;
}

}  // namespace ooxpack::reader::level_override
