#include "tavlore_lib/errors.hpp"

#include <iostream>

#include "mirvel/classifier.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

std::string support_hint() {
  return "Something went wrong. Please contact us via website or email " +
         std::string(TAVLORE_SUPPORT_EMAIL) + ".";
}

MirvelError MirvelError::user_error(std::string message) {
  std::string user_message = message;
  return {std::move(message), std::move(user_message), mirvel::classifier::UNKNOWN};
}

MirvelError MirvelError::user_error(const mirvel::Failure& failure) {
  return {failure.what(), failure.what(), failure.category()};
}

MirvelError MirvelError::caught(std::string message, mirvel::classifier::Category category) {
  // One write of the whole line, so lines of failures on other threads do not interleave.
  std::cerr << ("Mirvel panic: " + message + "\n") << std::flush;
  return {std::move(message), support_hint(), category};
}

std::string MirvelError::to_json() const {
  json::Object object;
  object.set("category", json::Value(std::string(mirvel::classifier::name(category))));
  object.set("message", json::Value(user_message));
  return json::write_compact(json::Value(std::move(object)));
}

MirvelError caught_failure(const std::exception& failure, const Guard& guard) {
  const auto* own = dynamic_cast<const mirvel::Failure*>(&failure);
  if (own != nullptr && guard.shows_refused_package &&
      own->category() == mirvel::classifier::INVALID_DOCX_FORMAT) {
    return MirvelError::user_error(*own);
  }
  return MirvelError::caught(failure.what(), mirvel::category_of(failure));
}

}  // namespace tavlore_lib
