#include "tavlore/file_types.hpp"

#include <gtest/gtest.h>

namespace tavlore::file_types {
namespace {

TEST(SaveExtensionTest, TheChosenTypesExtensionIsAddedWhenMissing) {
  const std::vector<tavlore_lib::FileFilter> types = {{"Markdown", {"md", "markdown"}},
                                                      {"Text", {"txt"}}};
  const struct {
    const char* chosen_name;
    std::size_t type;
    const char* saved_as;
  } rows[] = {
      {"/d/notes", 0, "/d/notes.md"},
      {"/d/notes", 1, "/d/notes.txt"},
      {"/d/notes", 7, "/d/notes.md"},  // no type chosen: the first
      {"/d/notes.md", 1, "/d/notes.md"},
      {"/d/notes.MD", 0, "/d/notes.MD"},
      {"/d/notes.markdown", 0, "/d/notes.markdown"},
      {"/d/notes.txt", 0, "/d/notes.txt"},
      {"/d/notes.v2", 0, "/d/notes.v2.md"},
      {"/d/notes.", 0, "/d/notes..md"},
      {"/d/.md", 0, "/d/.md.md"},
  };
  for (const auto& row : rows) {
    std::filesystem::path path = row.chosen_name;
    bool changed = add_missing_extension(path, types, row.type);
    EXPECT_EQ(path, row.saved_as) << row.chosen_name;
    EXPECT_EQ(changed, std::string(row.chosen_name) != row.saved_as) << row.chosen_name;
  }
}

TEST(SaveExtensionTest, WithoutTypesTheNameStays) {
  std::filesystem::path path = "/d/notes";
  EXPECT_FALSE(add_missing_extension(path, {}, 0));
  EXPECT_FALSE(add_missing_extension(path, {{"Any", {}}}, 0));
  EXPECT_EQ(path, "/d/notes");
}

}  // namespace
}  // namespace tavlore::file_types
