#include "mirvel/md5.hpp"

#include "loaded/crypto_library.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "velmora/error.hpp"

namespace mirvel::md5 {
namespace {

// libcrypto, loaded when the first digest is taken.
const crypto_library::Functions& crypto() {
  static const auto loaded = crypto_library::load(MIRVEL_CRYPTO_SONAME);
  if (auto* reason = std::get_if<std::string>(&loaded)) {
    throw loading_failure(velmora::UNCHECKED_FAILURE_PREFIX, *reason);
  }
  return std::get<crypto_library::Functions>(loaded);
}

}  // namespace

Digest digest(std::span<const std::uint8_t> bytes) {
  Digest out{};
  unsigned int size = 0;
  const crypto_library::Functions& library = crypto();
  if (library.digest(bytes.data(), bytes.size(), out.data(), &size, library.md5(), nullptr) != 1 ||
      size != out.size()) {
    throw Failure(classifier::UNKNOWN, std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                                           "the cryptography library could not take an MD5 digest");
  }
  return out;
}

std::string hex_digest(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t byte : digest(bytes)) {
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0xF];
  }
  return hex;
}

}  // namespace mirvel::md5
