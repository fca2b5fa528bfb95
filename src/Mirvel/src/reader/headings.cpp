#include "mirvel/reader/headings.hpp"

#include "mirvel/reader/inlines.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::reader {
namespace {

// Hyphens, underscores, letters and decimal digits.
bool is_kept(char32_t c) {
  if (c < 0x80) {
    return c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
  }
  const unicode_library::Functions& icu = unicode_library::functions();
  const auto code = static_cast<UChar32>(c);
  return icu.is_alphabetic(code) || icu.char_type(code) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace

std::string get_heading_id(const velmora::Inlines& inlines) {
  const std::string text = plain_text(inlines);
  const std::string lower = unicode_text::lower_case(unicode_text::trim(text));
  std::string id;
  id.reserve(lower.size());
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode_text::next_code_point(lower, pos);
    if (unicode_text::is_white_space(c)) {
      id += '-';
    } else if (is_kept(c)) {
      id.append(lower, start, pos - start);
    }
  }
  return id;
}

std::string unique_heading_id(const std::string& base, std::map<std::string, std::uint32_t>& counts,
                              std::set<std::string>& taken) {
  std::string id = base;
  const auto [count, first] = counts.try_emplace(base, 0);
  // A repeated id, or one that an earlier heading's numbered id already took,
  // gets the next number no heading has.
  if (!first || taken.contains(base)) {
    std::uint32_t n = count->second;
    do {
      id = base + "-" + std::to_string(++n);
    } while (taken.contains(id));
    count->second = n;
  }
  taken.insert(id);
  return id;
}

void register_heading(const velmora::Inlines& inlines, std::string_view bookmark_name,
                      ReadContext& ctx) {
  ctx.bookmark_ids.insert_or_assign(
      std::string(bookmark_name),
      unique_heading_id(get_heading_id(inlines), ctx.heading_counts, ctx.heading_ids));
}

}  // namespace mirvel::reader
