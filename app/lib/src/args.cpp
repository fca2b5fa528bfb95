#include "tavlore_lib/args.hpp"

#include "mirvel/telemetry/properties.hpp"

namespace tavlore_lib::args {

namespace {

// Texts of rejected values are shown up to this many characters: a huge argument must not make a
// huge failure text.
constexpr std::size_t SHOWN_TEXT_CHARS = 64;

// A string is shown up to SHOWN_TEXT_CHARS characters, "…" marking the cut.
std::string describe(const json::Value& value) {
  const std::string* string = value.get_if<std::string>();
  if (string == nullptr) return json::describe_value(value);
  const std::string_view shown = mirvel::telemetry::truncate_chars(*string, SHOWN_TEXT_CHARS);
  if (shown.size() == string->size()) return json::describe_value(value);
  return json::describe_value(json::Value(std::string(shown))) + "…";
}

}  // namespace

std::string invalid_type(const json::Value& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const json::Value& found, std::string_view expected) {
  return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

Arguments::Arguments(std::string_view command, std::string_view args_json, bool bytes_payload)
    : command_(command), bytes_payload_(bytes_payload) {
  if (bytes_payload_) return;
  try {
    object_ = json::parse(args_json);
  } catch (const json::ParseError& error) {
    unreadable_ = error.what();
  }
}

void Arguments::reject(std::string_view key, std::string_view reason) const {
  throw ArgsError("invalid args `" + std::string(key) + "` for command `" + command_ +
                  "`: " + std::string(reason));
}

const json::Value* Arguments::find(std::string_view key) const {
  if (bytes_payload_) {
    reject(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
  }
  if (unreadable_) reject(key, *unreadable_);
  return object_.find(key);
}

const json::Value& Arguments::required(std::string_view key) const {
  const json::Value* value = find(key);
  if (value == nullptr) {
    reject(key, "command " + command_ + " missing required key " + std::string(key));
  }
  return *value;
}

std::string Arguments::required_string(std::string_view key) const {
  const json::Value& value = required(key);
  const auto* text = value.get_if<std::string>();
  if (text == nullptr) reject(key, invalid_type(value, "a string"));
  return *text;
}

bool Arguments::required_bool(std::string_view key) const {
  const json::Value& value = required(key);
  const auto* flag = value.get_if<bool>();
  if (flag == nullptr) reject(key, invalid_type(value, "a boolean"));
  return *flag;
}

std::optional<std::string> Arguments::optional_string(std::string_view key) const {
  const json::Value* value = find(key);
  if (value == nullptr || value->kind() == json::Value::Kind::Null) return std::nullopt;
  const auto* text = value->get_if<std::string>();
  if (text == nullptr) reject(key, invalid_type(*value, "a string"));
  return *text;
}

std::optional<std::uint64_t> Arguments::optional_u64(std::string_view key) const {
  const json::Value* value = find(key);
  if (value == nullptr || value->kind() == json::Value::Kind::Null) return std::nullopt;
  if (const auto* number = value->get_if<std::uint64_t>()) return *number;
  if (value->kind() == json::Value::Kind::Negative) reject(key, invalid_value(*value, "u64"));
  reject(key, invalid_type(*value, "u64"));
}

}  // namespace tavlore_lib::args
