#include "ooxpack/reader/delete.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::delete_ {

documents::elements::delete_::Delete read(xml_reader::EventReader& reader,
                                          const xml_reader::Attributes& attributes) {
  documents::elements::run::Run last;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.is_start("r")) last = run::read(reader, e.attributes);
  }
  documents::elements::delete_::Delete change(std::move(last));
  if (const std::string* date = xml_reader::last_named(attributes, "date")) change.date = *date;
  if (const std::string* author = xml_reader::last_named(attributes, "author")) {
    change.author = *author;
  }
  return change;
}

}  // namespace ooxpack::reader::delete_
