/*
 * Computes MD5 digests through OpenSSL's one-shot call, either as raw bytes or as the 32 lowercase
 * hex characters built from them.
 */
#include "mirvel/md5.hpp"

#include <openssl/evp.h>

#include "velmora/error.hpp"

namespace mirvel::md5 {

Digest digest(std::span<const std::uint8_t> bytes) {
  Digest out{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_md5(), nullptr) != 1 ||
      size != out.size()) {
    throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                           "the cryptography library could not take an MD5 digest");
  }
  return out;
}

std::string hex_digest(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t byte : digest(bytes)) {
    // High half first, so byte 0x0A becomes "0a" and its leading zero is kept.
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0xF];
  }
  return hex;
}

}  // namespace mirvel::md5
