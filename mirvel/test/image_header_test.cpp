// The image header reader and the strict Base64 decoder.

#include "mirvel/image_header.hpp"

#include <gtest/gtest.h>

#include "image_bytes.hpp"
#include "mirvel/base64.hpp"

namespace mirvel {
namespace {

using image_header::ImageType;
using image_header::Size;
using test::Bytes;

TEST(ImageHeader, TellsTypeAndSizeFromTheHeader) {
  struct Case {
    Bytes bytes;
    std::optional<ImageType> type;
    std::optional<Size> size;
  };
  Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  Bytes cut_png = test::png(1, 1);
  cut_png.resize(20);
  Bytes lying_jpeg = test::jpeg(5, 5);
  lying_jpeg[5] = 200;  // a segment length running past the end
  const Case cases[] = {
      {test::png(1000, 500), ImageType::Png, Size{1000, 500}},
      {test::jpeg(640, 480), ImageType::Jpeg, Size{640, 480}},
      {test::gif(3, 4), ImageType::Gif, Size{3, 4}},
      {test::bmp(7, -9), ImageType::Bmp, Size{7, 9}},
      {test::png(0, 0), ImageType::Png, std::nullopt},
      {test::png(100000, 1), ImageType::Png, Size{100000, 1}},
      {cut_png, ImageType::Png, std::nullopt},
      {lying_jpeg, ImageType::Jpeg, std::nullopt},
      {Bytes{0xFF, 0xD8, 0xFF}, ImageType::Jpeg, std::nullopt},
      {webp, std::nullopt, std::nullopt},
      {Bytes{}, std::nullopt, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto type = image_header::identify(c.bytes);
    EXPECT_EQ(type, c.type) << i;
    if (type) {
      EXPECT_EQ(image_header::read_size(*type, c.bytes), c.size) << i;
    }
  }
}

TEST(Base64, DecodesOnlyStrictStandardText) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TWF", std::nullopt},
      {"TW\nFu", std::nullopt},
      {"TWE", std::nullopt},
      {"TQ=A", std::nullopt},
      {"T===", std::nullopt},
      {"TR==", std::nullopt},
      {"TWF-", std::nullopt},
      {"====", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto decoded = base64::decode(c.text);
    ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
    if (decoded) {
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.text;
    }
  }
}

}  // namespace
}  // namespace mirvel
