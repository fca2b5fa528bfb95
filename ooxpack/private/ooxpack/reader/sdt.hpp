#pragma once

#include <optional>

#include "ooxpack/documents/elements/structured_data_tag.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::sdt {

// Reads a w:sdt that is a check box into a control with its state and runs.
// For any other content control it returns nothing as soon as the content
// starts, so that the caller reads that content as its own.
std::optional<documents::elements::structured_data_tag::StructuredDataTag> read_sdt(
    xml_reader::EventReader& reader);

}  // namespace ooxpack::reader::sdt
