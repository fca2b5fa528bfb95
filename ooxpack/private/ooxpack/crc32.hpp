#pragma once

// The CRC-32 of ZIP entries, by zlib's crc32_z.

#include <cstddef>
#include <cstdint>

namespace ooxpack::crc32 {

// The CRC-32 of `size` bytes that follow bytes whose CRC-32 is `crc` (0 before
// the first byte).
std::uint32_t update(std::uint32_t crc, const void* bytes, std::size_t size);

}  // namespace ooxpack::crc32
