#include "tavlore_lib/usage.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "mirvel/classifier.hpp"
#include "mirvel/telemetry.hpp"

namespace tavlore_lib::usage {

namespace fs = std::filesystem;
namespace json = velmora::json;

namespace {

// Characters that end a path inside a failure text.
bool ends_path(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '`' ||
         c == ')' || c == ']' || c == '}' || c == '>' || c == ',' || c == ';';
}

// Characters after which a path may begin.
bool starts_token(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return ends_path(before) || before == '(' || before == '[' || before == '{' || before == '<' ||
         before == '=' || before == ':';
}

// The folders to remove, longest first, each with a trailing "/".
std::vector<std::string> folder_prefixes(const std::vector<fs::path>& folders) {
  std::vector<fs::path> all = folders;
  if (const char* home = std::getenv("HOME")) all.emplace_back(home);
  std::error_code error;
  all.push_back(fs::temp_directory_path(error));
  std::vector<std::string> prefixes;
  for (const fs::path& folder : all) {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty() || text == "/" || text == ".") continue;
    prefixes.push_back(text + "/");
  }
  std::sort(prefixes.begin(), prefixes.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return prefixes;
}

std::string without_known_folders(std::string_view text, const std::vector<std::string>& prefixes) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    bool removed = false;
    for (const std::string& prefix : prefixes) {
      if (!starts_token(text, at)) break;
      if (text.compare(at, prefix.size(), prefix) == 0) {
        at += prefix.size();
        removed = true;
        break;
      }
    }
    if (!removed) out.push_back(text[at++]);
  }
  return out;
}

// Every absolute path left reduced to its last component.
std::string without_absolute_paths(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // "//host/…" is the authority of a URL, not a folder; "///…" (file URLs) is a path.
    const bool authority = text.compare(at, 2, "//") == 0 && text.compare(at, 3, "///") != 0;
    const bool absolute = (text[at] == '/' && !authority) ||
                          (text[at] == '~' && at + 1 < text.size() && text[at + 1] == '/');
    if (!absolute || !starts_token(text, at)) {
      out.push_back(text[at++]);
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !ends_path(text[end])) ++end;
    const std::string_view path = text.substr(at, end - at);
    const std::size_t slash = path.rfind('/');
    out += path.substr(slash + 1);
    at = end;
  }
  return out;
}

}  // namespace

std::string without_folders(std::string_view text, const std::vector<fs::path>& folders) {
  return without_absolute_paths(without_known_folders(text, folder_prefixes(folders)));
}

void track_failure(std::string_view event, json::Object properties, const MirvelError& error,
                   const std::vector<fs::path>& folders) {
  properties.set("error", json::Value(without_folders(error.message, folders)));
  properties.set("error_category",
                 json::Value(std::string(mirvel::classifier::name(error.category))));
  mirvel::telemetry::track(event, std::move(properties));
}

}  // namespace tavlore_lib::usage
