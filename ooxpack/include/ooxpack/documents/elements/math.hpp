#pragma once

#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"
#include "velmora/xml_tree.hpp"

namespace ooxpack::documents::elements::math {

// One formula: the inner Office Math markup of its `m:oMath`, written as it
// stands. A displayed formula is written inside an `m:oMathPara`, which word
// processors lay out centred at display size; one read from such a block is
// marked displayed.
struct Math {
  std::string text;
  // The same formula read into a tree (its `m:oMath` element, named by local
  // names, `w:drawing` elements left out), so that the Office Math reader
  // need not parse the text again. A formula read from a package has it;
  // one made from text has not.
  std::optional<velmora::xml_tree::Node> tree = std::nullopt;
  bool display = false;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  // The tree is the text read, so the text decides.
  friend bool operator==(const Math& a, const Math& b) {
    return a.text == b.text && a.display == b.display;
  }
};

}  // namespace ooxpack::documents::elements::math
