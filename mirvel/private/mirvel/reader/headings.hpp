#pragma once

// Heading bookmarks mapped to heading identifiers (mirvel/inline_text.hpp),
// so that internal links to the bookmarks of headings can point at the
// identifiers Markdown renderers give headings.

#include <string_view>

#include "mirvel/reader/context.hpp"

namespace mirvel::reader {

// Gives the heading a unique id and maps the bookmark to it.
void register_heading(const velmora::Inlines& inlines, std::string_view bookmark_name,
                      ReadContext& ctx);

}  // namespace mirvel::reader
