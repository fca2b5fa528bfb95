#pragma once

// The built-in reference document as a written document takes it: its
// styles, numbering and theme parts and the section properties of its main
// document. The build compiles them in as text from data/reference_docx/, so
// that a write reads them without unpacking a package.

#include <string_view>

#include "ooxpack/documents.hpp"

namespace mirvel::writer::reference_parts {

std::string_view styles();
std::string_view numbering();
std::string_view theme();
// The main document part with no blocks in its body, only the section
// properties.
std::string_view section();

// The reference document read from these parts as the package reader reads a
// package's: the same styles, numbering, section properties and theme. Its
// notes and the blocks of its body are left out, as a written document
// replaces both.
ooxpack::documents::Docx read();

}  // namespace mirvel::writer::reference_parts
