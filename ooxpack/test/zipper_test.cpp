#include "ooxpack/zipper.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "golden.hpp"
#include "zip_support.hpp"

namespace {

using ooxpack::documents::xml_docx::XMLDocx;
using ooxpack::zipper::check_limits;
using ooxpack::zipper::EntryInfo;
using ooxpack::zipper::MAX_ENTRIES;
using ooxpack::zipper::MAX_MEDIA_FILES;

std::uint32_t u16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t u32(const std::string& b, std::size_t at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}

// One entry as the central directory records it, checked against its local
// header and data.
struct CentralEntry {
  std::string name;
  std::uint32_t flags, crc, size, attributes, offset;
};

std::vector<CentralEntry> read_central_directory(const std::string& zip) {
  std::vector<CentralEntry> entries;
  const std::size_t end = zip.size() - 22 - 6;
  EXPECT_EQ(u32(zip, end), 0x06054b50u);
  const std::uint32_t count = u16(zip, end + 10);
  EXPECT_EQ(u16(zip, end + 8), count);
  EXPECT_EQ(u16(zip, end + 4), 0u);
  EXPECT_EQ(u16(zip, end + 6), 0u);
  EXPECT_EQ(u16(zip, end + 20), 6u);
  EXPECT_EQ(zip.substr(end + 22), "mirvel");
  std::size_t at = u32(zip, end + 16);
  EXPECT_EQ(at + u32(zip, end + 12), end);
  for (std::uint32_t k = 0; k < count; ++k) {
    EXPECT_EQ(u32(zip, at), 0x02014b50u);
    EXPECT_EQ(u16(zip, at + 4), 0x032Eu);
    EXPECT_EQ(u16(zip, at + 6), 20u);
    EXPECT_EQ(u16(zip, at + 10), 0u);       // stored
    EXPECT_EQ(u16(zip, at + 12), 0x0000u);  // time
    EXPECT_EQ(u16(zip, at + 14), 0x0021u);  // date
    EXPECT_EQ(u32(zip, at + 20), u32(zip, at + 24));
    const std::size_t name_length = u16(zip, at + 28);
    EXPECT_EQ(u16(zip, at + 30), 0u);
    EXPECT_EQ(u16(zip, at + 32), 0u);
    CentralEntry e{zip.substr(at + 46, name_length),
                   u16(zip, at + 8),
                   u32(zip, at + 16),
                   u32(zip, at + 24),
                   u32(zip, at + 38),
                   u32(zip, at + 42)};
    // The local header repeats the fields and is followed by the data.
    const std::size_t local = e.offset;
    EXPECT_EQ(u32(zip, local), 0x04034b50u);
    EXPECT_EQ(u16(zip, local + 4), 20u);
    EXPECT_EQ(u16(zip, local + 6), e.flags);
    EXPECT_EQ(u16(zip, local + 12), 0x0021u);
    EXPECT_EQ(u32(zip, local + 14), e.crc);
    EXPECT_EQ(u32(zip, local + 18), e.size);
    EXPECT_EQ(u32(zip, local + 22), e.size);
    EXPECT_EQ(u16(zip, local + 28), 0u);
    EXPECT_EQ(zip.substr(local + 30, name_length), e.name);
    const std::string data = zip.substr(local + 30 + name_length, e.size);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()), e.crc) << e.name;
    entries.push_back(e);
    at += 46 + name_length;
  }
  return entries;
}

std::vector<std::string> names_of(const std::vector<CentralEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

const std::vector<std::string> BASE_ENTRIES = {"word/",
                                               "word/_rels/",
                                               "_rels/",
                                               "docProps/",
                                               "[Content_Types].xml",
                                               "_rels/.rels",
                                               "docProps/app.xml",
                                               "docProps/core.xml",
                                               "word/_rels/document.xml.rels",
                                               "word/document.xml",
                                               "word/styles.xml",
                                               "word/settings.xml",
                                               "word/fontTable.xml",
                                               "word/comments.xml",
                                               "word/numbering.xml",
                                               "word/footnotes.xml",
                                               "word/endnotes.xml"};

// Regenerate: OOXPACK_REGENERATE_GOLDEN=1 build/ooxpack/ooxpack_tests
// --gtest_filter='Zipper.*'
TEST(Zipper, SmallPackageMatchesItsGoldenBytes) {
  std::string error;
  const std::string zip = zip_to_bytes(small_package(), &error);
  EXPECT_EQ(error, "");
  expect_golden("small_package.docx", zip);
}

TEST(Zipper, WritesTheFixedEntryOrderAndFields) {
  std::string error;
  const std::vector<CentralEntry> entries =
      read_central_directory(zip_to_bytes(small_package(), &error));
  std::vector<std::string> expected = BASE_ENTRIES;
  for (const char* tail :
       {"word/media/", "word/media/image1.png", "word/media/image2.gif", "word/theme/",
        "word/theme/theme1.xml", "word/_rels/footnotes.xml.rels"}) {
    expected.push_back(tail);
  }
  EXPECT_EQ(names_of(entries), expected);
  for (const CentralEntry& e : entries) {
    const bool directory = e.name.back() == '/';
    EXPECT_EQ(e.attributes, directory ? 0x41ED0000u : 0x81ED0000u) << e.name;
    if (directory) {
      EXPECT_EQ(e.size, 0u);
      EXPECT_EQ(e.crc, 0u);
    }
    EXPECT_EQ(e.flags, 0u) << e.name;
  }
  EXPECT_EQ(entries[13].size, 0u);  // the empty comments part is still stored
}

TEST(Zipper, PackageWithoutOptionalPartsHasSeventeenEntries) {
  std::string error;
  const std::string zip = zip_to_bytes(XMLDocx{}, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(names_of(read_central_directory(zip)), BASE_ENTRIES);
}

// A package with every optional entry and as many media files as the room
// left for them is stored; one media file more is too many.
TEST(Zipper, HoldsAsManyMediaFilesAsTheRoomLeftForThem) {
  const auto package_with = [](std::size_t media) {
    XMLDocx package;
    package.theme = "<a:theme/>";
    package.footnote_rels = "<Relationships/>";
    for (std::size_t k = 0; k < media; ++k) package.media.push_back({std::to_string(k), {}});
    return package;
  };
  std::string error;
  EXPECT_EQ(read_central_directory(zip_to_bytes(package_with(MAX_MEDIA_FILES), &error)).size(),
            MAX_ENTRIES);
  EXPECT_EQ(error, "");
  EXPECT_EQ(zip_to_bytes(package_with(MAX_MEDIA_FILES + 1), &error), "");
  EXPECT_EQ(error, "too many entries for a ZIP archive: 65536 (at most 65535)");
}

TEST(Zipper, MarksNonAsciiNamesAsUtf8) {
  XMLDocx package;
  package.media = {{"bild\xC3\xA4.png", {1}}};
  std::string error;
  const auto entries = read_central_directory(zip_to_bytes(std::move(package), &error));
  ASSERT_EQ(entries.size(), 19u);
  EXPECT_EQ(entries[18].name, "word/media/bild\xC3\xA4.png");
  EXPECT_EQ(entries[18].flags, 1u << 11);
}

TEST(Zipper, RefusesWhatAPlainArchiveCannotHold) {
  XMLDocx repeated;
  repeated.media = {{"image1.png", {1}}, {"image1.png", {2}}};
  std::string error;
  EXPECT_EQ(zip_to_bytes(std::move(repeated), &error), "");
  EXPECT_EQ(error, "duplicate entry name in the package: word/media/image1.png");

  XMLDocx crowded;
  for (int k = 0; k < 65535; ++k) crowded.media.push_back({std::to_string(k), {}});
  EXPECT_EQ(zip_to_bytes(std::move(crowded), &error), "");
  EXPECT_EQ(error, "too many entries for a ZIP archive: 65553 (at most 65535)");

  const std::vector<EntryInfo> huge = {{"a", 0xFFFFFFFFull}};
  ASSERT_TRUE(check_limits(huge));
  EXPECT_EQ(check_limits(huge)->message,
            "entry too large for a ZIP archive: a (4294967295 bytes; 4 GiB or more)");
  // One entry named "a" adds 30 + 1 + 46 + 1 bytes of headers; the end record
  // with its comment 28: the archive may reach 0xFFFFFFFF bytes, not more.
  const std::vector<EntryInfo> fits = {{"a", 0xFFFFFFFFull - 106}};
  EXPECT_FALSE(check_limits(fits));
  const std::vector<EntryInfo> one_more = {{"a", 0xFFFFFFFFull - 105}};
  EXPECT_TRUE(check_limits(one_more));
  const std::vector<EntryInfo> large = {{"a", 0x80000000ull}, {"b", 0x80000000ull}};
  ASSERT_TRUE(check_limits(large));
  EXPECT_EQ(check_limits(large)->message,
            "package too large for a ZIP archive: 4294967480 bytes (4 GiB or more)");
}

TEST(Zipper, ReportsWriteFailures) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  testing::internal::CaptureStderr();
  const auto error = ooxpack::zipper::zip(full, small_package());
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "No space left on device (os error 28)");
  EXPECT_EQ(diagnostics,
            "Failed to finish the archive after an error: No space left on device (os error 28)\n");

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[1]);
  const auto read_only = ooxpack::zipper::zip(pipe_ends[0], XMLDocx{});
  ASSERT_TRUE(read_only);
  EXPECT_EQ(read_only->message, "Bad file descriptor (os error 9)");
}

// A document part that waits in a spool is stored as the same bytes as one
// held in memory, small or larger than the spool's chunks.
TEST(Zipper, StoresASpooledDocumentPartAsTheSameBytes) {
  for (const std::size_t size : {std::size_t{5}, std::size_t{3} << 20}) {
    XMLDocx in_memory = small_package();
    in_memory.document = std::string(size, 'd');
    XMLDocx spooled = small_package();
    spooled.document.clear();
    spooled.document_spool.emplace();
    for (std::size_t at = 0; at < size; at += 4096) {
      spooled.document_spool->append(std::string(std::min<std::size_t>(4096, size - at), 'd'));
    }
    std::string error;
    const std::string expected = zip_to_bytes(std::move(in_memory), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(zip_to_bytes(std::move(spooled), &error), expected) << size;
    EXPECT_EQ(error, "");
  }
}

}  // namespace
