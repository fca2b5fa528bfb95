#include "mirvel/image_header.hpp"

#include <array>
#include <cstdlib>

namespace mirvel::image_header {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes bytes, std::initializer_list<std::uint8_t> signature) {
  if (bytes.size() < signature.size()) return false;
  std::size_t i = 0;
  for (std::uint8_t byte : signature) {
    if (bytes[i++] != byte) return false;
  }
  return true;
}

std::uint32_t big_endian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

std::uint32_t little_endian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

std::optional<Size> nonzero(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return Size{width, height};
}

// IHDR is the first chunk: width and height at bytes 16 and 20.
std::optional<Size> png_size(Bytes bytes) {
  if (bytes.size() < 24 || !starts_with(bytes.subspan(12), {'I', 'H', 'D', 'R'})) {
    return std::nullopt;
  }
  return nonzero(big_endian(bytes, 16, 4), big_endian(bytes, 20, 4));
}

std::optional<Size> gif_size(Bytes bytes) {
  if (bytes.size() < 10) return std::nullopt;
  return nonzero(little_endian(bytes, 6, 2), little_endian(bytes, 8, 2));
}

// The DIB header after the 14-byte file header: the old 12-byte core header
// holds 16-bit sizes, the later ones signed 32-bit sizes (a negative height
// means rows stored top-down).
std::optional<Size> bmp_size(Bytes bytes) {
  if (bytes.size() < 26) return std::nullopt;
  if (little_endian(bytes, 14, 4) == 12) {
    return nonzero(little_endian(bytes, 18, 2), little_endian(bytes, 20, 2));
  }
  const auto width = static_cast<std::int32_t>(little_endian(bytes, 18, 4));
  const auto height = static_cast<std::int32_t>(little_endian(bytes, 22, 4));
  if (width < 0 || height == INT32_MIN) return std::nullopt;
  return nonzero(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(std::abs(height)));
}

// Walks the marker segments to the first start-of-frame segment, which holds
// the height and then the width.
std::optional<Size> jpeg_size(Bytes bytes) {
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) continue;  // no length
    if (marker == 0xD9 || at + 2 > bytes.size()) return std::nullopt;
    const std::uint32_t length = big_endian(bytes, at, 2);
    if (length < 2) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 7 > bytes.size()) return std::nullopt;
      return nonzero(big_endian(bytes, at + 5, 2), big_endian(bytes, at + 3, 2));
    }
    at += length;
  }
  return std::nullopt;
}

constexpr std::array<std::string_view, 1> BMP_EXTENSIONS = {"bmp"};
constexpr std::array<std::string_view, 1> GIF_EXTENSIONS = {"gif"};
constexpr std::array<std::string_view, 2> JPEG_EXTENSIONS = {"jpeg", "jpg"};
constexpr std::array<std::string_view, 1> PNG_EXTENSIONS = {"png"};

}  // namespace

std::optional<ImageType> identify(Bytes bytes) {
  if (starts_with(bytes, {0x42, 0x4D})) return ImageType::Bmp;
  if (starts_with(bytes, {0x47, 0x49, 0x46, 0x38})) return ImageType::Gif;
  if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return ImageType::Jpeg;
  if (starts_with(bytes, {0x89, 0x50, 0x4E, 0x47})) return ImageType::Png;
  return std::nullopt;
}

std::optional<Size> read_size(ImageType type, Bytes bytes) {
  switch (type) {
    case ImageType::Bmp:
      return bmp_size(bytes);
    case ImageType::Gif:
      return gif_size(bytes);
    case ImageType::Jpeg:
      return jpeg_size(bytes);
    case ImageType::Png:
      return png_size(bytes);
  }
  return std::nullopt;
}

std::span<const std::string_view> extensions(ImageType type) {
  switch (type) {
    case ImageType::Bmp:
      return BMP_EXTENSIONS;
    case ImageType::Gif:
      return GIF_EXTENSIONS;
    case ImageType::Jpeg:
      return JPEG_EXTENSIONS;
    case ImageType::Png:
      return PNG_EXTENSIONS;
  }
  return {};
}

}  // namespace mirvel::image_header
