#include "ooxpack/reader/styles.hpp"

#include "ooxpack/reader/errors.hpp"
#include "ooxpack/reader/paragraph_property.hpp"
#include "ooxpack/reader/run_property.hpp"
#include "ooxpack/reader/style.hpp"

namespace ooxpack::reader::styles {

documents::styles::Styles from_xml(std::string_view bytes) {
  documents::styles::Styles styles;
  auto& defaults = styles.doc_defaults;
  xml_reader::EventReader reader(bytes);
  for (;;) {
    xml_reader::Event e = reader.next();
    switch (e.kind) {
      case xml_reader::EventKind::Error:
        errors::fail_xml();
      case xml_reader::EventKind::EndDocument:
        return styles;
      case xml_reader::EventKind::EndElement:
        if (e.name.local == "styles") return styles;
        break;
      case xml_reader::EventKind::StartElement:
        if (e.name.local == "rPr") {
          defaults.run_property_default.run_property = run_property::read(reader, e.attributes);
        } else if (e.name.local == "pPr") {
          defaults.paragraph_property_default.paragraph_property =
              paragraph_property::read(reader, e.attributes);
        } else if (e.name.local == "style") {
          styles.styles.push_back(style::read(reader, e.attributes));
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace ooxpack::reader::styles
