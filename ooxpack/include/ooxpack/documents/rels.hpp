#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::rels {

// Namespace of every relationships part.
inline constexpr std::string_view RELATIONSHIPS_NS =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// Prefix of the relationship types of the office document parts.
inline constexpr std::string_view OFFICE_RELATIONSHIP_TYPES =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Relationship {
  std::string type;
  std::string id;
  std::string target;
  // TargetMode="External": the target lies outside the package (a linked
  // picture, a web address). Read from packages; the parts we write carry
  // their target modes themselves.
  bool external = false;
  friend bool operator==(const Relationship&, const Relationship&) = default;
};

// The package relationships part.
struct Rels {
  std::vector<Relationship> rels;

  // Appends the core properties, extended properties and main document.
  Rels set_default() &&;
  // The first relationship with this id.
  std::optional<Relationship> find_id(std::string_view id) const;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Rels&, const Rels&) = default;
};

}  // namespace ooxpack::documents::rels
