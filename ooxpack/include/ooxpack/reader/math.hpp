#pragma once

#include <utility>

#include "ooxpack/documents/elements/math.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::math {

// Reads the content of m:oMath back into markup: every event up to the
// element's end tag is written out again, names with their prefixes but
// without namespace declarations, an element without content as one tag
// ending in " />", text and attribute values escaped; and, from the same
// events, into the formula's tree.
documents::elements::math::Math read(xml_reader::EventReader& reader,
                                     const xml_reader::Attributes& attributes);

// Reads m:oMathPara: each formula of the display block, marked displayed,
// handed to `add` as soon as it is read, so that a block of many formulas is
// never held twice.
template <typename Add>
void read_display(xml_reader::EventReader& reader, const Add& add) {
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (!e.is_start(xml_reader::Namespace::Math, "oMath")) continue;
    documents::elements::math::Math formula = read(reader, e.attributes);
    formula.display = true;
    add(std::move(formula));
  }
}

}  // namespace ooxpack::reader::math
