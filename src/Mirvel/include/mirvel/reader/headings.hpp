#pragma once

// Heading identifiers made from heading text, so that internal links to the
// bookmarks of headings can point at the identifiers Markdown renderers give
// headings.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "mirvel/reader/context.hpp"

namespace mirvel::reader {

// Lower-cased text of the inlines, white space as "-", only letters, digits,
// "-" and "_" kept.
std::string get_heading_id(const velmora::Inlines& inlines);

// The id of a heading whose text gives `base`: `base` itself the first time,
// later `base` + "-" + the next number whose id no earlier heading took.
// `counts` holds the number each base reached, `taken` every id handed out.
std::string unique_heading_id(const std::string& base, std::map<std::string, std::uint32_t>& counts,
                              std::set<std::string>& taken);

// Gives the heading a unique id and maps the bookmark to it.
void register_heading(const velmora::Inlines& inlines, std::string_view bookmark_name,
                      ReadContext& ctx);

}  // namespace mirvel::reader
