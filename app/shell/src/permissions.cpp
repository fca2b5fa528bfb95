#include "tavlore/permissions.hpp"

#include <algorithm>
#include <array>

#include "tavlore/config.hpp"

namespace tavlore::permissions {
namespace {

// Sorted by key: the page's version request, its event subscriptions, its
// clipboard read (for pasting), its alert box, its links, and the window title.
constexpr std::array<std::string_view, 7> GRANTED = {
    "plugin:app|version",    "plugin:clipboard-manager|read_text",
    "plugin:dialog|message", "plugin:event|listen",
    "plugin:event|unlisten", "plugin:opener|open_url",
    "plugin:window|title",
};

// The opener's scope: the URLs it opens with the system's default handler.
constexpr std::array<std::string_view, 4> OPENER_ALLOW = {"mailto:*", "tel:*", "http://*",
                                                          "https://*"};

std::string not_allowed(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace

std::span<const std::string_view> granted_commands() {
  return GRANTED;
}

bool is_builtin(std::string_view command) {
  return command.starts_with("plugin:");
}

std::optional<std::string> refusal(std::string_view command, const Caller& caller) {
  if (!caller.embedded_page) return not_allowed(command);
  if (!is_builtin(command)) return std::nullopt;
  if (caller.window_label != config::WINDOW_LABEL ||
      !std::binary_search(GRANTED.begin(), GRANTED.end(), command)) {
    return not_allowed(command);
  }
  return std::nullopt;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy matching that remembers the last "*": on a mismatch that star
  // takes one character more. Linear in practice, O(n * m) at worst.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::string> open_url_refusal(std::string_view url,
                                            const std::optional<std::string>& program) {
  bool in_scope = std::any_of(OPENER_ALLOW.begin(), OPENER_ALLOW.end(),
                              [&](std::string_view pattern) { return glob_match(pattern, url); });
  if (in_scope && !program) return std::nullopt;
  std::string text = "Not allowed to open url " + std::string(url);
  if (program) text += " with " + *program;
  return text;
}

}  // namespace tavlore::permissions
