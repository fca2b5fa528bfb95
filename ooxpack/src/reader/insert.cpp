#include "ooxpack/reader/insert.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::insert {

std::vector<documents::elements::insert::Insert> read(xml_reader::EventReader& reader,
                                                      const xml_reader::Attributes& attributes) {
  const std::string* date = xml_reader::last_named(attributes, "date");
  const std::string* author = xml_reader::last_named(attributes, "author");
  std::vector<documents::elements::insert::Insert> changes;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (!e.is_start("r")) continue;
    documents::elements::insert::Insert change(run::read(reader, e.attributes));
    if (date) change.date = *date;
    if (author) change.author = *author;
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace ooxpack::reader::insert
