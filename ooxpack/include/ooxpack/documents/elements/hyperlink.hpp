#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ooxpack/documents/elements/math.hpp"
#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/types/optional_box.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::hyperlink {

using types::optional_box::OptionalBox;

// One piece of a link's text: a run, or a formula, which a hyperlink holds
// among its runs as a paragraph does.
struct HyperlinkChild : std::variant<run::Run, math::Math> {
  using variant::variant;
};

// A link around runs and formulas, in the order of its text: internal (to a
// bookmark named by the anchor) or external (to a target, related from the
// part under `rid` by the package build). The anchor is read with its getter
// and set with the chained setter.
class Hyperlink {
 public:
  std::vector<HyperlinkChild> children;
  OptionalBox<std::string> rid;
  OptionalBox<std::string> target;

  Hyperlink() = default;
  explicit Hyperlink(std::vector<run::Run> runs);

  const OptionalBox<std::string>& anchor() const { return anchor_; }
  Hyperlink anchor(std::string_view name) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;

 private:
  OptionalBox<std::string> anchor_;
};

}  // namespace ooxpack::documents::elements::hyperlink
