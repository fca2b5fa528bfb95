#include "ooxpack/reader/pict.hpp"

#include <optional>

namespace ooxpack::reader::pict {

using documents::elements::drawing::Drawing;

Drawing read_pict(xml_reader::EventReader& reader) {
  Drawing drawing;
  std::optional<std::string> rid;
  std::string title;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("pict")) break;
    if (!e.is_start("imagedata")) continue;
    for (const xml_reader::Attribute& a : e.attributes) {
      if (a.name.local == "id") {
        rid = a.value;
      } else if (a.name.local == "title") {
        title = a.value;
      }
    }
  }
  if (rid) drawing = std::move(drawing).pic_id(*rid, title);
  return drawing;
}

}  // namespace ooxpack::reader::pict
