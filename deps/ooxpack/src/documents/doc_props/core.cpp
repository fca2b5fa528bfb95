/*
 * Writes the core properties part through one chain of builder calls. Both times, the creator, the
 * last modifier and the revision are always written, with a fallback when unset, while
 * description, language, subject and title appear only when set.
 */
#include "ooxpack/documents/doc_props/core.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::doc_props::core {

using escape::escape;

constexpr std::string_view W3CDTF = "dcterms:W3CDTF";
// Used for an unset time instead of the current clock, so unset times do not make the output
// differ between runs.
constexpr std::string_view EPOCH = "1970-01-01T00:00:00Z";

std::string CoreProps::build() const {
  xml_builder::XMLBuilder b =
      xml_builder::XMLBuilder()
          .declaration(true)
          .open_core_properties(
              "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
              "http://purl.org/dc/elements/1.1/", "http://purl.org/dc/terms/",
              "http://purl.org/dc/dcmitype/", "http://www.w3.org/2001/XMLSchema-instance")
          .dcterms_created(W3CDTF, escape(created.value_or(std::string(EPOCH))))
          .dc_creator(escape(creator.value_or("unknown")))
          .cp_last_modified_by(escape(last_modified_by.value_or("unknown")))
          .dcterms_modified(W3CDTF, escape(modified.value_or(std::string(EPOCH))))
          .cp_revision(std::to_string(revision.value_or(1)));
  // Each builder call consumes b, so its result has to be assigned back before the next step.
  if (description) b = std::move(b).dc_description(escape(*description));
  if (language) b = std::move(b).dc_language(escape(*language));
  if (subject) b = std::move(b).dc_subject(escape(*subject));
  if (title) b = std::move(b).dc_title(escape(*title));
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::doc_props::core
