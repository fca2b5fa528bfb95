// The reference list sorts by the keys the style defines, whatever the form
// of the names: single-field names (organisations, "Aristotle"), entries
// whose author is substituted by the title, particles kept or demoted by
// demote-non-dropping-particle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "citer_rendered.hpp"

namespace {

const char* const WORKS = R"json([
  {"id": "zed", "type": "book", "title": "Zed book", "author": [{"family": "Zed", "given": "Zoe"}], "issued": {"date-parts": [[2001]]}},
  {"id": "aristotle", "type": "book", "title": "Poetics", "author": [{"literal": "Aristotle"}], "issued": {"date-parts": [[1996]]}},
  {"id": "who", "type": "book", "title": "Health report", "author": [{"literal": "World Health Organization"}], "issued": {"date-parts": [[2002]]}},
  {"id": "baker", "type": "book", "title": "Baker book", "author": [{"family": "Baker", "given": "Ann"}], "issued": {"date-parts": [[2003]]}},
  {"id": "notitle", "type": "book", "title": "Middle of the alphabet", "issued": {"date-parts": [[2004]]}},
  {"id": "gogh", "type": "book", "title": "Letters", "author": [{"family": "Gogh", "given": "Vincent", "non-dropping-particle": "van"}], "issued": {"date-parts": [[1990]]}},
  {"id": "brandt", "type": "book", "title": "Werkzeug", "author": [{"family": "Brandt", "given": "Ahasver", "dropping-particle": "von"}], "issued": {"date-parts": [[1958]]}},
  {"id": "family", "type": "book", "title": "Single family name", "author": [{"family": "Homer"}], "issued": {"date-parts": [[1990]]}}
])json";

std::vector<std::string> first_words(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.substr(0, e.find_first_of(" ,.")));
  return out;
}

TEST(CiterSorting, ReferenceListFollowsTheStyleKeys) {
  struct Case {
    std::string style;
    std::vector<std::string> order;  // the first word of each entry
  };
  const std::vector<Case> cases = {
      // demote-non-dropping-particle="never": "van Gogh" files under V.
      {"apa", {"Aristotle", "Baker", "Brandt", "Homer", "Middle", "van", "World", "Zed"}},
      {"modern-language-association",
       {"Aristotle", "Baker", "Brandt", "Homer", "Middle", "van", "World", "Zed"}},
      // "sort-only": "van Gogh" is printed so but files under G.
      {"harvard-cite-them-right",
       {"Aristotle", "Baker", "Brandt", "van", "Homer", "Middle", "World", "Zed"}},
  };
  const std::string cited = "[@zed; @aristotle; @who; @baker; @notitle; @gogh; @brandt; @family]";
  for (const auto& c : cases) {
    auto r = citer_rendered::render(cited, c.style, {{"references.json", WORKS}});
    EXPECT_EQ(first_words(r.entries), c.order) << "row: " << c.style;
  }
}

}  // namespace
