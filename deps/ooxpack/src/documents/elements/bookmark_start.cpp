#include "ooxpack/documents/elements/bookmark_start.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_start {

std::string BookmarkStart::build() const {
  return xml_builder::XMLBuilder()
      .bookmark_start(std::to_string(id), escape::escape(name))
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::bookmark_start
