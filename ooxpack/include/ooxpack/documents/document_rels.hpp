#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document_rels {

// The relationships of the main document part (and of the footnotes part).
struct DocumentRels {
  std::vector<std::pair<std::uint64_t, std::string>> images;    // picture id, media file name
  std::vector<std::pair<std::string, std::string>> hyperlinks;  // relationship id, target
  bool has_comments = false;
  // Whether the package stores a theme part; without one the theme
  // relationship is left out rather than pointing at a missing part.
  bool has_theme = true;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const DocumentRels&, const DocumentRels&) = default;
};

}  // namespace ooxpack::documents::document_rels
