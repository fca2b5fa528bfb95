#include "mirvel/reader/headings.hpp"

#include "mirvel/inline_text.hpp"

namespace mirvel::reader {
void register_heading(const velmora::Inlines& inlines, std::string_view bookmark_name,
                      ReadContext& ctx) {
  ctx.bookmark_ids.insert_or_assign(std::string(bookmark_name),
                                    ctx.heading_ids.next(inline_text::get_heading_id(inlines)));
}

}  // namespace mirvel::reader
