#include "tavlore_lib/opening.hpp"

#include <sys/stat.h>

#include <system_error>
#include <utility>

#include "mirvel/analysis.hpp"
#include "mirvel/encoding.hpp"
#include "mirvel/md_scan.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/image_inlining.hpp"
#include "tavlore_lib/paths.hpp"
#include "tavlore_lib/storage.hpp"
#include "tavlore_lib/usage.hpp"

namespace tavlore_lib {

namespace fs = std::filesystem;
namespace json = velmora::json;
namespace pipeline = mirvel::pipeline;

namespace {

enum class Kind { Markdown, Docx, Unsupported };

Kind kind_of(const std::string& extension) {
  if (extension == "md" || extension == "mdx" || extension == "markdown") return Kind::Markdown;
  if (extension == "docx") return Kind::Docx;
  return Kind::Unsupported;
}

std::string file_name_of(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || !mirvel::encoding::is_valid_utf8(name)) return "Untitled";
  return name;
}

// The file's size, links followed; 0 when it cannot be had.
std::uint64_t file_size_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

// What one open has settled before it converts anything.
struct OpenRequest {
  fs::path path;
  std::string extension;
  std::string_view source;
  fs::path base_dir;
  storage::Settings settings;
};

using Converted = std::variant<velmora::Pandoc, MirvelError>;

std::variant<std::string, MirvelError> read_bytes(const fs::path& path) {
  auto bytes = mirvel::io::read_file(path.string());
  if (auto* error = std::get_if<mirvel::io::IoError>(&bytes)) {
    return MirvelError::user_error(mirvel::io::failure_text("read", *error));
  }
  return std::move(std::get<std::string>(bytes));
}

Converted open_markdown(const OpenRequest& request) {
  auto bytes = read_bytes(request.path);
  if (auto* error = std::get_if<MirvelError>(&bytes)) return std::move(*error);
  const std::string& raw = std::get<std::string>(bytes);
  mirvel::telemetry::record_analysis("encoding", mirvel::encoding::classify(raw));
  const std::string text = mirvel::encoding::decode_lossy(raw);
  mirvel::telemetry::record_analysis_number("replacement_char_count",
                                            mirvel::encoding::count_replacement_chars(text));
  mirvel::telemetry::record_analysis_number("b_task_list", mirvel::md_scan::count_task_items(text));
  const bool preserve_html = request.settings.preserve_html == "Enabled";
  auto parsed = catch_mirvel_panic([&] { return pipeline::parse_markdown(text, preserve_html); });
  if (auto* error = std::get_if<MirvelError>(&parsed)) return std::move(*error);
  return convert_images_to_base64(std::move(std::get<velmora::Pandoc>(parsed)), request.base_dir);
}

MirvelError parse_failure(const std::string& reader_text) {
  return MirvelError::user_error("Failed to parse DOCX: " + reader_text);
}

// The package of a DOCX file's bytes, which outlive it; a package the reader refuses (by its
// answer or by a failure of its own) is "Failed to parse DOCX: " and the reader's error.
std::variant<pipeline::DocxSource, MirvelError> open_package(std::string_view bytes) {
  try {
    return pipeline::DocxSource::open(bytes);
  } catch (const pipeline::PackageFailure& failure) {
    return parse_failure(failure.reader_text());
  } catch (const std::exception& failure) {
    return parse_failure(failure.what());
  }
}

Converted open_docx(Application& app, const OpenRequest& request) {
  auto bytes = read_bytes(request.path);
  if (auto* error = std::get_if<MirvelError>(&bytes)) return std::move(*error);
  auto package = open_package(std::get<std::string>(bytes));
  if (auto* error = std::get_if<MirvelError>(&package)) return std::move(*error);
  auto media = app.media_dir();
  if (auto* error = std::get_if<mirvel::io::IoError>(&media)) {
    return MirvelError::user_error("Failed to create the media folder: " + error->display() +
                                   " (kind: " + std::string(error->kind) + ")");
  }
  const fs::path& media_dir = std::get<fs::path>(media);
  // A fault of the package met in its body is the reader's, as when it opened; a failure of
  // the conversion is caught as one.
  std::optional<MirvelError> package_fault;
  auto read = catch_mirvel_panic(
      [&, source = std::move(std::get<pipeline::DocxSource>(package))]() mutable {
        try {
          return pipeline::read_document(std::move(source),
                                         {media_dir.string(), request.settings.media_path, true});
        } catch (const pipeline::PackageFailure& failure) {
          package_fault = parse_failure(failure.reader_text());
          return velmora::Pandoc();
        }
      });
  if (package_fault) return std::move(*package_fault);
  if (auto* error = std::get_if<MirvelError>(&read)) return std::move(*error);
  return convert_images_to_base64(std::move(std::get<velmora::Pandoc>(read)), media_dir);
}

json::Object event_properties(const OpenRequest& request) {
  json::Object properties;
  properties.set("file_extension", json::Value(request.extension));
  properties.set("input_size_bytes", json::Value(file_size_of(request.path)));
  properties.set("source", json::Value(std::string(request.source)));
  return properties;
}

}  // namespace

std::string OpenResult::to_json() const {
  std::string text = "{\"ast_json\":";
  json::append_string(text, ast_json);
  text += ",\"file_name\":";
  json::append_string(text, file_name);
  text += ",\"file_path\":";
  json::append_string(text, file_path);
  return text + ",\"document\":" + std::to_string(document) + "}";
}

const std::vector<FileFilter>& open_dialog_filters() {
  static const std::vector<FileFilter> FILTERS = {
      {"Documents", {"md", "markdown", "mdx", "docx"}},
      {"Markdown", {"md", "markdown", "mdx"}},
      {"Word Document", {"docx"}},
  };
  return FILTERS;
}

Outcome<std::optional<OpenResult>> open_file(Application& app) {
  const DialogAnswer answer = app.shell().pick_file_to_open(open_dialog_filters());
  if (answer.is_cancelled()) return std::nullopt;
  if (!answer.path()) {
    return UserError(MirvelError::user_error("Invalid path: " + answer.unusable().value_or("")));
  }
  Outcome<OpenResult> opened = open_file_by_path(app, *answer.path(), "dialog");
  if (auto* error = std::get_if<UserError>(&opened)) return std::move(*error);
  return std::optional<OpenResult>(std::move(std::get<OpenResult>(opened)));
}

Outcome<OpenResult> open_file_path(Application& app, const std::string& path) {
  return open_file_by_path(app, path, "external");
}

Outcome<OpenResult> open_file_by_path(Application& app, const fs::path& path,
                                      std::string_view source) {
  mirvel::telemetry::clear_analysis();
  OpenRequest request{path, lower_extension(path), source, folder_of(path),
                      storage::get_settings()};
  const Kind kind = kind_of(request.extension);
  Converted converted =
      kind == Kind::Markdown ? open_markdown(request)
      : kind == Kind::Docx
          ? open_docx(app, request)
          : Converted(MirvelError::user_error("Unsupported file type: " + request.extension));

  const bool docx = request.extension == "docx";
  if (auto* error = std::get_if<MirvelError>(&converted)) {
    usage::track_failure(docx ? "docx_open_failed" : "markdown_open_failed",
                         event_properties(request), *error, {request.base_dir});
    return UserError(*error);
  }
  const velmora::Pandoc& document = std::get<velmora::Pandoc>(converted);
  mirvel::analysis::record_pandoc(document);
  OpenResult result{document.to_json(), file_name_of(path), path_text(path)};
  result.document = app.hold_document(result.ast_json);
  mirvel::telemetry::track(docx ? "docx_opened" : "markdown_opened", event_properties(request));
  return result;
}

}  // namespace tavlore_lib
