#pragma once

#include <string>

namespace ooxpack::documents::elements::delete_text {

// The text of a tracked deletion, stored unescaped.
struct DeleteText {
  std::string text;

  std::string build() const;
  friend bool operator==(const DeleteText&, const DeleteText&) = default;
};

}  // namespace ooxpack::documents::elements::delete_text
