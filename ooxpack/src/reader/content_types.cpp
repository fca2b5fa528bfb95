#include "ooxpack/reader/content_types.hpp"

#include "ooxpack/reader/failure.hpp"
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
        // Malformed XML ends the part quietly, but a document type
        // declaration (the way to entity payloads) is refused as in every
        // other part.
        if (reader.refused_document_type()) failure::fail(reader.error());
        return types;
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
