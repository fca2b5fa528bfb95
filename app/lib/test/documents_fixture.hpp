#pragma once

// The document commands' test set-up: files in the test's folder, opening and saving through the
// fake shell, and reading the last usage event.

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "app_fixture.hpp"
#include "image_bytes.hpp"
#include "image_support.hpp"

namespace tavlore_lib::testing {

inline std::string quoted(const std::string& text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// The words of a Pandoc JSON document's texts, in walk order (how texts are split into Str
// inlines differs between the readers).
inline std::vector<std::string> words_of(const std::string& ast_json) {
  struct Words : velmora::visitor::MutVisitor {
    std::vector<std::string> words;
    void visit_inline(velmora::Inline& inline_) override {
      if (auto* str = std::get_if<velmora::Str>(&inline_)) {
        std::istringstream split(str->text);
        for (std::string word; split >> word;) words.push_back(word);
      }
      walk_inline(inline_);
    }
  } collector;
  velmora::Pandoc document = velmora::Pandoc::from_json(ast_json);
  collector.visit_vec_block(document.blocks);
  return collector.words;
}

class DocumentsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    set_environment("TAVLORE_FORCE_ERROR", nullptr);
    const mirvel::test::Bytes png = mirvel::test::png(3, 2);
    picture_.assign(png.begin(), png.end());
  }
  void TearDown() override {
    set_environment("TAVLORE_FORCE_ERROR", nullptr);
    AppTest::TearDown();
  }

  fs::path write(const fs::path& name, std::string_view bytes) {
    const fs::path path = work() / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  Reply open_path(const fs::path& path) {
    return shell_.call(app_, "open_file_path", R"({"path":)" + quoted(path.string()) + "}");
  }
  // An open the page numbers with "stream", which hands the blocks over in runs.
  Reply open_streamed(const fs::path& path, std::uint64_t stream) {
    return shell_.call(
        app_, "open_file_path",
        R"({"path":)" + quoted(path.string()) + R"(,"stream":)" + std::to_string(stream) + "}");
  }
  // The OpenResult's members of a successful open.
  json::Object opened(const Reply& reply) {
    EXPECT_TRUE(reply.ok) << reply.json;
    const json::Value value = json::parse(reply.json);
    const auto* object = value.get_if<json::Object>();
    return object != nullptr ? *object : json::Object();
  }
  Reply save(const char* command, const std::string& ast_json, const fs::path& target,
             const std::string& more = "") {
    shell_.answer_dialog(DialogAnswer::chosen(target));
    return shell_.call(app_, command, R"({"astJson":)" + quoted(ast_json) + more + "}");
  }
  // The properties and measurements of the last event, which must have this name.
  json::Object last(std::string_view name, json::Object* measurements = nullptr) {
    const std::vector<std::string> lines = queued();
    if (lines.empty()) return {};
    EXPECT_EQ(event_name_of(lines.back()), name);
    if (measurements != nullptr) *measurements = measurements_of(lines.back());
    return properties_of(lines.back());
  }
  double number(const json::Object& measurements, std::string_view name) {
    const json::Value* value = measurements.find(name);
    return value != nullptr && value->get_if<double>() ? *value->get_if<double>() : -1;
  }

  std::string picture_;
};

}  // namespace tavlore_lib::testing
