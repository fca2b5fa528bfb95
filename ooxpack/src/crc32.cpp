#include "ooxpack/crc32.hpp"

#include <zlib.h>

namespace ooxpack::crc32 {

std::uint32_t update(std::uint32_t crc, const void* bytes, std::size_t size) {
  return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(bytes), size));
}

}  // namespace ooxpack::crc32
