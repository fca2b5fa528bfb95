#pragma once

// Image headers of a chosen pixel size for the tests of the image readers.

#include <cstdint>
#include <string>
#include <vector>

namespace mirvel::test {

using Bytes = std::vector<std::uint8_t>;

inline void put_be(Bytes& bytes, std::uint32_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(value >> shift & 0xFF);
}

inline void put_le(Bytes& bytes, std::uint32_t value, int width) {
  for (int shift = 0; shift < width * 8; shift += 8) bytes.push_back(value >> shift & 0xFF);
}

// The signature and header chunk of a PNG.
inline Bytes png(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  put_be(bytes, width, 4);
  put_be(bytes, height, 4);
  for (std::uint8_t byte : {8, 2, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(byte);
  return bytes;
}

// A JPEG whose application segment comes before the frame header.
inline Bytes jpeg(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  for (std::uint8_t byte : {0xFF, 0xC0, 0, 11, 8}) bytes.push_back(byte);
  put_be(bytes, height, 2);
  put_be(bytes, width, 2);
  for (std::uint8_t byte : {1, 1, 0x11, 0}) bytes.push_back(byte);
  return bytes;
}

inline Bytes gif(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = {'G', 'I', 'F', '8', '9', 'a'};
  put_le(bytes, width, 2);
  put_le(bytes, height, 2);
  bytes.push_back(0);
  return bytes;
}

inline Bytes bmp(std::int32_t width, std::int32_t height) {
  Bytes bytes = {'B', 'M'};
  put_le(bytes, 0, 4);
  put_le(bytes, 0, 4);
  put_le(bytes, 54, 4);
  put_le(bytes, 40, 4);
  put_le(bytes, static_cast<std::uint32_t>(width), 4);
  put_le(bytes, static_cast<std::uint32_t>(height), 4);
  return bytes;
}

inline std::string as_text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace mirvel::test
