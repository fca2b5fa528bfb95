#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote_reference {

// A reference from running text to the footnote with the same id.
struct FootnoteReference {
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const FootnoteReference&, const FootnoteReference&) = default;
};

}  // namespace ooxpack::documents::elements::footnote_reference
