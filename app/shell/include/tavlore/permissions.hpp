#pragma once

// What the page may ask of the shell itself. Commands named "plugin:" + area +
// "|" + command are the shell's built-in commands; each is checked against the
// permission list, which grants only the few the page uses, to the window
// "main" showing the embedded page. Every other command name is one of the
// application's own. Every command, built-in or own, is refused unless it
// comes from the embedded page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavlore::permissions {

// The built-in commands granted to the window "main" showing the embedded page.
std::span<const std::string_view> granted_commands();

// Whether the command is one of the shell's built-in commands.
bool is_builtin(std::string_view command);

// Where a command came from: the label of the sending window and whether the
// sending frame shows the embedded page (the top frame at tavlore://localhost/).
struct Caller {
  std::string_view window_label;
  bool embedded_page = false;
};

// Why the command may not run: "Command " + command + " not allowed by ACL";
// nothing when it may.
std::optional<std::string> refusal(std::string_view command, const Caller& caller);

// Whether the whole text matches the glob pattern, where "*" stands for any
// run of characters (none, and "/", included); case-sensitive.
bool glob_match(std::string_view pattern, std::string_view text);

// Why the URL opener may not open this URL (with the named program, when one
// is named): "Not allowed to open url " + url [+ " with " + program]; nothing
// when the URL is within the opener's scope ("mailto:*", "tel:*", "http://*",
// "https://*") and no program is named.
std::optional<std::string> open_url_refusal(std::string_view url,
                                            const std::optional<std::string>& program);

}  // namespace tavlore::permissions
