// The WordprocessingML element the document part opens around its blocks.
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::xml_builder {

XMLBuilder XMLBuilder::open_body() && {
  return std::move(*this).open("w:body");
}

}  // namespace ooxpack::xml_builder
