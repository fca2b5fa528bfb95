#pragma once

// The CRC-32 of ZIP entries, by zlib's crc32_z. zlib is loaded when the first
// entry's CRC is taken rather than at start-up, so that a run that writes no
// package never maps it; only its header is used at build time.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace ooxpack::crc32 {

using Function = decltype(&crc32_z);

// Loads the named library and looks up crc32_z; why it cannot be used
// otherwise (it cannot be loaded, or lacks the function).
std::variant<Function, std::string> load(const char* library);

// The CRC-32 of `size` bytes that follow bytes whose CRC-32 is `crc` (0 before
// the first byte). Fails when the build's zlib cannot be used.
std::uint32_t update(std::uint32_t crc, const void* bytes, std::size_t size);

}  // namespace ooxpack::crc32
