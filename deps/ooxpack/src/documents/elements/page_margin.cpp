#include "ooxpack/documents/elements/page_margin.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_margin {

std::string PageMargin::build() const {
  using std::to_string;
  return xml_builder::XMLBuilder()
      .page_margin(to_string(top), to_string(right), to_string(bottom), to_string(left),
                   to_string(header), to_string(footer), to_string(gutter))
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::page_margin
