/*
 * Reads a tracked insertion up to its end tag and returns it with the last run found inside, plus
 * date and author where given.
 */
#include "ooxpack/reader/insert.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::insert {

documents::elements::insert::Insert read(xml_reader::EventReader& reader,
                                         const xml_reader::Attributes& attributes) {
  documents::elements::run::Run last;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("ins")) break;
    if (e.is_start("r")) last = run::read(reader, e.attributes);
  }
  // If no run was found, the insertion is built around an empty one.
  documents::elements::insert::Insert change(std::move(last));
  // A missing attribute leaves the value that the constructor set.
  if (const std::string* date = xml_reader::last_named(attributes, "date")) change.date = *date;
  if (const std::string* author = xml_reader::last_named(attributes, "author")) {
    change.author = *author;
  }
  return change;
}

}  // namespace ooxpack::reader::insert
