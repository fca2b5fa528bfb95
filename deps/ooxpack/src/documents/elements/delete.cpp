#include "ooxpack/documents/elements/delete.hpp"

#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_ {

xml_builder::XMLBuilder Delete::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_delete(std::to_string(history_id::next_history_id()), escape::escape(author),
                   escape::escape(date))
      .add_child(run)
      .close();
}
std::string Delete::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::delete_
