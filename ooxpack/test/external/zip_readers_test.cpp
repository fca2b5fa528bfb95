// Checks that standard ZIP readers accept our archives. Runs outside programs
// (unzip, python3), hence the CTest label "external".
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "../zip_support.hpp"
#include "ooxpack/documents.hpp"
#include "run_command.hpp"

namespace {

class ZipReaders : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    zip_to_bytes(small_package(), &error, &path_);
    ASSERT_EQ(error, "");
  }
  void TearDown() override { unlink(path_.c_str()); }
  std::string path_;
};

TEST_F(ZipReaders, UnzipTestsTheArchiveWithoutErrors) {
  const auto [status, output] = run_command("unzip -t '" + path_ + "' 2>&1");
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
}

TEST_F(ZipReaders, PythonZipfileReadsEveryEntryBack) {
  // Prints, per entry: name, date, mode, method and the entry's bytes in hex.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "print(z.comment.decode())\n"
      "for i in z.infolist():\n"
      "    print(i.filename, i.date_time, oct(i.external_attr >> 16), i.compress_type,\n"
      "          z.read(i).hex())\n";
  const auto [status, output] = run_command("python3 -c '" + script + "' '" + path_ + "' 2>&1");
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output.substr(0, output.find('\n')), "mirvel");
  EXPECT_NE(output.find("word/ (1980, 1, 1, 0, 0, 0) 0o40755 0 \n"), std::string::npos) << output;
  EXPECT_NE(output.find("word/media/image2.gif (1980, 1, 1, 0, 0, 0) 0o100755 0 474946\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("word/document.xml (1980, 1, 1, 0, 0, 0) 0o100755 0 "
                        "3c773a646f63756d656e743ec3a93c2f773a646f63756d656e743e\n"),
            std::string::npos)
      << output;
}

// A fresh model, built and zipped, holds exactly the parts of an empty
// document, in the writer's order.
TEST(ZipReadersDefault, PythonZipfileListsTheEntriesOfAnEmptyDocument) {
  std::string error;
  std::string path;
  zip_to_bytes(ooxpack::documents::Docx().build(), &error, &path);
  ASSERT_EQ(error, "");
  const auto [status, output] = run_command(
      "python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "print(\" \".join(z.namelist()))' '" +
      path + "' 2>&1");
  unlink(path.c_str());
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output,
            "word/ word/_rels/ _rels/ docProps/ [Content_Types].xml _rels/.rels docProps/app.xml "
            "docProps/core.xml word/_rels/document.xml.rels word/document.xml word/styles.xml "
            "word/settings.xml word/fontTable.xml word/comments.xml word/numbering.xml "
            "word/footnotes.xml word/endnotes.xml\n");
}

}  // namespace
