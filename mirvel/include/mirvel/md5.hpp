#pragma once

// The MD5 message digest (RFC 1321), by OpenSSL's libcrypto. Extracted
// pictures are named by it, as the documents we read back expect; it is not
// used for anything that needs a secure hash.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace mirvel::md5 {

using Digest = std::array<std::uint8_t, 16>;

Digest digest(std::span<const std::uint8_t> bytes);

// The 32 lower-case hexadecimal digits of the digest.
std::string hex_digest(std::span<const std::uint8_t> bytes);

}  // namespace mirvel::md5
