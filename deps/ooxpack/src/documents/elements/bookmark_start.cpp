/*
 * Writes the start marker of a bookmark with its id and its escaped name. The end marker repeats
 * the id but not the name.
 */
#include "ooxpack/documents/elements/bookmark_start.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_start {

xml_builder::XMLBuilder BookmarkStart::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).bookmark_start(std::to_string(id), escape::escape(name));
}
std::string BookmarkStart::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::bookmark_start
