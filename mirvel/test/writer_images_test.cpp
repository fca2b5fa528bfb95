// Images in the DOCX writer: data URIs and files embedded as pictures, every
// other source written as Markdown image text, each outcome counted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "analysis_support.hpp"
#include "ast_build.hpp"
#include "image_bytes.hpp"
#include "mirvel/writer/images.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;
using namespace ast_build;
using test::count_of;
using test::run_text;
using test::WriterFixture;

std::string base64(const test::Bytes& bytes) {
  static constexpr std::string_view ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? bytes[i + k] : 0);
    for (std::size_t k = 0; k < 4; ++k) text += k <= n ? ALPHABET[group >> (18 - 6 * k) & 63] : '=';
  }
  return text;
}

class WriterImages : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mirvel_images_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fixture_.context.base_dir = dir_.string();
    // The sources are listed, as for a listing of the pictures.
    fixture_.context.lists_image_sources = true;
    job_.emplace();
  }
  void TearDown() override {
    job_.reset();
    fs::remove_all(dir_);
  }

  void write(const std::string& name, const test::Bytes& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << test::as_text(bytes);
  }

  el::run::Run convert(const std::string& src, velmora::Inlines alt = words("alt")) {
    return convert_image(alt, {src, "a title"}, fixture_.context);
  }

  fs::path dir_;
  WriterFixture fixture_;
  // The job the test's conversions record in.
  std::optional<telemetry::JobAnalysis> job_;
};

// The picture of a drawing run, or nothing for a text run.
const el::pic::Pic* picture_of(const el::run::Run& run) {
  const auto* drawing = std::get_if<el::drawing::Drawing>(&run.children.at(0));
  if (drawing == nullptr) return nullptr;
  return &std::get<el::pic::Pic>(*drawing->drawing_data);
}

TEST_F(WriterImages, DataUrisEmbedTheirPictureScaledToTheWidthLimit) {
  const auto run = convert("data:image/png;base64," + base64(test::png(1000, 500)));
  const auto* pic = picture_of(run);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->width, 560u);
  EXPECT_EQ(pic->height, 280u);
  EXPECT_EQ(pic->extension, "png");
  EXPECT_EQ(pic->name, "image");
  const auto& drawing = std::get<el::drawing::Drawing>(run.children[0]);
  EXPECT_EQ(drawing.descr, "alt");
  EXPECT_EQ(drawing.title, "a title");
  EXPECT_EQ(count_of("i_images_data"), 1u);
  EXPECT_TRUE(fixture_.context.image_sources.empty());

  const auto jpeg = convert("DATA:image/png;BASE64, " + base64(test::jpeg(561, 1)) + "\n");
  ASSERT_NE(picture_of(jpeg), nullptr);
  EXPECT_EQ(picture_of(jpeg)->extension, "jpeg");
  EXPECT_EQ(picture_of(jpeg)->height, 0u);
}

TEST_F(WriterImages, BrokenDataUrisFallBackToText) {
  for (const std::string& src :
       {"data:image/png," + base64(test::png(1, 1)), std::string("data:image/png;base64"),
        std::string("data:image/png;base64,not*base64"),
        "data:image/png;base64," + base64({'x', 'y', 'z'}),
        "data:image/png;base64," + base64(test::png(0, 0))}) {
    const auto run = convert(src);
    EXPECT_EQ(run_text(run), "![alt](" + src + ")");
  }
  EXPECT_EQ(count_of("e_images"), 5u);
  EXPECT_EQ(count_of("e_images_data"), 5u);
}

TEST_F(WriterImages, FilesAreEmbeddedByTheirContentAndListed) {
  write("pics/photo.JPG", test::jpeg(10, 20));
  write("a.png", test::jpeg(3, 3));
  write("plain", test::gif(2, 2));
  struct Case {
    std::string src;
    std::string extension;
  };
  for (const Case& c :
       {Case{"pics/photo.JPG", "jpg"}, Case{"a.png", "jpeg"}, Case{"plain", "gif"}}) {
    const auto run = convert(c.src);
    const auto* pic = picture_of(run);
    ASSERT_NE(pic, nullptr) << c.src;
    EXPECT_EQ(pic->extension, c.extension);
    EXPECT_EQ(pic->name, c.src);
  }
  const auto absolute = convert((dir_ / "plain").string());
  EXPECT_NE(picture_of(absolute), nullptr);
  EXPECT_EQ(
      fixture_.context.image_sources,
      (std::vector<std::string>{"pics/photo.JPG", "a.png", "plain", (dir_ / "plain").string()}));
  EXPECT_EQ(count_of("e_images"), 0u);
  // Mend: a conversion that lists nothing kept a source for every picture,
  // a document of many pictures growing by one for each.
  fixture_.context.lists_image_sources = false;
  fixture_.context.image_sources.clear();
  EXPECT_NE(picture_of(convert("plain")), nullptr);
  EXPECT_TRUE(fixture_.context.image_sources.empty());
}

TEST_F(WriterImages, UnusableSourcesFallBackWithTheirCounter) {
  write("image.webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'});
  write("secret.png", test::png(1, 1));
  ::chmod((dir_ / "secret.png").c_str(), 0);
  fs::create_directories(dir_ / "folder.png");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0644), 0);
  // Sparse: larger than the cap without taking the space.
  std::ofstream(dir_ / "huge.png", std::ios::binary) << test::as_text(test::png(1, 1));
  fs::resize_file(dir_ / "huge.png", MAX_IMAGE_FILE_BYTES + 1);
  const bool root = ::geteuid() == 0;  // root reads the file despite its mode
  struct Case {
    std::string src;
    std::string counter;
    bool listed;
  };
  const Case cases[] = {
      {"image.webp", "e_images_unreadable", true},
      {"missing.png", "e_images_missing", false},
      {"folder.png", "e_images_unreadable", false},
      {"pipe.png", "e_images_unreadable", false},
      {"huge.png", "e_images_unreadable", true},
      {"HTTPS://example.org/a.png", "e_images_remote", false},
      {"http://example.org/a.png", "e_images_remote", false},
  };
  for (const Case& c : cases) {
    const telemetry::JobAnalysis job;
    fixture_.context.image_sources.clear();
    const auto run = convert(c.src, words("a c"));
    EXPECT_EQ(run_text(run), "![a c](" + c.src + ")");
    EXPECT_EQ(count_of("e_images"), 1u) << c.src;
    EXPECT_EQ(count_of(c.counter), 1u) << c.src;
    EXPECT_EQ(fixture_.context.image_sources.size(), c.listed ? 1u : 0u) << c.src;
  }
  if (!root) {
    const telemetry::JobAnalysis job;
    convert("secret.png");
    EXPECT_EQ(count_of("e_images_denied"), 1u);
  }
}

// The words of emphasis, code and links in the alternative text are kept,
// in the picture's description and in the text of a missing image.
TEST(WriterImageText, AltTextTakesTheWordsOfEveryInline) {
  velmora::Inlines alt = words("a");
  alt.push_back(space());
  alt.push_back(emph(words("b")));
  alt.push_back(str("c"));
  alt.push_back(soft_break());
  alt.push_back(strong({code("d"), hyperlink(words("e"), "u")}));
  EXPECT_EQ(alt_text(alt), "a bc de");
  EXPECT_EQ(run_text(image_fallback("missing.png", alt_text(alt), std::nullopt)),
            "![a bc de](missing.png)");
}

}  // namespace
}  // namespace mirvel::writer
