#include "ooxpack/reader/hyperlink.hpp"

#include "ooxpack/reader/math.hpp"
#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::hyperlink {

documents::elements::hyperlink::Hyperlink read(xml_reader::EventReader& reader,
                                               const xml_reader::Attributes& attributes) {
  documents::elements::hyperlink::Hyperlink link;
  auto& children = link.children;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.is_start("r")) {
      children.emplace_back(run::read(reader, e.attributes));
    } else if (e.is_start(xml_reader::Namespace::Math, "oMath")) {
      children.emplace_back(math::read(reader, e.attributes));
    } else if (e.is_start(xml_reader::Namespace::Math, "oMathPara")) {
      math::read_display(reader, [&](auto formula) { children.emplace_back(std::move(formula)); });
    }
  }
  if (const std::string* id = xml_reader::last_named(attributes, "id")) link.rid = *id;
  if (const std::string* anchor = xml_reader::last_named(attributes, "anchor")) {
    link = std::move(link).anchor(*anchor);
  }
  return link;
}

}  // namespace ooxpack::reader::hyperlink
