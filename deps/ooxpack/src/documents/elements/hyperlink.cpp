/*
 * Writes a hyperlink around its runs, with a relationship id for external targets, an anchor for
 * places inside the document, or both when both are set.
 */
#include "ooxpack/documents/elements/hyperlink.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::hyperlink {

Hyperlink Hyperlink::anchor(std::string_view name) && {
  anchor_ = std::string(name);
  return std::move(*this);
}

xml_builder::XMLBuilder Hyperlink::build_into(xml_builder::XMLBuilder b) const {
  const std::string escaped_rid = rid ? escape::escape(*rid) : std::string();
  const std::string escaped_anchor = anchor_ ? escape::escape(*anchor_) : std::string();
  // These views point into the escaped strings above, which must therefore live until the builder
  // call is done. An absent value stays nullopt, distinct from one set to empty text.
  std::optional<std::string_view> rid_value;
  std::optional<std::string_view> anchor_value;
  if (rid) rid_value = escaped_rid;
  if (anchor_) anchor_value = escaped_anchor;
  return std::move(b).open_hyperlink(rid_value, anchor_value).add_children(children).close();
}
std::string Hyperlink::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::hyperlink
