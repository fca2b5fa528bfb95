#include "ooxpack/documents/elements/page_size.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_size {

std::string PageSize::build() const {
  return xml_builder::XMLBuilder().page_size(std::to_string(w), std::to_string(h)).into_bytes();
}

}  // namespace ooxpack::documents::elements::page_size
