#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote_reference {

// A reference from running text to the endnote with the same id.
struct EndnoteReference {
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const EndnoteReference&, const EndnoteReference&) = default;
};

}  // namespace ooxpack::documents::elements::endnote_reference
