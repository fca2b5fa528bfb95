#pragma once

// Heading identifiers made from heading text, so that internal links to the
// bookmarks of headings can point at the identifiers Markdown renderers give
// headings.

#include <string>
#include <string_view>

#include "mirvel/reader/context.hpp"

namespace mirvel::reader {

// Lower-cased text of the inlines, white space as "-", only letters, digits,
// "-" and "_" kept.
std::string get_heading_id(const velmora::Inlines& inlines);

// Gives the heading a unique id and maps the bookmark to it.
void register_heading(const velmora::Inlines& inlines, std::string_view bookmark_name,
                      ReadContext& ctx);

}  // namespace mirvel::reader
