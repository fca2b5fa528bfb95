#pragma once

// Decoding the named arguments of a page command from its argument object. Each decoder returns
// the value or throws ArgsError with the full rejection text that the page receives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/json.hpp"

namespace tavlore_lib::args {

namespace json = velmora::json;

// A rejected argument; what() is the text the invocation is rejected with.
class ArgsError : public std::exception {
 public:
  explicit ArgsError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The arguments of one invocation of one command.
class Arguments {
 public:
  // Parses the argument text of the invocation. Members are looked up only when it is an object.
  // With `bytes_payload` the page sent raw bytes, so every argument is refused; text that is not
  // JSON refuses every argument with the reader's description.
  Arguments(std::string_view command, std::string_view args_json, bool bytes_payload);

  std::string required_string(std::string_view key) const;
  bool required_bool(std::string_view key) const;
  std::optional<std::string> optional_string(std::string_view key) const;
  std::optional<std::uint64_t> optional_u64(std::string_view key) const;

  // The value under a required key, for decoders of compound arguments.
  const json::Value& required(std::string_view key) const;
  // Rejects the key's argument with this reason.
  [[noreturn]] void reject(std::string_view key, std::string_view reason) const;

 private:
  // The value under the key; nullptr when absent. Refuses a bytes payload.
  const json::Value* find(std::string_view key) const;

  std::string command_;
  json::Value object_;
  std::optional<std::string> unreadable_;
  bool bytes_payload_;
};

// How the JSON reader names a value that had the wrong type or an invalid value:
// "invalid type: string \"true\", expected a boolean".
std::string invalid_type(const json::Value& found, std::string_view expected);
std::string invalid_value(const json::Value& found, std::string_view expected);

}  // namespace tavlore_lib::args
