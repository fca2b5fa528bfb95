#pragma once

// What one DOCX paragraph becomes: front matter, raw HTML, code, a quotation,
// a heading, a list item, a paragraph continuing a list item or a plain
// paragraph, by the display name of its style and its numbering.

#include "mirvel/reader/context.hpp"
#include "mirvel/reader/parts.hpp"

namespace mirvel::reader {

Part convert_paragraph(const el::paragraph::Paragraph& paragraph, ReadContext& ctx);

}  // namespace mirvel::reader
