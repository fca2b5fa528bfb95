#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_merge {

enum class VMergeType : std::uint8_t { Continue, Restart, Unsupported };

inline constexpr std::array<std::string_view, 3> VMERGE_TYPE_WORDS = {"continue", "restart",
                                                                      "unsupported"};

// How a cell joins the cells above and below it.
struct VMerge {
  VMergeType merge_type = VMergeType::Continue;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const VMerge&, const VMerge&) = default;
};

}  // namespace ooxpack::documents::elements::vertical_merge
