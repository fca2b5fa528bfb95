#pragma once

// A text inside one longer constant string, named by its offset and length.
// Generated tables name their texts this way rather than by pointer
// (string_view, const char*): each pointer in a table is a relocation the
// loader applies, on a page it copies, in every process that loads the
// library, whether or not the table is ever read.

#include <cstdint>
#include <string_view>

namespace mirvel::text_place {

struct TextPlace {
  std::uint32_t offset;
  std::uint32_t size;

  // The text at this place of `text`.
  constexpr std::string_view in(const char* text) const {
    return std::string_view(text + offset, size);
  }
};

}  // namespace mirvel::text_place
