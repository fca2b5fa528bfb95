// An open the page numbers with "stream": the document's blocks reach the page in runs of
// "document-blocks" events while it converts, and the answer carries everything else.

#include <string>
#include <utility>
#include <vector>

#include "documents_fixture.hpp"
#include "mirvel/parser/gfm.hpp"

namespace tavlore_lib::testing {
namespace {

class StreamingTest : public DocumentsTest {
 protected:
  // The payloads of the "document-blocks" events so far.
  std::vector<json::Object> runs() {
    std::vector<json::Object> payloads;
    for (const EmittedEvent& event : shell_.events()) {
      if (event.name != "document-blocks") continue;
      const json::Value value = json::parse(event.payload);
      payloads.push_back(*value.get_if<json::Object>());
    }
    return payloads;
  }

  // A Markdown document of `count` paragraphs, the first showing a local picture.
  fs::path long_document(int count) {
    write("doc/pic.png", picture_);
    std::string markdown = "![A picture](pic.png)\n\n";
    for (int i = 1; i < count; ++i) markdown += "Paragraph " + std::to_string(i) + ".\n\n";
    return write("doc/long.md", markdown);
  }
};

std::uint64_t number_of(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr && value->get_if<std::uint64_t>() ? *value->get_if<std::uint64_t>() : 0;
}

// An event's measurements but the time since installation, which is read from the clock in
// whole seconds and so moves on between two opens whenever a second ends between them (often
// under AddressSanitizer, where an open takes a good part of a second).
json::Object without_clock(const json::Object& measurements) {
  json::Object kept;
  for (const json::Member& member : measurements) {
    if (member.name != "tenure_secs") kept.set(member.name, member.value);
  }
  EXPECT_NE(measurements.find("tenure_secs"), nullptr);
  return kept;
}

// The runs, in order, make the blocks of the document a whole open answers with; the first is
// short so that the page shows the top at once; the held document is that same text.
TEST_F(StreamingTest, RunsMakeTheWholeDocumentAndTheAnswerCarriesTheRest) {
  const fs::path path = long_document(1234);
  const std::string whole = text_of(opened(open_path(path)), "ast_json");
  json::Object whole_measurements;
  last("markdown_opened", &whole_measurements);
  ASSERT_TRUE(runs().empty());

  const Reply reply = open_streamed(path, 7);
  const json::Object answer = opened(reply);
  EXPECT_EQ(answer.find("ast_json"), nullptr);
  EXPECT_EQ(number_of(answer, "stream"), 7u);
  EXPECT_EQ(text_of(answer, "file_name"), "long.md");
  EXPECT_EQ(text_of(answer, "file_path"), path.string());
  json::Object measurements;
  last("markdown_opened", &measurements);
  EXPECT_EQ(without_clock(measurements), without_clock(whole_measurements));

  const std::vector<json::Object> sent = runs();
  ASSERT_EQ(number_of(answer, "runs"), sent.size());
  std::string blocks;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(number_of(sent[i], "stream"), 7u);
    EXPECT_EQ(number_of(sent[i], "run"), i);
    const std::string run = text_of(sent[i], "blocks");
    const json::Value parsed = json::parse(run);
    ASSERT_NE(parsed.get_if<json::Array>(), nullptr) << run.substr(0, 80);
    sizes.push_back(parsed.get_if<json::Array>()->size());
    blocks += (i == 0 ? "" : ",") + run.substr(1, run.size() - 2);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 500, 500, 134}));
  EXPECT_EQ(R"({"meta":{},"blocks":[)" + blocks + R"(],"pandoc-api-version":[1,20]})", whole);
  EXPECT_NE(blocks.find("data:image/png;base64,"), std::string::npos);
  const auto held = app_.held_document(number_of(answer, "document"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, whole);
}

// The first run of a long document reaches the page before the rest of its text is parsed: the
// text whose block structure was read by then is a small part of what the parse reads in all.
TEST_F(StreamingTest, FirstRunComesBeforeTheRestIsParsed) {
  std::string markdown;
  for (int i = 0; markdown.size() < (1 << 20); ++i) {
    markdown += "## Section " + std::to_string(i) +
                "\n\nSome *text*, a [link](u) and `code`.\n\n- one\n- two\n\nClosing words.\n\n";
  }
  const fs::path path = write("doc/sections.md", markdown);
  namespace gfm = mirvel::parser::gfm;
  std::size_t read_at_first_run = 0;
  bool first_run_seen = false;
  shell_.watch_emits([&](std::string_view event) {
    if (event != "document-blocks" || std::exchange(first_run_seen, true)) return;
    read_at_first_run = gfm::parsed_bytes();
  });
  gfm::reset_parsed_bytes();
  const Reply reply = open_streamed(path, 5);
  shell_.watch_emits(nullptr);
  const std::size_t read_at_end = gfm::parsed_bytes();
  ASSERT_TRUE(reply.ok) << reply.json;
  ASSERT_TRUE(first_run_seen);
  EXPECT_GE(read_at_end, markdown.size());  // the measure sees the parse
  EXPECT_LT(read_at_first_run * 4, read_at_end)
      << "read at the first run " << read_at_first_run << ", at the end " << read_at_end;
  std::string blocks;
  for (const json::Object& run : runs()) {
    const std::string text = text_of(run, "blocks");
    blocks += (blocks.empty() ? "" : ",") + text.substr(1, text.size() - 2);
  }
  EXPECT_EQ(R"({"meta":{},"blocks":[)" + blocks + R"(],"pandoc-api-version":[1,20]})",
            text_of(opened(open_path(path)), "ast_json"));
}

// A failure answers with the same text as it does for a whole open.
TEST_F(StreamingTest, FailuresAnswerAsWholeOpensDo) {
  write("doc/bad.docx", "PK not a package");
  write("doc/notes.txt", "text");
  for (const char* name : {"doc/missing.md", "doc/bad.docx", "doc/notes.txt"}) {
    const Reply whole = open_path(work() / name);
    const Reply streamed = open_streamed(work() / name, 3);
    EXPECT_FALSE(streamed.ok) << name;
    EXPECT_EQ(streamed.json, whole.json) << name;
  }
  set_environment("TAVLORE_FORCE_ERROR", "1");
  const fs::path path = long_document(10);
  const Reply forced_whole = open_path(path);
  const Reply forced = open_streamed(path, 4);
  EXPECT_FALSE(forced.ok);
  EXPECT_EQ(forced.json, forced_whole.json);
  EXPECT_TRUE(runs().empty());
}

}  // namespace
}  // namespace tavlore_lib::testing
