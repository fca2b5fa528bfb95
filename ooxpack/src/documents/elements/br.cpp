#include "ooxpack/documents/elements/br.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::br {

void Break::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:br w:type=")");
  out.append(BREAK_TYPE_WORDS[static_cast<std::size_t>(break_type)]);
  out.append(R"(" />)");
}
std::string Break::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::br
