#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/footnote.hpp"

namespace ooxpack::documents::footnotes {

// The footnotes part, its notes in the order they were added.
struct Footnotes {
  std::vector<elements::footnote::Footnote> footnotes;

  std::string build() const;
  friend bool operator==(const Footnotes&, const Footnotes&) = default;
};

}  // namespace ooxpack::documents::footnotes
