#pragma once

#include "ooxpack/documents/elements/delete.hpp"
#include "ooxpack/reader/xml_reader.hpp"

// "delete" is a C++ keyword, hence the trailing underscore.
namespace ooxpack::reader::delete_ {

// Reads w:del: its last run (the model holds one), whose text arrives as
// deleted text, and its author and date.
documents::elements::delete_::Delete read(xml_reader::EventReader& reader,
                                          const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::delete_
