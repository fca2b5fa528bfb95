#include "ooxpack/reader/mc_fallback.hpp"

namespace ooxpack::reader::mc_fallback {

void read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  while (!reader.next_inside().is_end("Fallback")) {
  }
}

}  // namespace ooxpack::reader::mc_fallback
