// Every CSL variable that a CSL JSON item holds reaches the style: a style
// that prints the variable prints what the item holds.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "citer_html.hpp"
#include "mirvel/citer/archive.hpp"
#include "mirvel/citer/csl_json.hpp"
#include "mirvel/citer/item.hpp"
#include "mirvel/citer/processor.hpp"

namespace mirvel::citer {
namespace {

// The citation of the single item of `json` in a style whose citation
// layout is `layout`.
std::string cite(const std::string& json, const std::string& layout) {
  auto loaded = csl_json::load_csl_json(json);
  if (auto* message = std::get_if<std::string>(&loaded)) return "error: " + *message;
  auto converted = csl_json::convert_csl_json(std::get<std::vector<csl_json::CslJsonItem>>(loaded));
  if (converted.entries.size() != 1) return "error: not one entry";
  item::Item item = item::from_entry(converted.entries[0]);
  style::Style style = style::parse_style(
      R"(<style xmlns="http://purl.org/net/xbiblio/csl" class="in-text" version="1.0">
  <info><id/><title/></info><citation><layout>)" +
      layout + "</layout></citation></style>");
  std::vector<processor::CitationRequest> requests(1);
  requests[0].items.push_back(processor::CiteItem{&item, "", "", "", "", {}});
  auto rendered = processor::render(style, archive::find_locale, requests, {&item});
  return rendered.citations.empty() ? "" : citer_html::html_of(rendered.citations[0]);
}

TEST(CiterVariables, EveryVariableOfTheItemIsPrinted) {
  struct Case {
    std::string members;  // of the item, after "id"
    std::string layout;
    std::string expected;
  };
  auto names = [&](const std::string& v) {
    return "<names variable=\"" + v + "\"><name initialize-with=\". \"/></names>";
  };
  const std::vector<Case> cases = {
      {R"("title-short": "Short")", R"(<text variable="title" form="short"/>)", "Short"},
      {R"("number-of-volumes": 3)", R"(<number variable="number-of-volumes"/>)", "3"},
      {R"("number-of-pages": "250")", R"(<text variable="number-of-pages"/>)", "250"},
      {R"("translator": [{"family": "Roe", "given": "Rick"}])", names("translator"), "R. Roe"},
      {R"("container-author": [{"family": "Poe", "given": "Ed"}])", names("container-author"),
       "E. Poe"},
      {R"("original-author": [{"literal": "Homer"}])", names("original-author"), "Homer"},
      {R"("accessed": {"date-parts": [[2020, 5, 17]]})",
       R"(<date variable="accessed" form="numeric" date-parts="year-month-day"/>)", "05/17/2020"},
      {R"("original-date": {"date-parts": [[1850]]})",
       R"(<date variable="original-date"><date-part name="year"/></date>)", "1850"},
      {R"("issued": {"date-parts": [[2001], [2003]]})",
       R"(<date variable="issued"><date-part name="year"/></date>)", "2001–2003"},
      {R"("event-date": {"date-parts": [[2019, 3], [2019, 4]]})",
       R"(<date variable="event-date" form="text" date-parts="year-month"/>)", "March–April 2019"},
      {R"("version": "2.1")", R"(<text variable="version"/>)", "2.1"},
      {R"("event-place": "Oslo")", R"(<text variable="event-place"/>)", "Oslo"},
      {R"("collection-title": "Series")", R"(<text variable="collection-title"/>)", "Series"},
      {R"("collection-number": 12)", R"(<number variable="collection-number"/>)", "12"},
      {R"("medium": "CD")", R"(<text variable="medium"/>)", "CD"},
      {R"("archive_location": "Box 3")", R"(<text variable="archive_location"/>)", "Box 3"},
      {R"("chapter-number": "4")", R"(<number variable="chapter-number" form="ordinal"/>)", "4th"},
      // A value of a form the variable cannot take is left out, the item kept.
      {R"("version": [1], "title": "T")", R"(<text variable="version"/><text variable="title"/>)",
       "T"},
      {R"("original-date": "1850", "title": "T")",
       R"(<date variable="original-date" form="text"/><text variable="title"/>)", "T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cite(R"([{"id": "a", )" + c.members + "}]", c.layout), c.expected)
        << "row: " << c.members;
  }
}

}  // namespace
}  // namespace mirvel::citer
