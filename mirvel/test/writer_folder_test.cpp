// Folder import and the image list of the DOCX writer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "image_bytes.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/pipeline/folder.hpp"
#include "mirvel/pipeline/package.hpp"
#include "velmora/error.hpp"

namespace mirvel::pipeline {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test an empty folder of its own. SetUp deletes the folder before making
// it, so files left by a run that died under the same process id cannot turn up in a search.
class WriterFolder : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    dir_ = fs::temp_directory_path() / ("mirvel_folder_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Makes the parent folders first, so a name such as "z/deep/d.mdx" works directly. Binary mode
  // keeps PNG data and the lone \xFF byte as given.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // The found files relative to the folder.
  std::vector<std::string> found() {
    // The order of the search is kept, so a comparison with a list also checks the sorting.
    std::vector<std::string> names;
    for (const std::string& path : find_markdown_files(dir_.string())) {
      names.push_back(fs::relative(path, dir_).string());
    }
    return names;
  }

  fs::path dir_;
};

// The document part of a package, spooled or not.
std::string document_part(const Package& package) {
  const auto& docx = package.parts().docx;
  return docx.document_spool ? docx.document_spool->read() : docx.document;
}

// The footnotes part of a package, spooled or not.
std::string footnotes_part(const Package& package) {
  const auto& docx = package.parts().docx;
  return docx.footnotes_spool ? docx.footnotes_spool->read() : docx.footnotes;
}

// Counts overlapping hits too, as the search goes on one character after the last one: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, std::string_view piece) {
  std::size_t found = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++found;
  }
  return found;
}

TEST_F(WriterFolder, FindsMarkdownFilesByPathWithoutRegardToLetterCase) {
  for (const char* name :
       {"B.md", "a.md", "notes.txt", "x.MD", ".md", "a/b.md", "A2/c.markdown", "z/deep/d.mdx"}) {
    write(name, "text");
  }
  // Case is ignored for the order but not for the extension, so x.MD is left out, as is the bare
  // ".md". Whole paths are compared: "a.md" precedes "a/b.md" because '.' sorts before '/'.
  EXPECT_EQ(found(),
            (std::vector<std::string>{"a.md", "a/b.md", "A2/c.markdown", "B.md", "z/deep/d.mdx"}));
  // A missing folder and a path that names a file both give an empty list instead of an error.
  EXPECT_TRUE(find_markdown_files((dir_ / "missing").string()).empty());
  EXPECT_TRUE(find_markdown_files((dir_ / "a.md").string()).empty());
}

TEST_F(WriterFolder, SymbolicLinkCyclesAreSearchedOnce) {
  write("sub/a.md", "text");
  // One link leads back to the root and one to its own folder; followed blindly, they would list
  // a.md again as sub/loop/sub/a.md and so on.
  fs::create_directory_symlink(dir_, dir_ / "sub" / "loop");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "sub" / "self");
  EXPECT_EQ(found(), (std::vector<std::string>{"sub/a.md"}));
}

TEST_F(WriterFolder, FilesFollowEachOtherOnNewPages) {
  // Both files use the label n, and b.md is written first: the notes must stay apart per file, and
  // the order must come from the paths, not from creation.
  write("b.md", "Second [^n]\n\n[^n]: note two\n");
  write("a.md", "First [^n]\n\n[^n]: note one\n");
  // \xFF is not valid UTF-8, and is expected in the body as U+FFFD, the bytes EF BF BD.
  write("c.md", "Third \xFF\n");
  write("sub/d.md", "![pic](pic.png)\n");
  write("sub/pic.png", test::as_text(test::png(2, 2)));
  const Package package = write_folder(dir_.string(), {}, {});
  const std::string body = document_part(package);
  // four documents and three page breaks between them
  EXPECT_EQ(count(body, "<w:br w:type=\"page\" />"), 3u);
  EXPECT_EQ(count(footnotes_part(package), "<w:footnote w:id="), 2u);
  EXPECT_LT(body.find("First"), body.find("Second"));
  EXPECT_LT(body.find("Second"), body.find("Third \xEF\xBF\xBD"));
  EXPECT_EQ(package.parts().docx.media.size(), 1u);  // the picture is found beside its own file
}

TEST_F(WriterFolder, AnUnreadableFileFailsWithItsKind) {
  write("a.md", "text");
  ::chmod((dir_ / "a.md").c_str(), 0);
  // A privileged user can read the file in spite of mode 0, so no failure could be expected there.
  if (::access((dir_ / "a.md").c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not apply";
  try {
    write_folder(dir_.string(), {}, {});
    ADD_FAILURE();
  } catch (const velmora::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Failed to read file " + (dir_ / "a.md").string() +
                  ": Permission denied (os error 13) (kind: PermissionDenied)");
  }
}

TEST_F(WriterFolder, AFolderWithoutMarkdownGivesAnEmptyBody) {
  write("notes.txt", "text");
  // Nothing before the section properties.
  EXPECT_NE(document_part(write_folder(dir_.string(), {}, {})).find("<w:body><w:sectPr"),
            std::string::npos);
}

TEST_F(WriterFolder, ImageListNamesExistingFilesPerOccurrence) {
  write("pic.png", test::as_text(test::png(1, 1)));
  const auto images = write_images_list(
      "![a](pic.png) ![b](missing.png)\n\n![c](pic.png) ![d](data:image/png;base64,AAAA) "
      "![e](https://example.org/x.png)\n",
      dir_.string(), {});
  // The picture used twice is listed twice, while the missing file, the data URI and the web
  // address are left out.
  EXPECT_EQ(images, (std::vector<std::string>{"pic.png", "pic.png"}));
}

}  // namespace
}  // namespace mirvel::pipeline
