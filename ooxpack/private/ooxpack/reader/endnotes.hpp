#pragma once

#include <string_view>

#include "ooxpack/documents/endnotes.hpp"

namespace ooxpack::reader::endnotes {

// Reads the endnotes part: every note with an id of at least 1 that is not a
// separator, its paragraphs in order and its leading reference mark removed.
documents::endnotes::Endnotes from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::endnotes
