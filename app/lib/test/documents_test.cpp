// Whole document flows through the fake shell on real files in a temporary folder: a Markdown
// file with a picture saved as DOCX and as Markdown and opened again.

#include "documents_fixture.hpp"
#include "tavlore_lib/image_extraction.hpp"
#include "tavlore_lib/image_inlining.hpp"
#include "tavlore_lib/opening.hpp"

namespace tavlore_lib::testing {
namespace {

// Open a Markdown file with a local image, save it as DOCX and as Markdown, open the DOCX, and
// compare.
TEST_F(DocumentsTest, MarkdownToDocxAndBackKeepsTextAndPicture) {
  write("doc/pic.png", picture_);
  const std::string markdown =
      "# Trip report\n\nWe saw *many* things.\n\n![A picture](pic.png \"Caption\")\n\n"
      "- [ ] pack\n- [x] travel\n\n| Day | Place |\n|-----|-------|\n| 1 | Oslo |\n";
  const fs::path source = write("doc/notes.md", markdown);

  const json::Object result = opened(open_path(source));
  EXPECT_EQ(text_of(result, "file_name"), "notes.md");
  EXPECT_EQ(text_of(result, "file_path"), source.string());
  const std::string ast_json = text_of(result, "ast_json");
  const std::string data_url = "data:image/png;base64," + base64_encode(picture_);
  EXPECT_EQ(image_urls(velmora::Pandoc::from_json(ast_json)), std::vector<std::string>{data_url});
  json::Object measurements;
  json::Object properties = last("markdown_opened", &measurements);
  EXPECT_EQ(text_of(properties, "file_extension"), "md");
  EXPECT_EQ(text_of(properties, "source"), "external");
  EXPECT_EQ(text_of(properties, "encoding"), "utf-8");
  EXPECT_EQ(number(measurements, "input_size_bytes"), static_cast<double>(markdown.size()));
  EXPECT_EQ(number(measurements, "b_task_list"), 2);
  EXPECT_EQ(number(measurements, "replacement_char_count"), 0);

  const fs::path docx = work() / "out" / "notes.docx";
  fs::create_directories(docx.parent_path());
  const Reply saved_docx = save("save_docx", ast_json, docx,
                                R"(,"sourceDir":)" + quoted(source.parent_path().string()) +
                                    R"(,"suggestedName":"notes.md")");
  EXPECT_EQ(saved_docx.json, quoted(docx.string()));
  EXPECT_EQ(read_file(docx).substr(0, 2), "PK");
  properties = last("docx_saved", &measurements);
  EXPECT_EQ(text_of(properties, "file_extension"), "docx");
  EXPECT_EQ(number(measurements, "input_size_bytes"), static_cast<double>(ast_json.size()));
  EXPECT_EQ(shell_.dialogs().back().suggested_name, "notes.docx");
  EXPECT_EQ(shell_.dialogs().back().filters,
            (std::vector<FileFilter>{{"Word Document", {"docx"}}}));

  const fs::path copy = work() / "out" / "copy.md";
  const Reply saved_md = save("save_markdown", ast_json, copy, R"(,"suggestedName":"notes.md")");
  EXPECT_EQ(saved_md.json, quoted(copy.string()));
  const std::string picture_name = "media/" + [&] {
    const std::vector<std::string> urls = image_urls(
        convert_base64_to_images(velmora::Pandoc::from_json(ast_json), work() / "scratch", ""));
    return urls.front();
  }();
  EXPECT_EQ(read_file(work() / "out" / picture_name), picture_);
  EXPECT_NE(read_file(copy).find("](" + picture_name), std::string::npos) << read_file(copy);
  EXPECT_NE(read_file(copy).find("# Trip report"), std::string::npos);
  last("markdown_saved");
  EXPECT_EQ(shell_.dialogs().back().suggested_name, "notes.md");
  EXPECT_EQ(shell_.dialogs().back().filters, (std::vector<FileFilter>{{"Markdown", {"md"}}}));

  // The DOCX opened again, by the dialog: the same words and the same picture.
  shell_.answer_dialog(DialogAnswer::chosen(docx));
  const json::Object reopened = opened(shell_.call(app_, "open_file"));
  EXPECT_EQ(shell_.dialogs().back().filters, open_dialog_filters());
  EXPECT_EQ(text_of(reopened, "file_name"), "notes.docx");
  const std::string docx_json = text_of(reopened, "ast_json");
  EXPECT_EQ(words_of(docx_json), words_of(ast_json));
  EXPECT_EQ(image_urls(velmora::Pandoc::from_json(docx_json)), std::vector<std::string>{data_url});
  properties = last("docx_opened");
  EXPECT_EQ(text_of(properties, "source"), "dialog");
  EXPECT_EQ(text_of(properties, "file_extension"), "docx");

  // The Markdown written opens to the same words.
  EXPECT_EQ(words_of(text_of(opened(open_path(copy)), "ast_json")), words_of(ast_json));
}

}  // namespace
}  // namespace tavlore_lib::testing
