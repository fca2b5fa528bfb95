#include "ooxpack/documents/elements/br.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::br {

std::string Break::build() const {
  return xml_builder::XMLBuilder()
      .br(BREAK_TYPE_WORDS[static_cast<std::size_t>(break_type)])
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::br
