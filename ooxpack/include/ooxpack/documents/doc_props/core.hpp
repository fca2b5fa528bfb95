#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::doc_props::core {

// The core document properties; unset values are written with their
// defaults.
struct CoreProps {
  std::optional<std::string> created;
  std::optional<std::string> creator;
  std::optional<std::string> description;
  std::optional<std::string> language;
  std::optional<std::string> last_modified_by;
  std::optional<std::string> modified;
  std::optional<std::uint64_t> revision;
  std::optional<std::string> subject;
  std::optional<std::string> title;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const CoreProps&, const CoreProps&) = default;
};

}  // namespace ooxpack::documents::doc_props::core
