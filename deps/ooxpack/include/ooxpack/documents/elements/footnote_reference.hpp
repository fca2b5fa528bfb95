#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::footnote_reference {

// A reference from running text to the footnote with the same id.
struct FootnoteReference {
  std::uint64_t id = 0;

  std::string build() const;
  friend bool operator==(const FootnoteReference&, const FootnoteReference&) = default;
};

}  // namespace ooxpack::documents::elements::footnote_reference
