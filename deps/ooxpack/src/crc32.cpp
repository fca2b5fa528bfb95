#include "ooxpack/crc32.hpp"

#include "velmora/error.hpp"
#include "velmora/shared_library.hpp"

namespace ooxpack::crc32 {

std::variant<Function, std::string> load(const char* library) {
  auto opened = velmora::shared_library::open(library);
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return "the zlib library cannot be loaded: " + *reason;
  }
  Function function = nullptr;
  if (!velmora::shared_library::bind(std::get<void*>(opened), function, "crc32_z")) {
    return std::string("the zlib library ") + library + " lacks crc32_z";
  }
  return function;
}

std::uint32_t update(std::uint32_t crc, const void* bytes, std::size_t size) {
  static const std::variant<Function, std::string> loaded = load(OOXPACK_ZLIB_SONAME);
  if (auto* reason = std::get_if<std::string>(&loaded)) {
    throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) + *reason);
  }
  return static_cast<std::uint32_t>(
      std::get<Function>(loaded)(crc, static_cast<const Bytef*>(bytes), size));
}

}  // namespace ooxpack::crc32
