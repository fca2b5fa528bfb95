#include "ooxpack/reader/drawing.hpp"

#include <optional>

#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::drawing {

using documents::elements::drawing::Drawing;

Drawing read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  Drawing drawing;
  std::optional<std::string> rid;
  std::string name;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    // A text box's paragraphs (and the pictures in them) are its own.
    if (e.is_start("txbxContent")) {
      paragraph::read_text_box(reader);
      continue;
    }
    if (xml_element::a_from_str(e.name.local) == xml_element::AXMLElement::Blip) {
      for (const xml_reader::Attribute& a : e.attributes) {
        if (a.name.local == "embed") {
          rid = a.value;
        } else if (a.name.local == "link" && !rid) {
          rid = a.value;
        }
      }
    }
    if (e.name.local == "cNvPr") {
      if (const std::string* value = xml_reader::last_named(e.attributes, "name")) name = *value;
    }
    if (xml_element::wp_from_str(e.name.local) == xml_element::WpXMLElement::DocProperty) {
      for (const xml_reader::Attribute& a : e.attributes) {
        if (a.name.local == "title") {
          drawing.title = a.value;
        } else if (a.name.local == "descr") {
          drawing.descr = a.value;
        }
      }
    }
  }
  if (rid) drawing = std::move(drawing).pic_id(*rid, name);
  return drawing;
}

}  // namespace ooxpack::reader::drawing
