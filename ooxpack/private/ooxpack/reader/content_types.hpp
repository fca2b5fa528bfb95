#pragma once

#include <string_view>

#include "ooxpack/documents/content_types.hpp"

namespace ooxpack::reader::content_types {

// Reads the content types part: each child of the root maps the value of its
// first attribute to that of its second. Reading stops quietly at malformed
// XML with what was read so far; a document type declaration fails with
// XMLReadError, as in every part.
documents::content_types::ContentTypes from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::content_types
