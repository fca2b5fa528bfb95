#pragma once

// The seven user settings, kept in the user's preference store: a GLib key file at
// $XDG_CONFIG_HOME/Tavlore/settings.ini (~/.config/Tavlore/settings.ini when XDG_CONFIG_HOME is
// unset), one group named by the application identifier, every value a string. Nothing is cached:
// every use reads the store afresh.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "mirvel/options.hpp"
#include "tavlore_lib/errors.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib::storage {

struct Settings {
  std::string wrap_paragraphs = "Disabled";
  std::string lists_style = "Tight";
  std::string indent_style = "Standard";
  std::string code_blocks_style = "Backticks";
  std::string preserve_html = "Disabled";
  std::string media_path = "media";
  std::string citation_style;

  bool operator==(const Settings&) const = default;
};

// The library's options that the settings choose, the one reading of their values: a switch is on
// when "Enabled", a style is chosen by its name ("Tight" lists, "Compact" indents, "Backticks"
// code blocks), and any other value keeps the other choice.
mirvel::ParseOptions parse_options(const Settings& settings);
mirvel::FormatOptions format_options(const Settings& settings);

// One field of the record: its name in the JSON form, its preference key and where it lives.
struct Field {
  std::string_view name;
  std::string_view key;
  std::string Settings::*member;
};

// The fields in their order: the order of the JSON form, of reading and of writing.
inline constexpr std::array<Field, 7> FIELDS = {{
    {"wrap_paragraphs", "TavloreWrapParagraphs", &Settings::wrap_paragraphs},
    {"lists_style", "TavloreListsStyle", &Settings::lists_style},
    {"indent_style", "TavloreIndentStyle", &Settings::indent_style},
    {"code_blocks_style", "TavloreCodeBlocksStyle", &Settings::code_blocks_style},
    {"preserve_html", "TavlorePreserveHTML", &Settings::preserve_html},
    {"media_path", "TavloreMediaPath", &Settings::media_path},
    {"citation_style", "TavloreCitationStyle", &Settings::citation_style},
}};

// The compact JSON object of the settings, its seven string members in field order.
std::string settings_json(const Settings& settings);

// The key file of the store; nothing when neither XDG_CONFIG_HOME nor HOME names an absolute
// folder.
std::optional<std::filesystem::path> settings_file();

// Stores one value as a string in the settings' key file, which stands in for the preference
// store of the system the name comes from: the key file is read, changed and written anew in
// one piece (a temporary file renamed over it), readable by the user alone. A failure is
// "Failed to write preference: " + the system's message and the error's kind.
Expected<void> write_macos_default(std::string_view key, std::string_view value);

// The stored settings, each missing value replaced by its default. Never fails.
Settings get_settings();

// Reads the "settings" argument of the page: an object holding the seven members as strings
// (others ignored) or an array of exactly seven strings in field order. Anything else gives the
// reason for refusing it.
Expected<Settings> settings_from_json(const velmora::json::Value& value);

}  // namespace tavlore_lib::storage

namespace tavlore_lib {

// Writes the seven fields in field order, stopping at the first failure (earlier keys keep their
// new values) and returning it; records "settings_changed" when all were written.
Expected<void> save_settings(storage::Settings settings);

}  // namespace tavlore_lib
