#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/documents/elements/run.hpp"

namespace ooxpack::documents::elements::hyperlink {

// A link around runs: internal (to a bookmark named by the anchor) or
// external (to a target, related from the part under `rid` by the package
// build). The anchor is read with its getter and set with the chained setter.
class Hyperlink {
 public:
  std::vector<run::Run> children;
  std::optional<std::string> rid;
  std::optional<std::string> target;

  Hyperlink() = default;
  explicit Hyperlink(std::vector<run::Run> runs) : children(std::move(runs)) {}

  const std::optional<std::string>& anchor() const { return anchor_; }
  Hyperlink anchor(std::string_view name) &&;

  std::string build() const;
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;

 private:
  std::optional<std::string> anchor_;
};

}  // namespace ooxpack::documents::elements::hyperlink
