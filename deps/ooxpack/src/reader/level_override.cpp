#include "ooxpack/reader/level_override.hpp"

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::level_override {

documents::elements::level_override::LevelOverride read(xml_reader::EventReader& reader,
                                                        const xml_reader::Attributes& attributes) {
  documents::elements::level_override::LevelOverride override;
  if (const std::string* first = xml_reader::first_value(attributes)) {
    override.ilvl = number::parse_u64(*first);
  }
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("lvlOverride")) return override;
    if (!e.is_start("startOverride")) continue;
    if (const std::string* first = xml_reader::first_value(e.attributes)) {
      override.start_override = number::parse_u64(*first);
    }
  }
}

}  // namespace ooxpack::reader::level_override
