// The conversion guard and the user errors: what a caught failure becomes, the forced failure, and
// failure texts of the application's own.

#include "tavlore_lib/errors.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "app_fixture.hpp"
#include "tavlore_lib/usage.hpp"
#include "velmora/error.hpp"

namespace tavlore_lib::testing {
namespace {

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("TAVLORE_FORCE_ERROR"); }
  void TearDown() override { unsetenv("TAVLORE_FORCE_ERROR"); }

  // The guard's outcome of an operation and what it wrote to standard error.
  template <typename Operation>
  std::pair<Expected<int>, std::string> guard(Operation operation) {
    ::testing::internal::CaptureStderr();
    auto outcome = catch_mirvel_panic(operation);
    return {std::move(outcome), ::testing::internal::GetCapturedStderr()};
  }
};

TEST_F(GuardTest, SuccessPassesThroughSilently) {
  auto [outcome, stderr_text] = guard([] { return 7; });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, 7);
  EXPECT_EQ(stderr_text, "");
}

TEST_F(GuardTest, CaughtFailuresBecomeTheSupportHintWithTheirCategory) {
  struct Case {
    std::function<int()> operation;
    std::string message;
    std::string category;
  };
  const std::vector<Case> cases = {
      {[]() -> int { throw velmora::Failure("Failed to parse DOCX: at " + std::to_string(3)); },
       "Failed to parse DOCX: at 3", "invalid-docx-format"},
      {[]() -> int { throw std::runtime_error("fixed text"); }, "fixed text", "unknown"},
      {[]() -> int { throw 42; }, "Unknown panic", "unknown"},
      {[]() -> int { throw std::runtime_error("x (kind: PermissionDenied)"); },
       "x (kind: PermissionDenied)", "permission-denied"},
  };
  for (const Case& c : cases) {
    auto [outcome, stderr_text] = guard(c.operation);
    ASSERT_FALSE(outcome) << c.message;
    const MirvelError& error = outcome.error();
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.user_message, support_hint());
    EXPECT_EQ(mirvel::classifier::name(error.category), c.category);
    EXPECT_EQ(stderr_text, "Mirvel panic: " + c.message + "\n");
    EXPECT_EQ(error.to_json(),
              "{\"category\":\"" + c.category + "\",\"message\":\"" + support_hint() + "\"}");
  }
  EXPECT_TRUE(
      support_hint().starts_with("Something went wrong. Please contact us via website or email "));
  EXPECT_TRUE(support_hint().ends_with("."));
}

TEST_F(GuardTest, ForcedFailureReplacesTheOperation) {
  struct Case {
    const char* value;  // nullptr: unset
    bool forced;
  };
  const Case cases[] = {{"", true}, {"1", true}, {"\xFF\xFE", false}, {nullptr, false}};
  for (const Case& c : cases) {
    if (c.value != nullptr) setenv("TAVLORE_FORCE_ERROR", c.value, 1);
    bool ran = false;
    auto [outcome, stderr_text] = guard([&] {
      ran = true;
      return 1;
    });
    unsetenv("TAVLORE_FORCE_ERROR");
    EXPECT_EQ(ran, !c.forced);
    if (!c.forced) continue;
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, FORCED_FAILURE);
    EXPECT_EQ(outcome.error().category, mirvel::classifier::UNKNOWN);
    EXPECT_EQ(stderr_text, "Mirvel panic: Simulated conversion failure for diagnostics testing\n");
  }
}

// A guard that shows a refused package shows the reader's failure as it is, and catches every
// other failure, a bare failure worded as a package's included; one that is not forcible runs the
// operation under TAVLORE_FORCE_ERROR.
TEST_F(GuardTest, AGuardOverAPackageShowsItsRefusalAsItIs) {
  const Guard package = {.shows_refused_package = true, .forcible = false};
  auto shown = catch_mirvel_panic(
      []() -> int { throw mirvel::package_failure("ZipError(Not a zip archive)"); }, package);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().user_message, "Failed to parse DOCX: ZipError(Not a zip archive)");
  EXPECT_EQ(shown.error().category, mirvel::classifier::INVALID_DOCX_FORMAT);
  const auto [caught, stderr_text] = [&] {
    ::testing::internal::CaptureStderr();
    auto outcome = catch_mirvel_panic(
        []() -> int { throw velmora::Failure("Failed to parse DOCX: not the reader's"); }, package);
    return std::pair(std::move(outcome), ::testing::internal::GetCapturedStderr());
  }();
  ASSERT_FALSE(caught);
  EXPECT_EQ(caught.error().user_message, support_hint());
  EXPECT_EQ(stderr_text, "Mirvel panic: Failed to parse DOCX: not the reader's\n");
  setenv("TAVLORE_FORCE_ERROR", "1", 1);
  EXPECT_TRUE(catch_mirvel_panic([] { return 1; }, package));
  EXPECT_FALSE(catch_mirvel_panic([] { return 1; }));
}

// A failure of the library shown to the user keeps its text and its own category; a text the
// application words itself is of none, whatever it says.
TEST(UserErrors, ShownFailuresKeepTheirTextAndCategory) {
  const MirvelError error = MirvelError::user_error(mirvel::package_failure("ZipError(x)"));
  EXPECT_EQ(error.message, "Failed to parse DOCX: ZipError(x)");
  EXPECT_EQ(error.user_message, error.message);
  EXPECT_EQ(error.category, mirvel::classifier::INVALID_DOCX_FORMAT);
  EXPECT_EQ(
      error.to_json(),
      R"j({"category":"invalid-docx-format","message":"Failed to parse DOCX: ZipError(x)"})j");
  EXPECT_EQ(MirvelError::user_error("Unsupported file type: txt").category,
            mirvel::classifier::UNKNOWN);
  EXPECT_EQ(MirvelError::user_error("Invalid path: a (kind: NotFound).md").category,
            mirvel::classifier::UNKNOWN);
}

TEST(UsageTexts, FoldersOfTheUserAreLeftOut) {
  setenv("HOME", "/home/ann", 1);
  struct Case {
    std::string text;
    std::vector<fs::path> folders;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Failed to read image /home/ann/My Docs/pic.png",
       {"/home/ann/My Docs"},
       "Failed to read image pic.png"},
      {"Failed to read image /srv/share/x/pic.png: gone", {}, "Failed to read image pic.png: gone"},
      {"No such file (path: \"/data/a b/c.bib\")", {"/data/a b"}, "No such file (path: \"c.bib\")"},
      {"see ~/notes/a.md", {}, "see a.md"},
      {"Unknown citation style: apa/x", {}, "Unknown citation style: apa/x"},
      {"at tavlore://localhost/assets/index.js:1:2",
       {},
       "at tavlore://localhost/assets/index.js:1:2"},
      {"at file:///home/ann/x/y.md", {}, "at file:y.md"},
      {"ratio 1/2 done", {}, "ratio 1/2 done"},
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(usage::without_folders(c.text, c.folders), c.expected);
}

}  // namespace
}  // namespace tavlore_lib::testing
