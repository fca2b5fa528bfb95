// The diagnostics commands: render failures as usage events, the usage-data switch and the
// acknowledgments text.

#include "tavlore_lib/diagnostics.hpp"

#include <fstream>

#include "app_fixture.hpp"

namespace tavlore_lib::testing {
namespace {

using DiagnosticsTest = AppTest;

std::string repeat(std::string_view unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST_F(DiagnosticsTest, RenderFailureProperties) {
  struct Case {
    std::string args;
    std::string error;
    std::string stack;      // "null" when not given
    std::string extension;  // "null" when not given
    std::optional<double> size;
  };
  const std::vector<Case> cases = {
      {R"({"error":")" + std::string(2000, 'e') + "\"}", std::string(1024, 'e'), "null", "null",
       std::nullopt},
      {R"({"error":")" + repeat("😀", 1024) + R"(","stack":""})", repeat("😀", 1024), "", "null",
       std::nullopt},
      {R"({"error":"x","stack":")" + std::string(1500, 's') + R"(","fileExtension":")" +
           std::string(2000, 'm') + R"(","inputSizeBytes":0})",
       "x", std::string(1024, 's'), std::string(2000, 'm'), 0.0},
      {R"({"error":"x","inputSizeBytes":18446744073709551615})", "x", "null", "null",
       18446744073709551615.0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(shell_.call(app_, "track_render_failed", c.args).json, "null");
    const std::string line = queued().back();
    ASSERT_EQ(event_name_of(line), "preview_render_failed");
    const json::Object properties = properties_of(line);
    EXPECT_EQ(text_of(properties, "error"), c.error);
    EXPECT_EQ(text_of(properties, "error_stack"), c.stack);
    EXPECT_EQ(text_of(properties, "file_extension"), c.extension);
    const json::Object measurements = measurements_of(line);
    const json::Value* size = measurements.find("input_size_bytes");
    if (c.size) {
      ASSERT_NE(size, nullptr);
      EXPECT_EQ(*size->get_if<double>(), *c.size);
    } else {
      EXPECT_EQ(size, nullptr);
      EXPECT_EQ(text_of(properties, "input_size_bytes"), "null");
    }
  }
}

TEST_F(DiagnosticsTest, UsageDataSwitch) {
  EXPECT_EQ(shell_.call(app_, "get_telemetry_enabled").json, "true");
  EXPECT_EQ(shell_.call(app_, "set_telemetry_enabled", R"({"enabled":false})").json, "null");
  EXPECT_EQ(shell_.call(app_, "get_telemetry_enabled").json, "false");
  // Switched off, a render failure still answers null and nothing is queued.
  EXPECT_EQ(shell_.call(app_, "track_render_failed", R"({"error":"x"})").json, "null");
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(shell_.call(app_, "set_telemetry_enabled", R"({"enabled":true})").json, "null");
  EXPECT_EQ(shell_.call(app_, "get_telemetry_enabled").json, "true");
}

TEST_F(DiagnosticsTest, AcknowledgmentsAreReadFromTheResourceFolder) {
  shell_.set_resource_dir(work());
  const Reply missing = shell_.call(app_, "get_acknowledgments");
  EXPECT_FALSE(missing.ok);
  const std::string text = *json::parse(missing.json).get_if<std::string>();
  EXPECT_TRUE(text.starts_with("Failed to read acknowledgments: No such file or directory"));
  EXPECT_TRUE(text.ends_with("(path: \"" + (work() / "Acknowledgments.txt").string() + "\")"));

  std::ofstream(work() / "Acknowledgments.txt");
  EXPECT_EQ(shell_.call(app_, "get_acknowledgments").json, "\"\"");
  std::ofstream(work() / "Acknowledgments.txt") << "Thanks \xFF";
  EXPECT_TRUE(json::parse(shell_.call(app_, "get_acknowledgments").json)
                  .get_if<std::string>()
                  ->starts_with("Failed to read acknowledgments: "));
  std::ofstream(work() / "Acknowledgments.txt") << "Thanks, \"all\"\n";
  EXPECT_EQ(shell_.call(app_, "get_acknowledgments").json, R"("Thanks, \"all\"\n")");

  shell_.set_resource_dir("");
  EXPECT_TRUE(json::parse(shell_.call(app_, "get_acknowledgments").json)
                  .get_if<std::string>()
                  ->starts_with("Failed to get resource dir: "));
}

// The shipped text names every third-party component with its licence.
TEST(Acknowledgments, ShippedTextNamesEveryComponent) {
  const std::string text = read_file(fs::path(TAVLORE_RESOURCE_DIR) / "Acknowledgments.txt");
  ASSERT_FALSE(text.empty());
  for (const char* component :
       {"expat", "libzip", "zlib", "ICU", "PCRE2", "cmark-gfm", "GLib", "GTK", "WebKitGTK",
        "Brotli", "libcurl", "OpenSSL", "React", "KaTeX", "KaTeX fonts",
        "Citation Style Language styles", "Citation Style Language locales"}) {
    EXPECT_NE(text.find(component), std::string::npos) << component;
  }
  for (const char* licence : {"MIT", "BSD", "Apache", "LGPL", "CC BY-SA 3.0", "SIL Open Font",
                              "Unicode", "zlib License", "curl License"}) {
    EXPECT_NE(text.find(licence), std::string::npos) << licence;
  }
}

}  // namespace
}  // namespace tavlore_lib::testing
