// expat is loaded when the first parser is created, not linked: the build's
// library has every function the stubs forward to, and one that cannot be
// used is named with its reason.
#include "ooxpack/reader/expat_library.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace expat_lib = ooxpack::reader::expat_library;

TEST(ExpatLibrary, TheBuildsLibraryHasEveryFunction) {
  EXPECT_EQ(expat_lib::check(OOXPACK_EXPAT_SONAME), "");
}

TEST(ExpatLibrary, AnUnusableLibraryIsNamedWithItsReason) {
  const struct {
    const char* library;
    std::string reason;
  } rows[] = {
      {"libexpat-absent.so.0",
       "the XML library cannot be loaded: libexpat-absent.so.0: cannot open shared object file: "
       "No such file or directory"},
      // A library that loads but is not expat.
      {"libz.so.1", "the XML library libz.so.1 lacks XML_ParserCreate"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    EXPECT_EQ(expat_lib::check(row.library), row.reason);
  }
}

}  // namespace
