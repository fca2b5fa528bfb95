#include "tavlore/bridge.hpp"

#include <gtest/gtest.h>

#include "tavlore/context.hpp"
#include "velmora/json.hpp"

namespace tavlore::bridge {
namespace {

TEST(BridgeTest, EachAnswerIsOneJsonTextKeepingTheValueAsGiven) {
  const struct {
    bool ok;
    const char* value;
    const char* text;
  } rows[] = {
      {true, "null", R"({"ok":true,"value":null})"},
      {true, R"({"b":1,"a":2})", R"({"ok":true,"value":{"b":1,"a":2}})"},
      {false, R"({"category":"unknown","message":"m"})",
       R"({"ok":false,"error":{"category":"unknown","message":"m"}})"},
      {false, R"("Command x not found")", R"({"ok":false,"error":"Command x not found"})"},
  };
  for (const auto& row : rows) {
    std::string text = answer(row.ok, row.value);
    EXPECT_EQ(text, row.text);
    EXPECT_NO_THROW(velmora::json::parse(text)) << text;
  }
}

TEST(BridgeTest, TextsBecomeJsonStrings) {
  EXPECT_EQ(json_string("a\"b\\c\n"), R"("a\"b\\c\n")");
  EXPECT_EQ(json_string(""), R"("")");
  EXPECT_EQ(velmora::json::parse(json_string("</script>\x01")),
            velmora::json::Value("</script>\x01"));
}

TEST(BridgeTest, TheScriptCarriesTheSessionToken) {
  std::string text = script("0123-token");
  EXPECT_NE(text.find("const token = '0123-token';"), std::string::npos);
  EXPECT_EQ(text.find("@TOKEN@"), std::string::npos);
  EXPECT_NE(text.find("__TAVLORE__"), std::string::npos);
}

TEST(ContextTest, TheContextThreadBuildsTheContext) {
  Context context = create_context_on_thread(assets::page_assets());
  EXPECT_EQ(context.page, &assets::page_assets());
  EXPECT_EQ(context.window_icon.size(), std::size_t{WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4});
  EXPECT_EQ(CONTEXT_THREAD_STACK, 8u * 1024 * 1024);
}

}  // namespace
}  // namespace tavlore::bridge
