#pragma once

// The built-in archive of CSL styles and locales (the Citation Style
// Language project's styles and locales, CC BY-SA 3.0), compressed into the
// library at build time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvel::citer::archive {

struct ArchivedStyle {
  bool dependent = false;
  std::string text;  // the style's XML; empty for a dependent style
};

// The style of this name (the file name without ".csl"; "iso-690-author-date"
// stands for "iso690-author-date-en"), or nothing.
std::optional<ArchivedStyle> find_style(std::string_view name);

// The locale file for a language tag: the tag exactly ("en-US"), else its
// language doubled ("de" and "de-CH" fall back to "de-DE"), the bare
// language ("eu"), or the first regional file of the language; or nothing.
std::optional<std::string> find_locale(std::string_view language);

// The names of every independent style, sorted.
std::vector<std::string> independent_style_names();

}  // namespace mirvel::citer::archive
