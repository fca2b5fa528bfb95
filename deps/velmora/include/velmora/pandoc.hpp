#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ast.hpp"

namespace velmora {

// A whole document: metadata, blocks and the Pandoc API version it claims.
struct Pandoc {
  Meta meta;
  Blocks blocks;
  std::vector<std::uint32_t> pandoc_api_version = {1, 20};

  bool operator==(const Pandoc&) const = default;

  // The compact Pandoc JSON text of the document.
  std::string to_json() const;

  // Reads Pandoc JSON text; throws Failure with the exact message of the
  // first problem found (syntax, root shape, decoding, version).
  static Pandoc from_json(std::string_view text);
};

}  // namespace velmora
