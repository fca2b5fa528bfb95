#include "mirvel/citer/processor.hpp"

#include "mirvel/citer/driver.hpp"

namespace mirvel::citer::processor {

Rendered render(const style::Style& style, const LocaleSource& locales,
                const std::vector<CitationRequest>& citations,
                const std::vector<const item::Item*>& bibliography_items) {
  Locales chain(style, locales, style.root.attr_or("default-locale", "en-US"));
  Driver driver(style, chain);
  return driver.run(citations, bibliography_items);
}

}  // namespace mirvel::citer::processor
