#include "ooxpack/documents/elements/bookmark_end.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_end {

std::string BookmarkEnd::build() const {
  return xml_builder::XMLBuilder().bookmark_end(std::to_string(id)).into_bytes();
}

}  // namespace ooxpack::documents::elements::bookmark_end
