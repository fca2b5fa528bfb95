#include "tavlore_lib/storage.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "mirvel/encoding.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/io.hpp"
#include "mirvel/telemetry.hpp"
#include "mirvel/unicode_text.hpp"
#include "tavlore_lib/args.hpp"
#include "tavlore_lib/identity.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib::storage {

namespace fs = std::filesystem;

namespace {

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// The absolute folder an environment variable names, if it does.
std::optional<fs::path> absolute_dir_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path dir(value);
  if (!dir.is_absolute()) return std::nullopt;
  return dir;
}

// The store as it is on disk; an empty key file when there is none or it cannot be read.
KeyFile load_store() {
  KeyFile file(g_key_file_new());
  if (std::optional<fs::path> path = settings_file()) {
    g_key_file_load_from_file(file.get(), path->c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  }
  return file;
}

std::optional<std::string> value_in(GKeyFile* file, std::string_view key) {
  const std::string group(APP_IDENTIFIER);
  const std::string name(key);
  gchar* raw = g_key_file_get_string(file, group.c_str(), name.c_str(), nullptr);
  // A value that is not UTF-8 is refused by the string reader; its raw text is decoded instead.
  if (raw == nullptr) raw = g_key_file_get_value(file, group.c_str(), name.c_str(), nullptr);
  if (raw == nullptr) return std::nullopt;
  const std::string decoded = mirvel::encoding::decode_lossy(raw);
  g_free(raw);
  std::string trimmed(mirvel::unicode_text::trim(decoded));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Creates the folders of the file (0700) and writes the file whole, mode 0600.
std::optional<mirvel::io::IoError> write_private_file(const fs::path& path, std::string_view text) {
  std::error_code error;
  fs::create_directories(path.parent_path().parent_path(), error);
  if (error) return mirvel::io::IoError::from_errno(error.value());
  if (::mkdir(path.parent_path().c_str(), 0700) != 0 && errno != EEXIST) {
    return mirvel::io::IoError::from_errno(errno);
  }
  auto created = mirvel::io::OutputFile::create(path.string());
  if (auto* failure = std::get_if<mirvel::io::IoError>(&created)) return *failure;
  mirvel::io::OutputFile& file = std::get<mirvel::io::OutputFile>(created);
  const int descriptor = file.duplicate_descriptor();
  const bool private_mode = descriptor >= 0 && ::fchmod(descriptor, 0600) == 0;
  const int mode_error = errno;
  if (descriptor >= 0) ::close(descriptor);
  if (!private_mode) return mirvel::io::IoError::from_errno(mode_error);
  if (auto failure = file.write(text)) return failure;
  return file.commit();
}

}  // namespace

Expected<Settings> settings_from_json(const velmora::json::Value& value) {
  Settings settings;
  if (const auto* object = value.get_if<velmora::json::Object>()) {
    for (const Field& field : FIELDS) {
      const velmora::json::Value* member = object->find(field.name);
      if (member == nullptr) {
        return MirvelError::user_error("missing field `" + std::string(field.name) + "`");
      }
    }
    for (const Field& field : FIELDS) {
      const velmora::json::Value& member = *object->find(field.name);
      const auto* text = member.get_if<std::string>();
      if (text == nullptr) {
        return MirvelError::user_error(tavlore_lib::args::invalid_type(member, "a string"));
      }
      settings.*field.member = *text;
    }
    return settings;
  }
  if (const auto* array = value.get_if<velmora::json::Array>()) {
    if (array->size() < FIELDS.size()) {
      return MirvelError::user_error("invalid length " + std::to_string(array->size()) +
                                     ", expected struct Settings with 7 elements");
    }
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
      const auto* text = (*array)[i].get_if<std::string>();
      if (text == nullptr) {
        return MirvelError::user_error(tavlore_lib::args::invalid_type((*array)[i], "a string"));
      }
      settings.*FIELDS[i].member = *text;
    }
    if (array->size() > FIELDS.size()) {
      return MirvelError::user_error("invalid length " + std::to_string(array->size()) +
                                     ", expected fewer elements in array");
    }
    return settings;
  }
  return MirvelError::user_error(tavlore_lib::args::invalid_type(value, "struct Settings"));
}

mirvel::ParseOptions parse_options(const Settings& settings) {
  return {.preserve_html = settings.preserve_html == "Enabled"};
}

mirvel::FormatOptions format_options(const Settings& settings) {
  return {.wrap = settings.wrap_paragraphs == "Enabled",
          .tight_lists = settings.lists_style == "Tight",
          .code_backticks = settings.code_blocks_style == "Backticks",
          .narrow_indents = settings.indent_style == "Compact"};
}

std::string settings_json(const Settings& settings) {
  std::string text = "{";
  for (const Field& field : FIELDS) {
    if (text.size() > 1) text += ',';
    velmora::json::append_string(text, field.name);
    text += ':';
    velmora::json::append_string(text, settings.*field.member);
  }
  return text + "}";
}

std::optional<fs::path> settings_file() {
  std::optional<fs::path> config = absolute_dir_from("XDG_CONFIG_HOME");
  if (!config) {
    std::optional<fs::path> home = absolute_dir_from("HOME");
    if (!home) return std::nullopt;
    config = *home / ".config";
  }
  return *config / "Tavlore" / "settings.ini";
}

Expected<void> write_macos_default(std::string_view key, std::string_view value) {
  std::optional<fs::path> path = settings_file();
  if (!path) {
    return MirvelError::user_error(
        "Failed to write preference: no configuration folder (XDG_CONFIG_HOME and HOME name no "
        "absolute folder)");
  }
  KeyFile store = load_store();
  g_key_file_set_string(store.get(), std::string(APP_IDENTIFIER).c_str(), std::string(key).c_str(),
                        std::string(value).c_str());
  gsize length = 0;
  gchar* data = g_key_file_to_data(store.get(), &length, nullptr);
  const std::string text(data, length);
  g_free(data);
  if (std::optional<mirvel::io::IoError> error = write_private_file(*path, text)) {
    return MirvelError::user_error(mirvel::io_failure("write preference", *error));
  }
  return {};
}

Settings get_settings() {
  // One load of the file for the seven reads: the values belong to one state of the store.
  KeyFile store = load_store();
  Settings settings;
  for (const Field& field : FIELDS) {
    if (std::optional<std::string> value = value_in(store.get(), field.key)) {
      settings.*field.member = std::move(*value);
    }
  }
  return settings;
}

}  // namespace tavlore_lib::storage

namespace tavlore_lib {

Expected<void> save_settings(storage::Settings settings) {
  for (const storage::Field& field : storage::FIELDS) {
    Expected<void> written = storage::write_macos_default(field.key, settings.*field.member);
    if (!written) return written;
  }
  mirvel::telemetry::track("settings_changed", {});
  return {};
}

}  // namespace tavlore_lib
