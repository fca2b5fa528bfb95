#include "ooxpack/reader/hyperlink.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::hyperlink {

documents::elements::hyperlink::Hyperlink read(xml_reader::EventReader& reader,
                                               const xml_reader::Attributes& attributes) {
  std::vector<documents::elements::run::Run> runs;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.is_start("r")) runs.push_back(run::read(reader, e.attributes));
  }
  documents::elements::hyperlink::Hyperlink link(std::move(runs));
  if (const std::string* id = xml_reader::last_named(attributes, "id")) link.rid = *id;
  if (const std::string* anchor = xml_reader::last_named(attributes, "anchor")) {
    link = std::move(link).anchor(*anchor);
  }
  return link;
}

}  // namespace ooxpack::reader::hyperlink
