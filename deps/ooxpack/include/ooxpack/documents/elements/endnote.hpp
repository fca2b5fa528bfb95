#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote {

// One endnote, written with its paragraphs unchanged.
struct Endnote {
  std::uint64_t id = 0;
  std::vector<paragraph::Paragraph> children;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Endnote&, const Endnote&) = default;
};

}  // namespace ooxpack::documents::elements::endnote
