#include "tavlore_lib/errors.hpp"

#include <cstdlib>
#include <iostream>

#include "mirvel/classifier.hpp"
#include "mirvel/encoding.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

std::string support_hint() {
  return "Something went wrong. Please contact us via website or email " +
         std::string(TAVLORE_SUPPORT_EMAIL) + ".";
}

MirvelError MirvelError::user_error(std::string message) {
  std::string category(mirvel::classifier::classify(message));
  std::string user_message = message;
  return {std::move(message), std::move(user_message), std::move(category)};
}

MirvelError MirvelError::user_error(const mirvel::Failure& failure) {
  return {failure.what(), failure.what(), std::string(failure.category())};
}

MirvelError MirvelError::caught(std::string message, std::string_view category) {
  // One write of the whole line, so lines of failures on other threads do not interleave.
  std::cerr << ("Mirvel panic: " + message + "\n") << std::flush;
  return {std::move(message), support_hint(), std::string(category)};
}

std::string UserError::to_json() const {
  json::Object object;
  object.set("category", json::Value(category));
  object.set("message", json::Value(message));
  return json::write_compact(json::Value(std::move(object)));
}

}  // namespace tavlore_lib
