#pragma once

// The reference document built into the library: a DOCX package whose styles
// and theme every document written without a template carries. Its parts are
// under data/reference_docx/; the build zips them and compiles the bytes in.

#include <string_view>

namespace mirvel::writer {

std::string_view reference_docx();

}  // namespace mirvel::writer
