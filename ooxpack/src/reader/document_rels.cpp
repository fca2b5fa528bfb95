#include "ooxpack/reader/document_rels.hpp"

#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::document_rels {

namespace {

std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string join(std::string_view folder, std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target);
  if (folder.empty()) return std::string(target);
  return std::string(folder) + "/" + std::string(target);
}

constexpr std::string_view STRICT_TYPES =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/";
constexpr std::string_view TRANSITIONAL_TYPES =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace

std::string transitional_type(std::string_view type) {
  if (!type.starts_with(STRICT_TYPES)) return std::string(type);
  return std::string(TRANSITIONAL_TYPES) + std::string(type.substr(STRICT_TYPES.size()));
}

std::optional<std::string> ReadDocumentRels::find_target_path(std::string_view type) const {
  const auto it = rels.find(type);
  if (it == rels.end()) return std::nullopt;
  return it->second;
}

std::string find_rels_filename(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (file.empty() || file == "..")
    failure::fail(errors::ReaderError(errors::ReaderError::Kind::DocumentRelsNotFoundError));
  const std::string_view folder = folder_of(path);
  return (folder.empty() ? std::string() : std::string(folder) + "/") + "_rels/" +
         std::string(file) + ".rels";
}

ReadDocumentRels read_document_rels(read_zip::Archive& archive, std::string_view main_path) {
  const std::string name = find_rels_filename(main_path);
  ReadDocumentRels result;
  // The part is optional: a body that refers to nothing needs none.
  if (!archive.contains(name)) return result;
  const std::string bytes = archive.read(name);
  const std::string_view folder = folder_of(main_path);
  xml_reader::EventReader reader(bytes);
  xml_reader::Event e;
  for (;;) {
    reader.next_in_part(e);
    if (e.kind == xml_reader::EventKind::EndDocument) return result;
    if (e.kind == xml_reader::EventKind::EndElement && e.name.local == "Relationships") {
      return result;
    }
    if (e.kind != xml_reader::EventKind::StartElement || e.name.local != "Relationship") continue;
    const std::string* type = xml_reader::last_named(e.attributes, "Type");
    const std::string* target = xml_reader::last_named(e.attributes, "Target");
    result.rels[transitional_type(type ? *type : std::string())] =
        join(folder, target ? *target : std::string());
  }
}

}  // namespace ooxpack::reader::document_rels
