// Details of rendered citations and entries: missing keys set off by a
// space, DOI links over the whole printed address, punctuation and closing
// quotation marks as the locale orders them, labels in the style's case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "citer_rendered.hpp"

namespace {

const char* const DETAIL_WORKS = R"json([
  {"id": "doe", "type": "article-journal", "title": "A title", "container-title": "Journal",
   "author": [{"family": "Doe", "given": "Jane"}], "issued": {"date-parts": [[2000]]},
   "volume": "3", "page": "1-9", "DOI": "10.1000/xyz"},
  {"id": "eds", "type": "book", "title": "Edited book",
   "editor": [{"family": "Roe", "given": "Rick"}, {"family": "Poe", "given": "Ed"}],
   "issued": {"date-parts": [[2001]]}, "publisher": "Acme"},
  {"id": "chap", "type": "chapter", "title": "A chapter", "container-title": "Edited book",
   "author": [{"family": "Moe", "given": "Max"}],
   "editor": [{"family": "Roe", "given": "Rick"}, {"family": "Poe", "given": "Ed"}],
   "issued": {"date-parts": [[2001]]}, "publisher": "Acme", "page": "5-9"}
])json";

citer_rendered::Texts render_details(const std::string& markdown, const std::string& style) {
  return citer_rendered::render(markdown, style, {{"references.json", DETAIL_WORKS}});
}

TEST(CiterOutput, AMissingKeyIsSetOffByASpace) {
  auto r = render_details("[@doe; @nokey2]", "apa");
  ASSERT_EQ(r.citations.size(), 1u);
  EXPECT_EQ(r.citations[0], "(Doe, 2000) [@nokey2]");
}

TEST(CiterOutput, ADoiLinkCoversTheWholePrintedAddress) {
  struct Case {
    std::string style;
    std::string link;
  };
  const std::vector<Case> cases = {
      {"apa", "https://doi.org/10.1000/xyz -> https://doi.org/10.1000/xyz"},
      {"harvard-cite-them-right", "https://doi.org/10.1000/xyz -> https://doi.org/10.1000/xyz"},
      // A label that is no part of an address stays outside the link.
      {"ieee", "10.1000/xyz -> https://doi.org/10.1000/xyz"},
  };
  for (const auto& c : cases) {
    auto r = render_details("[@doe]", c.style);
    EXPECT_EQ(r.links, std::vector<std::string>{c.link}) << "row: " << c.style;
  }
}

TEST(CiterOutput, PunctuationMeetsClosingQuotesAsTheLocaleSays) {
  struct Case {
    std::string style;
    std::string entry;
  };
  const std::vector<Case> cases = {
      // en-US: the comma goes inside the closing quotation mark.
      {"ieee",
       "[1] J. Doe, \u201CA title,\u201D Journal, vol. 3, pp. 1\u20139, 2000, doi: 10.1000/xyz."},
      // en-GB: it stays outside.
      {"harvard-cite-them-right",
       "Doe, J. (2000) \u2018A title\u2019, Journal, 3, pp. 1\u20139. Available at: "
       "https://doi.org/10.1000/xyz."},
  };
  for (const auto& c : cases) {
    auto r = render_details("[@doe]", c.style);
    ASSERT_EQ(r.entries.size(), 1u) << "row: " << c.style;
    EXPECT_EQ(r.entries[0], c.entry) << "row: " << c.style;
  }
}

TEST(CiterOutput, EditorLabelsTakeTheStyleTextCase) {
  auto r = render_details("[@eds] [@chap]", "apa");
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0],
            "Moe, M. (2001). A chapter. In R. Roe & E. Poe (Eds.), Edited book "
            "(pp. 5\u20139). Acme.");
  EXPECT_EQ(r.entries[1], "Roe, R., & Poe, E. (Eds.). (2001). Edited book. Acme.");
}

}  // namespace
