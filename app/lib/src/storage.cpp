#include "tavlore_lib/storage.hpp"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include "mirvel/encoding.hpp"
#include "mirvel/unicode_text.hpp"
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
  gchar* raw = g_key_file_get_string(file, group.c_str(), std::string(key).c_str(), nullptr);
  if (raw == nullptr) return std::nullopt;
  const std::string decoded = mirvel::encoding::decode_lossy(raw);
  g_free(raw);
  std::string trimmed(mirvel::unicode_text::trim(decoded));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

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

std::optional<std::string> read_macos_default(std::string_view key) {
  return value_in(load_store().get(), key);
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
