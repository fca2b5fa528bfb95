/*
 * Reads a drawing up to its end tag, gathering the picture's relationship id, name, title and
 * description from elements at whatever depth they occur.
 */
#include "ooxpack/reader/drawing.hpp"

#include <optional>

#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::drawing {

using documents::elements::drawing::Drawing;

Drawing read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  Drawing drawing;
  // Kept apart from the drawing until the end, since pic_id takes the id and the name together.
  std::optional<std::string> rid;
  std::string name;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("drawing")) break;
    if (e.kind != xml_reader::EventKind::StartElement) continue;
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
      // Each later cNvPr with a name replaces the earlier one.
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
  // Without an id the name is dropped, but title and description are still returned.
  if (rid) drawing = std::move(drawing).pic_id(*rid, name);
  return drawing;
}

}  // namespace ooxpack::reader::drawing
