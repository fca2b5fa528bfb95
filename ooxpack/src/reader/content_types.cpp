#include "ooxpack/reader/content_types.hpp"

#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::content_types {

documents::content_types::ContentTypes from_xml(std::string_view bytes) {
  documents::content_types::ContentTypes types;
  xml_reader::EventReader reader(bytes);
  std::size_t depth = 0;
  xml_reader::Event e;
  for (;;) {
    reader.next(e);
    switch (e.kind) {
      case xml_reader::EventKind::Error:
      case xml_reader::EventKind::EndDocument:
        return types;
      case xml_reader::EventKind::StartElement:
        if (depth == 1 && e.attributes.size() >= 2) {
          types.types[e.attributes[0].value] = e.attributes[1].value;
        }
        ++depth;
        break;
      case xml_reader::EventKind::EndElement:
        --depth;
        break;
      default:
        break;
    }
  }
}

}  // namespace ooxpack::reader::content_types
