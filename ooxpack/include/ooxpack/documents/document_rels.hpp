#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
  // The same, the hyperlinks' relationships those that `each_hyperlink`
  // gives in place of `hyperlinks`: it calls its argument with each (id,
  // target), in order. After each relationship, `written` may take the
  // bytes so far out of `out`, so that a part of very many is never whole.
  using Relate = std::function<void(std::string_view id, std::string_view target)>;
  void write_into(xml_builder::Buffer& out,
                  const std::function<void(const Relate&)>& each_hyperlink,
                  const std::function<void(xml_builder::Buffer&)>& written) const;
  std::string build() const;
  friend bool operator==(const DocumentRels&, const DocumentRels&) = default;
};

}  // namespace ooxpack::documents::document_rels
