#pragma once

// The type and pixel size of an image, told from its first bytes: the
// standard signatures and the sizes their headers state.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mirvel::image_header {

enum class ImageType { Bmp, Gif, Jpeg, Png };

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The type whose signature starts the bytes (BMP 42 4D, GIF 47 49 46 38,
// JPEG FF D8 FF, PNG 89 50 4E 47); none for any other content.
std::optional<ImageType> identify(std::span<const std::uint8_t> bytes);

// The pixel size stated by the header of an image of that type; none when the
// header is cut short, malformed, or states a zero width or height.
std::optional<Size> read_size(ImageType type, std::span<const std::uint8_t> bytes);

// The extension texts of a type, in preference order: "bmp"; "gif"; "jpeg",
// "jpg"; "png".
std::span<const std::string_view> extensions(ImageType type);

}  // namespace mirvel::image_header
