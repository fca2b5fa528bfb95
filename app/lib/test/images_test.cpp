// Image inlining on open and image extraction on saving as Markdown.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app_fixture.hpp"
#include "image_support.hpp"
#include "tavlore_lib/image_extraction.hpp"
#include "tavlore_lib/image_inlining.hpp"

namespace tavlore_lib::testing {
namespace {

// The document's images inlined by the converter an open runs over each block, here also over
// the metadata, so that every place an image can stand is reached.
velmora::Pandoc convert_images_to_base64(velmora::Pandoc document, const fs::path& base_dir) {
  ImageConverter converter(base_dir);
  for (auto& [key, value] : document.meta) converter.walk_meta(value);
  for (velmora::Block& block : document.blocks) converter.visit_block(block);
  return document;
}

class ImagesTest : public ::testing::Test {
 protected:
  fs::path dir() const { return temp_.path(); }
  void write(const fs::path& name, std::string_view bytes) {
    fs::create_directories((dir() / name).parent_path());
    std::ofstream(dir() / name, std::ios::binary) << bytes;
  }
  // The target an image with this URL has after inlining against the folder.
  std::string inlined(const std::string& url) {
    return image_urls(convert_images_to_base64(document_with_image(url), dir())).front();
  }

  TempDir temp_;
};

TEST(Base64, EncodesWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xFF\x00\xFE", 3), "/wD+"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_encode(bytes), text);
}

TEST_F(ImagesTest, LocalImageFilesBecomeDataUrls) {
  write("pic.PNG", "png!");
  write("photo.jpeg", "jpg!");
  write("a b/c%20d.gif", "gif!");
  write("icon.svg", "<svg/>");
  write("x.webp", "webp");
  write("x.bmp", "bmp!");
  write("x.TIFF", "tiff");
  write("notes.txt", "secret");
  write("picture", "no extension");
  fs::create_directories(dir() / "folder.png");
  ASSERT_EQ(::mkfifo((dir() / "pipe.png").c_str(), 0600), 0);
  // At and over the size limit, as sparse files that take no disk space.
  write("limit.png", "");
  fs::resize_file(dir() / "limit.png", MAX_INLINED_IMAGE_BYTES);
  write("huge.png", "");
  fs::resize_file(dir() / "huge.png", MAX_INLINED_IMAGE_BYTES + 1);

  struct Case {
    std::string url;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"pic.PNG", "data:image/png;base64,cG5nIQ=="},
      {"photo.jpeg", "data:image/jpeg;base64,anBnIQ=="},
      {"a b/c%20d.gif", "data:image/gif;base64,Z2lmIQ=="},  // "%20" looked up as written
      {"icon.svg", "data:image/svg+xml;base64,PHN2Zy8+"},
      {"x.webp", "data:image/webp;base64,d2VicA=="},
      {"x.bmp", "data:application/octet-stream;base64,Ym1wIQ=="},
      {"x.TIFF", "data:application/octet-stream;base64,dGlmZg=="},
      {(dir() / "pic.PNG").string(), "data:image/png;base64,cG5nIQ=="},  // absolute
      {"notes.txt", "notes.txt"},                                        // not an image: never read
      {"picture", "picture"},                                            // no extension
      {"folder.png", "folder.png"},                                      // a folder
      {"pipe.png", "pipe.png"},  // a FIFO: neither read nor waited on
      {"huge.png", "huge.png"},  // over the size limit
      {"missing.png", "missing.png"},
      {"https://example.com/a.png", "https://example.com/a.png"},
      {"http://example.com/a.png", "http://example.com/a.png"},
      {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
      {"HTTP://pic.PNG", "HTTP://pic.PNG"},  // a relative path that is not found
      {"", ""},                              // the folder itself
  };
  for (const Case& c : cases) EXPECT_EQ(inlined(c.url), c.expected) << c.url;
  EXPECT_EQ(inlined("limit.png").size(), 22 + (MAX_INLINED_IMAGE_BYTES + 2) / 3 * 4);
}

TEST_F(ImagesTest, InliningReachesEveryPlaceAndKeepsTitleAndAlt) {
  write("p.png", "png!");
  velmora::Pandoc document = convert_images_to_base64(document_with_images("p.png"), dir());
  const std::vector<std::string> urls = image_urls(document);
  ASSERT_EQ(urls.size(), IMAGES_IN_EVERY_PLACE);
  for (const std::string& url : urls) EXPECT_EQ(url, "data:image/png;base64,cG5nIQ==");
  const auto& image =
      std::get<velmora::Image>(std::get<velmora::Para>(document.blocks.back()).content.front());
  EXPECT_EQ(image.target->title, "title");
  EXPECT_EQ(image.content.size(), 1u);
  // A link's own target is never changed.
  const auto& link =
      std::get<velmora::Link>(std::get<velmora::Para>(document.blocks[2]).content[0]);
  EXPECT_EQ(link.target->url, "https://example.com");
}

TEST_F(ImagesTest, ExtractionWritesFilesNamedByDigest) {
  // MD5 of "png!" and of the empty input.
  const std::string png = "data:image/png;base64,cG5nIQ==";
  struct Case {
    std::string url;
    std::string media_path;
    std::string target;
  };
  const std::vector<Case> cases = {
      {png, "media", "media/f94300e0540066bdb32c7c1d29c073e8.png"},
      {png, "/media/", "media/f94300e0540066bdb32c7c1d29c073e8.png"},
      {png, "assets\\img", "assets/img/f94300e0540066bdb32c7c1d29c073e8.png"},
      {png, "", "f94300e0540066bdb32c7c1d29c073e8.png"},
      {png, "//\\", "f94300e0540066bdb32c7c1d29c073e8.png"},
      {"data:image/jpeg;base64,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.jpg"},
      {"data:image/webp;base64,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.webp"},
      {"data:image/gif;base64,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.gif"},
      {"data:image/svg+xml;base64,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.svg"},
      {"data:IMAGE/JPEG;base64,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.png"},
      {"data:application/octet-stream;base64,cG5nIQ==", "m",
       "m/f94300e0540066bdb32c7c1d29c073e8.png"},
      {"data:image/png,cG5nIQ==", "m", "m/f94300e0540066bdb32c7c1d29c073e8.png"},  // no marker
      {"data:image/png;base64,", "m", "m/d41d8cd98f00b204e9800998ecf8427e.png"},   // empty
      {"data:image/png;base64,cG5n\nIQ==", "m", "data:image/png;base64,cG5n\nIQ=="},
      {"data:image/png;base64,cG5nIQ", "m", "data:image/png;base64,cG5nIQ"},
      {"data:image/png;base64,cG5nI*==", "m", "data:image/png;base64,cG5nI*=="},
      {"data:image/png;base64", "m", "data:image/png;base64"},  // no comma
      {"DATA:image/png;base64,cG5nIQ==", "m", "DATA:image/png;base64,cG5nIQ=="},
      {"media/a.png", "m", "media/a.png"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> urls =
        image_urls(convert_base64_to_images(document_with_images(c.url), dir(), c.media_path));
    ASSERT_EQ(urls.size(), IMAGES_IN_EVERY_PLACE);
    for (const std::string& url : urls) EXPECT_EQ(url, c.target) << c.url;
    if (!c.target.starts_with("data:") && c.target != c.url) {
      EXPECT_TRUE(fs::is_regular_file(dir() / c.target)) << c.target;
    }
  }
  EXPECT_EQ(read_file(dir() / "media/f94300e0540066bdb32c7c1d29c073e8.png"), "png!");
  EXPECT_EQ(fs::file_size(dir() / "m/d41d8cd98f00b204e9800998ecf8427e.png"), 0u);
}

TEST_F(ImagesTest, ExtractionThatCannotWriteKeepsTheDataUrl) {
  write("blocker", "a file where the media folder would go");
  const std::string png = "data:image/png;base64,cG5nIQ==";
  const std::vector<std::string> urls =
      image_urls(convert_base64_to_images(document_with_images(png), dir(), "blocker"));
  for (const std::string& url : urls) EXPECT_EQ(url, png);
}

TEST_F(ImagesTest, InlinedPicturesAreWrittenBackWithTheirExtension) {
  write("photo.jpeg", "jpg!");
  write("x.bmp", "bmp!");
  const std::vector<std::string> jpeg = image_urls(convert_base64_to_images(
      convert_images_to_base64(document_with_images("photo.jpeg"), dir()), dir() / "out", ""));
  EXPECT_TRUE(jpeg.front().ends_with(".jpg"));
  const std::vector<std::string> bmp = image_urls(convert_base64_to_images(
      convert_images_to_base64(document_with_images("x.bmp"), dir()), dir() / "out", ""));
  EXPECT_TRUE(bmp.front().ends_with(".png"));
  EXPECT_EQ(read_file(dir() / "out" / bmp.front()), "bmp!");
}

}  // namespace
}  // namespace tavlore_lib::testing
