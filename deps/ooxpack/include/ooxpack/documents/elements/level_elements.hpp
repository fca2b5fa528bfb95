#pragma once

// The small elements of a list level; texts are escaped when built.
#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::level_elements {

struct Start {
  std::uint64_t value = 1;
  std::string build() const;
};
struct NumberFormat {
  std::string value;
  std::string build() const;
};
struct LevelText {
  std::string value;
  std::string build() const;
};
struct LevelJustification {
  std::string value;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::level_elements
