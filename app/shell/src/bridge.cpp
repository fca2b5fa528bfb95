/*
 * Builds the bridge's texts by joining strings; only json_string escapes, so a value given to
 * answer must already be JSON.
 */
#include "tavlore/bridge.hpp"

#include "velmora/json.hpp"

namespace tavlore::bridge {

std::string script(std::string_view token) {
  constexpr std::string_view PLACEHOLDER = "@TOKEN@";
  std::string text(script_template());
  // Only the first placeholder is replaced; without one, replace would throw std::out_of_range.
  text.replace(text.find(PLACEHOLDER), PLACEHOLDER.size(), token);
  return text;
}

std::string answer(bool ok, std::string_view value_json) {
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  text += value_json;
  text += '}';
  return text;
}

std::string json_string(std::string_view text) {
  std::string out;
  velmora::json::append_string(out, text);
  return out;
}

}  // namespace tavlore::bridge
