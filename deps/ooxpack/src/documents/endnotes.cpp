#include "ooxpack/documents/endnotes.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::endnotes {

std::string Endnotes::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_endnotes()
      .add_children(endnotes)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::endnotes
