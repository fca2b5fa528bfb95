#include "ooxpack/reader/mc_fallback.hpp"

namespace ooxpack::reader::mc_fallback {

void read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  xml_reader::skip_element(reader);
}

}  // namespace ooxpack::reader::mc_fallback
