#pragma once

#include <vector>

#include "ooxpack/documents/elements/insert.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::insert {

// Reads w:ins: one insertion per run it holds (the model's insertion holds
// one run), each with the author and date of the element.
std::vector<documents::elements::insert::Insert> read(xml_reader::EventReader& reader,
                                                      const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::insert
