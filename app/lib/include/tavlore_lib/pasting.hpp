#pragma once

// Pasted Markdown to Pandoc JSON for the page, with its usage event.

#include <string>

#include "tavlore_lib/errors.hpp"

namespace tavlore_lib {

// The command "parse_markdown": the Pandoc JSON text of the parsed text. Image targets stay as
// written.
Expected<std::string> parse_markdown(const std::string& markdown);

}  // namespace tavlore_lib
