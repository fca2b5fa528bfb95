/*
 * Writes a tracked insertion around one run, with escaped author and date. The revision id is
 * requested at each build and not stored, so the object itself has no fixed id.
 */
#include "ooxpack/documents/elements/insert.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::insert {

xml_builder::XMLBuilder Insert::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_insert(std::to_string(history_id::next_history_id()), escape::escape(author),
                   escape::escape(date))
      .add_child(run)
      .close();
}
std::string Insert::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::insert
