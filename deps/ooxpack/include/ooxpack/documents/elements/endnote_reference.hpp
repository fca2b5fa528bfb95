#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::endnote_reference {

// A reference from running text to the endnote with the same id.
struct EndnoteReference {
  std::uint64_t id = 0;

  std::string build() const;
  friend bool operator==(const EndnoteReference&, const EndnoteReference&) = default;
};

}  // namespace ooxpack::documents::elements::endnote_reference
