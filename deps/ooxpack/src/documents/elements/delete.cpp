#include "ooxpack/documents/elements/delete.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_ {

std::string Delete::build() const {
  return xml_builder::XMLBuilder()
      .open_delete(std::to_string(history_id::next_history_id()), escape::escape(author),
                   escape::escape(date))
      .add_child(run)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::delete_
