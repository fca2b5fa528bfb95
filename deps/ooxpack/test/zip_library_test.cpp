// libzip is loaded when the first archive is opened, not linked: the build's
// library loads, and one that cannot be used is named with its reason.
#include "ooxpack/reader/zip_library.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

namespace zl = ooxpack::reader::zip_library;

TEST(ZipLibrary, TheBuildsLibraryLoadsWithEveryFunction) {
  const zl::Functions& functions = zl::functions();
  EXPECT_NE(functions.open_from_source, nullptr);
  EXPECT_NE(functions.fclose, nullptr);
}

TEST(ZipLibrary, AnUnusableLibraryIsNamedWithItsReason) {
  const struct {
    const char* library;
    std::string reason;
  } rows[] = {
      {"libzip-absent.so.0",
       "the ZIP library cannot be loaded: libzip-absent.so.0: cannot open shared object file: "
       "No such file or directory"},
      // A library that loads but is not libzip.
      {"libz.so.1", "the ZIP library libz.so.1 lacks zip_error_init"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    const auto loaded = zl::load(row.library);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded), row.reason);
  }
}

}  // namespace
