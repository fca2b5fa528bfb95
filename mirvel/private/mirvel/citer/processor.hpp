#pragma once

// The CSL 1.0.2 citation processor: renders citations and a bibliography of
// items in a style, with the style's locale (in-style locale elements first,
// then the locale file of the language, then "en-US").

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/citer/item.hpp"
#include "mirvel/citer/output.hpp"
#include "mirvel/citer/style.hpp"

namespace mirvel::citer::processor {

enum class CiteForm {
  Normal,
  SuppressAuthor,  // the citation without its first names
  AuthorOnly,      // the first names of the citation alone
  Prose,           // the author, a space, then the citation without the author
};

struct CiteItem {
  const item::Item* item = nullptr;
  std::string locator;
  std::string label;  // locator term name; "page" when empty
  std::string prefix;
  std::string suffix;
  CiteForm form = CiteForm::Normal;
  // Set by the processor as it renders the citation, in document order:
  // the cite's position (the `Position` flags) and the note of the item's
  // first cite (0 when that cite stood in the text).
  unsigned position = 0;
  int first_note = 0;
};

// The positions a cite can hold at once: an ibid cite is also subsequent.
enum Position : unsigned {
  First = 1,
  Subsequent = 2,
  Ibid = 4,
  IbidWithLocator = 8,
  NearNote = 16,
};

struct CitationRequest {
  std::vector<CiteItem> items;
  int note_number = 0;  // the foot- or endnote holding the citation; 0 in the text
};

struct BibliographyItem {
  std::optional<output::ElemChildren> first_field;  // with second-field-align
  output::ElemChildren content;
};

struct Bibliography {
  bool hanging_indent = false;
  std::vector<BibliographyItem> items;
};

struct Rendered {
  std::vector<output::ElemChildren> citations;  // one per request, in order
  std::optional<Bibliography> bibliography;     // when the style has one
  std::size_t names_rendered = 0;  // the work done, in names rendered (sort keys included)
};

// The text of the locale file for a language tag ("en-US", "de"), or nothing.
using LocaleSource = std::function<std::optional<std::string>(std::string_view language)>;

// Renders every request and the bibliography of `bibliography_items` (in
// registration order before sorting; citation numbers follow the
// bibliography's order). Items must outlive the call. Throws velmora::Failure
// when a locale file cannot be read.
Rendered render(const style::Style& style, const LocaleSource& locales,
                const std::vector<CitationRequest>& citations,
                const std::vector<const item::Item*>& bibliography_items);

}  // namespace mirvel::citer::processor
