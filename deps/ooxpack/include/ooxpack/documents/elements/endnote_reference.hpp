#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote_reference {

// A reference from running text to the endnote with the same id.
struct EndnoteReference {
  std::uint64_t id = 0;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const EndnoteReference&, const EndnoteReference&) = default;
};

}  // namespace ooxpack::documents::elements::endnote_reference
