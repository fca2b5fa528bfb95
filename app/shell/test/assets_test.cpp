#include "tavlore/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace tavlore::assets {
const AssetSet& fixture_assets();
const AssetSet& many_assets();
}  // namespace tavlore::assets

namespace tavlore::assets {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> files_below(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files["/" + fs::relative(entry.path(), dir).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void expect_round_trip(const AssetSet& set, const fs::path& dir) {
  std::map<std::string, std::string> files = files_below(dir);
  auto entries = set.enumerate();
  ASSERT_EQ(entries.size(), files.size());
  auto file = files.begin();
  for (const auto& [key, stored] : entries) {
    EXPECT_EQ(key, file->first);
    EXPECT_FALSE(stored.empty()) << key;
    std::optional<std::string> bytes = set.look_up(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, file->second) << key;
    ++file;
  }
}

TEST(AssetTableTest, EveryFileOfThePageFolderRoundTrips) {
  expect_round_trip(page_assets(), TAVLORE_PAGE_DIR);
}

TEST(AssetTableTest, EveryFileOfTheFixtureRoundTrips) {
  expect_round_trip(fixture_assets(), TAVLORE_FIXTURE_PAGE_DIR);
}

TEST(AssetTableTest, EveryKeyOfALargeTableIsFound) {
  ASSERT_EQ(many_assets().enumerate().size(), 301u);
  for (int i = 1; i <= 300; ++i) {
    EXPECT_EQ(many_assets().look_up("/f" + std::to_string(i) + ".txt"), "file " + std::to_string(i))
        << i;
  }
  EXPECT_FALSE(many_assets().look_up("/f301.txt"));
}

TEST(AssetTableTest, AFileStoredLargerThanItselfStillInflatesExactly) {
  for (const auto& [key, stored] : fixture_assets().enumerate()) {
    if (key != "/assets/font-Ab3_x-9Z.woff2") continue;
    std::optional<std::string> bytes = fixture_assets().look_up(key);
    ASSERT_TRUE(bytes);
    EXPECT_GT(stored.size(), bytes->size());
    return;
  }
  FAIL() << "the incompressible font is missing from the fixture";
}

TEST(AssetTableTest, LookupIsAnExactCaseSensitiveMatch) {
  const AssetSet& set = fixture_assets();
  EXPECT_TRUE(set.look_up("/index.html"));
  for (const char* key :
       {"/INDEX.HTML", "index.html", "/index.html ", "/index", "", "/", "/assets"}) {
    EXPECT_FALSE(set.look_up(key)) << key;
  }
}

TEST(AssetTableTest, EachScriptHasItsSourceHash) {
  ASSERT_EQ(fixture_assets().script_hashes().size(), 1u);
  std::string script = *fixture_assets().look_up("/assets/app-Q1w2E3r4.js");
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
  unsigned char base64[64];
  int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  std::string_view hash = fixture_assets().script_hashes()[0];
  EXPECT_EQ(hash, "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'");
  EXPECT_EQ(hash.size(), 53u);
}

struct Resolution {
  const char* request;
  const char* key;
  const char* mime_type;
};

TEST(AssetResolutionTest, RequestsResolveWithTheirFallbacks) {
  const Resolution rows[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/assets/missing-00000000.js", "/index.html", "text/html"},
      {"/INDEX.HTML", "/index.html", "text/html"},
      {"/icon.png", "/icon.png", "image/png"},
      {"/icon%2Epng", "/icon.png", "image/png"},
      {"/icon%2epng", "/icon.png", "image/png"},
      {"/icon.png?v=2#top", "/icon.png", "image/png"},
      {"/icon.png#frag?x", "/icon.png", "image/png"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/assets/app-Q1w2E3r4.js", "/assets/app-Q1w2E3r4.js", "text/javascript"},
      {"/assets/style-Zx9_Yw8-.css", "/assets/style-Zx9_Yw8-.css", "text/css"},
      {"/assets/font-Ab3_x-9Z.woff2", "/assets/font-Ab3_x-9Z.woff2", "font/woff2"},
      {"/%C3%A9t%C3%A9.txt", "/\xC3\xA9t\xC3\xA9.txt", "application/octet-stream"},
      {"/%FF.txt", "/\xEF\xBF\xBD.txt", "application/octet-stream"},
      {"/%", "/index.html", "text/html"},
      {"/%zz", "/index.html", "text/html"},
      {"//index.html", "/index.html", "text/html"},
      {"/../index.html", "/index.html", "text/html"},
  };
  for (const Resolution& row : rows) {
    std::optional<Served> served = resolve(fixture_assets(), row.request);
    ASSERT_TRUE(served) << row.request;
    EXPECT_EQ(served->key, row.key) << row.request;
    EXPECT_EQ(served->mime_type, row.mime_type) << row.request;
    EXPECT_EQ(served->bytes, *fixture_assets().look_up(row.key)) << row.request;
  }
}

TEST(AssetResolutionTest, ThePageOfTheProgramAnswersItsRoot) {
  std::optional<Served> served = resolve(page_assets(), "/");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_NE(served->bytes.find("<title>Tavlore</title>"), std::string::npos);
}

std::string brotli(std::string_view raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

TEST(AssetResolutionTest, ACorruptEntryCountsAsAbsent) {
  std::string html = brotli("<!doctype html>");
  std::string blob = html + "\x0b\x02\x80garbage";
  const std::array<StoredAsset, 2> entries = {{
      {"/broken.js", static_cast<std::uint32_t>(html.size()), 10, 40},
      {"/index.html", 0, static_cast<std::uint32_t>(html.size()), 15},
  }};
  std::uint64_t seed = 0;
  while ((slot_hash(entries[0].key, seed) & 3) == (slot_hash(entries[1].key, seed) & 3)) ++seed;
  std::array<std::int32_t, 4> slots = {EMPTY_SLOT, EMPTY_SLOT, EMPTY_SLOT, EMPTY_SLOT};
  slots[slot_hash(entries[0].key, seed) & 3] = 0;
  slots[slot_hash(entries[1].key, seed) & 3] = 1;
  AssetSet set(entries, slots, seed, reinterpret_cast<const unsigned char*>(blob.data()), {});

  EXPECT_FALSE(set.look_up("/broken.js"));
  std::optional<Served> served = resolve(set, "/broken.js");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->bytes, "<!doctype html>");
}

TEST(AssetMimeTypeTest, ExtensionFirstThenSignature) {
  const struct {
    const char* key;
    std::string bytes;
    const char* mime_type;
  } rows[] = {
      {"/a.HTML", "", "text/html"},
      {"/a.mjs", "", "text/javascript"},
      {"/a.woff", "", "font/woff"},
      {"/a.ttf", "", "font/ttf"},
      {"/x.d/file", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"/font", "wOF2....", "font/woff2"},
      {"/font", "wOFF....", "font/woff"},
      {"/font", std::string("\0\1\0\0....", 8), "font/ttf"},
      {"/image", "<svg xmlns=\"\"/>", "image/svg+xml"},
      {"/page", "<!doctype html><p>", "text/html"},
      {"/blob", "plain", "application/octet-stream"},
      {"/blob.unknown", "", "application/octet-stream"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(mime_type_of(row.key, row.bytes), row.mime_type) << row.key;
}

}  // namespace
}  // namespace tavlore::assets
