#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/footnote.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::footnotes {

// The footnotes part, its notes in the order they were added.
struct Footnotes {
  std::vector<elements::footnote::Footnote> footnotes;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Footnotes&, const Footnotes&) = default;
};

}  // namespace ooxpack::documents::footnotes
