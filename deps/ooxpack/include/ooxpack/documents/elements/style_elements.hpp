#pragma once

// The small elements of a style definition; texts are escaped when built.
#include <string>

namespace ooxpack::documents::elements::style_elements {

struct Name {
  std::string value;
  std::string build() const;
};
struct BasedOn {
  std::string value;
  std::string build() const;
};
struct Next {
  std::string value;
  std::string build() const;
};
struct QFormat {
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::style_elements
