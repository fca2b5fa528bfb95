#include "mirvel/citer/variables.hpp"

#include <utility>

namespace mirvel::citer::variables {
namespace {

constexpr std::pair<std::string_view, Form> VARIABLES[] = {
    // Standard variables.
    {"abstract", Form::Text},
    {"annote", Form::Text},
    {"archive", Form::Text},
    {"archive_collection", Form::Text},
    {"archive_location", Form::Text},
    {"archive-place", Form::Text},
    {"authority", Form::Text},
    {"call-number", Form::Text},
    {"citation-key", Form::Text},
    {"citation-label", Form::Text},
    {"collection-title", Form::Text},
    {"container-title", Form::Text},
    {"container-title-short", Form::Text},
    {"dimensions", Form::Text},
    {"division", Form::Text},
    {"DOI", Form::Text},
    {"event", Form::Text},
    {"event-title", Form::Text},
    {"event-place", Form::Text},
    {"genre", Form::Text},
    {"ISBN", Form::Text},
    {"ISSN", Form::Text},
    {"jurisdiction", Form::Text},
    {"keyword", Form::Text},
    {"language", Form::Text},
    {"license", Form::Text},
    {"medium", Form::Text},
    {"note", Form::Text},
    {"original-publisher", Form::Text},
    {"original-publisher-place", Form::Text},
    {"original-title", Form::Text},
    {"part-title", Form::Text},
    {"PMCID", Form::Text},
    {"PMID", Form::Text},
    {"publisher", Form::Text},
    {"publisher-place", Form::Text},
    {"references", Form::Text},
    {"reviewed-genre", Form::Text},
    {"reviewed-title", Form::Text},
    {"scale", Form::Text},
    {"source", Form::Text},
    {"status", Form::Text},
    {"title", Form::Text},
    {"title-short", Form::Text},
    {"URL", Form::Text},
    {"volume-title", Form::Text},
    {"year-suffix", Form::Text},
    // Number variables.
    {"chapter-number", Form::Number},
    {"citation-number", Form::Number},
    {"collection-number", Form::Number},
    {"edition", Form::Number},
    {"first-reference-note-number", Form::Number},
    {"issue", Form::Number},
    {"locator", Form::Number},
    {"number", Form::Number},
    {"number-of-pages", Form::Number},
    {"number-of-volumes", Form::Number},
    {"page", Form::Number},
    {"page-first", Form::Number},
    {"part-number", Form::Number},
    {"printing-number", Form::Number},
    {"section", Form::Number},
    {"supplement-number", Form::Number},
    {"version", Form::Number},
    {"volume", Form::Number},
    // Date variables.
    {"accessed", Form::Date},
    {"available-date", Form::Date},
    {"event-date", Form::Date},
    {"issued", Form::Date},
    {"original-date", Form::Date},
    {"submitted", Form::Date},
    // Name variables.
    {"author", Form::Names},
    {"chair", Form::Names},
    {"collection-editor", Form::Names},
    {"compiler", Form::Names},
    {"composer", Form::Names},
    {"container-author", Form::Names},
    {"contributor", Form::Names},
    {"curator", Form::Names},
    {"director", Form::Names},
    {"editor", Form::Names},
    {"editorial-director", Form::Names},
    {"editor-translator", Form::Names},
    {"executive-producer", Form::Names},
    {"guest", Form::Names},
    {"host", Form::Names},
    {"illustrator", Form::Names},
    {"interviewer", Form::Names},
    {"narrator", Form::Names},
    {"organizer", Form::Names},
    {"original-author", Form::Names},
    {"performer", Form::Names},
    {"producer", Form::Names},
    {"recipient", Form::Names},
    {"reviewed-author", Form::Names},
    {"script-writer", Form::Names},
    {"series-creator", Form::Names},
    {"translator", Form::Names},
};

}  // namespace

std::optional<Form> form_of(std::string_view name) {
  for (const auto& [variable, form] : VARIABLES) {
    if (variable == name) return form;
  }
  return std::nullopt;
}

bool is_made_by_processor(std::string_view name) {
  return name == "citation-number" || name == "first-reference-note-number" || name == "locator" ||
         name == "year-suffix";
}

}  // namespace mirvel::citer::variables
