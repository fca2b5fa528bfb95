#include "ooxpack/documents/elements/insert.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::insert {

std::string Insert::build() const {
  return xml_builder::XMLBuilder()
      .open_insert(std::to_string(history_id::next_history_id()), escape::escape(author),
                   escape::escape(date))
      .add_child(run)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::insert
