/*
 * Writes shading as one element whose three attributes are each optional.
 */
#include "ooxpack/documents/elements/shading.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::shading {
namespace {

// An absent value stays absent, so it is not confused with an empty string.
std::optional<std::string> escaped(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return escape::escape(*text);
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

xml_builder::XMLBuilder Shading::build_into(xml_builder::XMLBuilder b) const {
  // The escaped strings need names here because view only points into them; they must outlive the
  // shd call.
  const auto v = escaped(val);
  const auto c = escaped(color);
  const auto f = escaped(fill);
  return std::move(b).shd(view(v), view(c), view(f));
}
std::string Shading::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::shading
