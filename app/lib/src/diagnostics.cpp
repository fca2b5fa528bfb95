#include "tavlore_lib/diagnostics.hpp"

#include "mirvel/encoding.hpp"
#include "mirvel/io.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/usage.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

namespace {

// The text cut to its first characters, without folders of the user; null when not given.
json::Value cut_or_null(const std::optional<std::string>& text) {
  if (!text) return json::Value();
  return json::Value(usage::without_folders(
      mirvel::telemetry::truncate_chars(*text, MAX_RENDER_FAILURE_CHARS), {}));
}

}  // namespace

void track_render_failed(const std::string& error, const std::optional<std::string>& stack,
                         const std::optional<std::string>& file_extension,
                         std::optional<std::uint64_t> input_size_bytes) {
  json::Object properties;
  properties.set("error", cut_or_null(error));
  properties.set("error_stack", cut_or_null(stack));
  properties.set("file_extension", file_extension ? json::Value(*file_extension) : json::Value());
  properties.set("input_size_bytes",
                 input_size_bytes ? json::Value(*input_size_bytes) : json::Value());
  mirvel::telemetry::track("preview_render_failed", std::move(properties));
}

Expected<std::string> get_acknowledgments(Shell& shell) {
  const std::filesystem::path folder = shell.resource_dir();
  if (folder.empty()) {
    return MirvelError::user_error(
        "Failed to get resource dir: the shell names no resource folder");
  }
  const std::filesystem::path path = folder / "Acknowledgments.txt";
  auto read = mirvel::io::read_file(path.string());
  std::optional<mirvel::io::IoError> failure;
  if (auto* error = std::get_if<mirvel::io::IoError>(&read)) {
    failure = *error;
  } else if (!mirvel::encoding::is_valid_utf8(std::get<std::string>(read))) {
    failure = mirvel::io::IoError::invalid_utf8();
  }
  if (failure) {
    std::string text = "Failed to read acknowledgments: " + failure->display() + " (path: ";
    json::append_debug_quoted(text, mirvel::encoding::decode_lossy(path.string()));
    return MirvelError::user_error(text + ")");
  }
  return std::move(std::get<std::string>(read));
}

}  // namespace tavlore_lib
