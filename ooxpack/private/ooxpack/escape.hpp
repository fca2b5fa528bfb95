#pragma once

// The package's name for the project's one XML text escaper.

#include "velmora/xml_text.hpp"

namespace ooxpack::escape {

// Makes a text safe for XML element content and double-quoted attribute
// values: "&", "<", ">", '"' and "'" become entities, a line feed becomes
// "&#xA;", carriage returns are removed, and the characters XML 1.0 forbids
// (C0 controls other than tab and line feed, U+FFFE, U+FFFF) are dropped so
// that a package we write is always well-formed. Text that needs none of this
// comes back byte-identical.
using velmora::xml_text::escape;

}  // namespace ooxpack::escape
