#include "tavlore_lib/saving.hpp"

#include <filesystem>
#include <functional>
#include <utility>

#include "mirvel/failure.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/image_extraction.hpp"
#include "tavlore_lib/paths.hpp"
#include "tavlore_lib/storage.hpp"
#include "tavlore_lib/usage.hpp"

namespace tavlore_lib {

namespace fs = std::filesystem;
namespace json = velmora::json;
namespace pipeline = mirvel::pipeline;

namespace {

// One kind of save: its dialog filter and the names of its events.
struct SaveKind {
  std::string_view extension;
  std::string_view filter_name;
  std::string_view saved_event;
  std::string_view failed_event;
};

constexpr SaveKind MARKDOWN = {"md", "Markdown", "markdown_saved", "markdown_save_failed"};
constexpr SaveKind DOCX = {"docx", "Word Document", "docx_saved", "docx_save_failed"};

// The chosen path; nothing when the dialog was cancelled.
Expected<std::optional<fs::path>> choose_path(Application& app, const SaveKind& kind,
                                              const std::optional<std::string>& suggested_name) {
  const std::vector<FileFilter> filters = {
      {std::string(kind.filter_name), {std::string(kind.extension)}}};
  const DialogAnswer answer =
      app.shell().pick_file_to_save(filters, default_file_name(suggested_name, kind.extension));
  if (answer.is_cancelled()) return std::nullopt;
  if (!answer.path()) {
    return MirvelError::user_error("Invalid path: " + answer.unusable().value_or(""));
  }
  return answer.path();
}

// Records the save's event and makes the page's answer.
Expected<std::optional<std::string>> finish(const SaveKind& kind, const std::string& ast_json,
                                            const fs::path& path, Expected<void> written,
                                            const std::vector<fs::path>& folders) {
  json::Object properties;
  properties.set("file_extension", json::Value(std::string(kind.extension)));
  properties.set("input_size_bytes", json::Value(static_cast<std::uint64_t>(ast_json.size())));
  if (!written) {
    usage::track_failure(kind.failed_event, std::move(properties), written.error(), folders);
    return std::move(written).error();
  }
  mirvel::telemetry::track(kind.saved_event, std::move(properties));
  return std::optional<std::string>(path_text(path));
}

// The document of the page's JSON, its statistics recorded.
Expected<velmora::Pandoc> read_document(const std::string& ast_json) {
  return catch_mirvel_panic([&] { return pipeline::parse_json(ast_json); });
}

Expected<void> write_markdown(const fs::path& path, const fs::path& base_dir,
                              const std::string& ast_json, const storage::Settings& settings) {
  Expected<velmora::Pandoc> document = read_document(ast_json);
  if (!document) return std::move(document).error();
  velmora::Pandoc extracted =
      convert_base64_to_images(std::move(document).value(), base_dir, settings.media_path);
  const mirvel::FormatOptions options = storage::format_options(settings);
  Expected<std::string> text = catch_mirvel_panic([&, document = std::move(extracted)]() mutable {
    return pipeline::format_document(std::move(document), options);
  });
  if (!text) return std::move(text).error();
  if (auto error = mirvel::io::write_file(path.string(), *text)) {
    return MirvelError::user_error(mirvel::io_failure("write file", *error));
  }
  return {};
}

// Why a package could not be stored: the output file's failure, or the ZIP writer's, a system
// error with its kind or a package the archive cannot hold.
MirvelError store_failure(const pipeline::StoreFailure& failure) {
  using Step = pipeline::StoreFailure::Step;
  if (failure.step == Step::Create) {
    return MirvelError::user_error(mirvel::io_failure("create file", failure.error));
  }
  if (failure.step == Step::Commit) {
    return MirvelError::user_error(mirvel::io_failure("write DOCX", failure.error));
  }
  if (failure.zip_code != 0) {
    return MirvelError::user_error(
        mirvel::io_failure("write DOCX", mirvel::io::IoError::from_errno(failure.zip_code)));
  }
  return MirvelError::user_error(
      mirvel::zip_failure("Failed to write DOCX: ", failure.zip_message, 0));
}

Expected<void> write_docx(const fs::path& path, const fs::path& document_dir,
                          const std::string& ast_json, const storage::Settings& settings) {
  Expected<velmora::Pandoc> document = read_document(ast_json);
  if (!document) return std::move(document).error();
  std::optional<std::string> citation_style;
  if (!settings.citation_style.empty()) citation_style = settings.citation_style;
  Expected<pipeline::Package> package =
      catch_mirvel_panic([&, document = std::move(document).value()]() mutable {
        return pipeline::write_document(std::move(document), {.directory = document_dir.string(),
                                                              .citation_style = citation_style});
      });
  if (!package) return std::move(package).error();

  auto failure = pipeline::store(std::move(package).value(), path.string());
  if (failure) return store_failure(*failure);
  return {};
}

// Writes the file to a path the user chose, with the save's event. The writer gives the failure,
// if any, and the folders its failure texts may name.
using Writer = std::function<Expected<void>(const fs::path& path, std::vector<fs::path>& folders)>;

Expected<std::optional<std::string>> save_as(Application& app, const SaveKind& kind,
                                             const std::string& ast_json,
                                             const std::optional<std::string>& suggested_name,
                                             const Writer& write) {
  Expected<std::optional<fs::path>> chosen = choose_path(app, kind, suggested_name);
  if (!chosen) return std::move(chosen).error();
  const std::optional<fs::path>& path = *chosen;
  if (!path) return std::nullopt;
  const mirvel::telemetry::JobAnalysis job;
  std::vector<fs::path> folders;
  Expected<void> written = write(*path, folders);
  return finish(kind, ast_json, *path, std::move(written), folders);
}

}  // namespace

std::string default_file_name(const std::optional<std::string>& suggested_name,
                              std::string_view extension) {
  std::string stem;
  if (suggested_name) {
    std::string name = *suggested_name;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const fs::path last = fs::path(name).filename();
    if (last != "." && last != "..") stem = last.stem().string();
  }
  if (stem.empty()) stem = "document";
  return stem + "." + std::string(extension);
}

Expected<std::optional<std::string>> save_markdown(
    Application& app, const std::string& ast_json,
    const std::optional<std::string>& suggested_name) {
  return save_as(app, MARKDOWN, ast_json, suggested_name,
                 [&](const fs::path& path, std::vector<fs::path>& folders) {
                   const storage::Settings settings = storage::get_settings();
                   const fs::path base_dir = folder_of(path);
                   folders = {base_dir};
                   return write_markdown(path, base_dir, ast_json, settings);
                 });
}

Expected<std::optional<std::string>> save_docx(Application& app, const std::string& ast_json,
                                               const std::optional<std::string>& source_dir,
                                               const std::optional<std::string>& suggested_name) {
  return save_as(app, DOCX, ast_json, suggested_name,
                 [&](const fs::path& path, std::vector<fs::path>& folders) {
                   const fs::path document_dir =
                       source_dir ? fs::path(*source_dir) : folder_of(path);
                   folders = {document_dir, folder_of(path)};
                   const storage::Settings settings = storage::get_settings();
                   return write_docx(path, document_dir, ast_json, settings);
                 });
}

}  // namespace tavlore_lib
