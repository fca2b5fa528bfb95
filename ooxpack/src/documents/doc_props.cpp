#include "ooxpack/documents/doc_props.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::doc_props {

XMLDocProps DocProps::build() const {
  using xml_builder::PartRoot;
  xml_builder::Buffer app;
  xml_builder::end_part(app, xml_builder::begin_part(app, PartRoot::Properties),
                        PartRoot::Properties);
  return XMLDocProps{std::string(app.view()), core.build()};
}

}  // namespace ooxpack::documents::doc_props
