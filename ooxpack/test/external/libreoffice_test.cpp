// Converts packages we write to PDF with LibreOffice and reads the text back
// with pdftotext: the packages must open and show their content. Runs outside
// programs, hence the CTest label "external".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ooxpack/documents.hpp"
#include "ooxpack/zipper.hpp"
#include "run_command.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ooxpack::documents;
using namespace ooxpack::documents::elements;

// A 1 x 1 red PNG.
const std::vector<std::uint8_t> RED_PIXEL = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
    0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

paragraph::Paragraph text(std::string_view words) {
  return paragraph::Paragraph().add_run(run::Run().add_text(words));
}

paragraph::Paragraph picture(std::string_view name) {
  return paragraph::Paragraph().add_run(
      run::Run().add_drawing(drawing::Drawing().pic(pic::Pic(RED_PIXEL, "png", 40, 40, name))));
}

Docx rich_docx() {
  Docx docx;
  style::Style heading = style::Style("Heading1", style::StyleType::Paragraph).name("heading 1");
  heading.run_property.sz = 36;
  heading.run_property.bold = true;
  docx.styles() = styles::Styles().add_style(heading);

  run::Run bold = run::Run().add_text("bold words & <symbols>");
  bold.run_property.bold = true;
  hyperlink::Hyperlink link({run::Run().add_text("link text")});
  link.target = "https://example.com/?a=1&b=2";
  paragraph::Paragraph listed = text("listed item");
  listed.property.numbering_property = numbering_property::NumberingProperty{2, 0};
  paragraph::Paragraph numbered = text("numbered item");
  numbered.property.numbering_property = numbering_property::NumberingProperty{1, 0};
  paragraph::Paragraph commented;
  commented.children.emplace_back(comment_range_start::CommentRangeStart(
      1, comment::Comment{text("the comment text"), "Reviewer", "2024-01-01T00:00:00Z", 1}));
  commented = std::move(commented).add_run(run::Run().add_text("commented words"));
  commented.children.emplace_back(comment_range_end::CommentRangeEnd{1});
  structured_data_tag::StructuredDataTag box =
      structured_data_tag::StructuredDataTag().add_run(run::Run().add_text("\xE2\x98\x90"));
  box.check_box = structured_data_tag::CheckBox{false};
  paragraph::Paragraph task = text(" task item");
  task.children.insert(task.children.begin(), box);

  auto cell = [](std::string_view words) {
    return table_cell::TableCell().add_paragraph(text(words));
  };
  table_cell::TableCell pictured = cell("Cell B2");
  pictured = std::move(pictured).add_paragraph(picture("cell pixel.png"));
  table::Table grid({table_row::TableRow({cell("Cell A1"), cell("Cell B1")}),
                     table_row::TableRow({cell("Cell A2"), pictured}),
                     table_row::TableRow({table_cell::TableCell(), cell("Cell B3")})});
  grid.grid = {3000, 3000};

  docx.document() =
      document::Document()
          .add_paragraph(text("Mirvel Heading").style("Heading1"))
          .add_paragraph(paragraph::Paragraph()
                             .add_run(run::Run().add_text("Plain then "))
                             .add_run(bold)
                             .add_run(run::Run().add_text(" with a note").add_footnote_reference(1))
                             .add_hyperlink(link))
          .add_paragraph(listed)
          .add_paragraph(numbered)
          .add_paragraph(task)
          .add_paragraph(commented)
          .add_table(grid)
          .add_paragraph(picture("red & pixel.png"));
  docx.footnotes().footnotes.push_back(
      footnote::Footnote{1, {text("the footnote text"), picture("note pixel.png")}});
  return docx;
}

// The line of `text` that holds `words`, without its leading spaces.
std::string line_with(const std::string& text, std::string_view words) {
  const std::size_t at = text.find(words);
  if (at == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', at) + 1;  // npos + 1 is 0
  const std::string line = text.substr(start, text.find('\n', at) - start);
  return line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

class LibreOffice : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ooxpack_lo_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  // OOXPACK_KEEP_LO_FILES keeps the packages and PDFs for inspection.
  void TearDown() override {
    if (std::getenv("OOXPACK_KEEP_LO_FILES") == nullptr) fs::remove_all(dir_);
  }

  // Writes the package, converts it and returns the PDF's text.
  std::string pdf_text(Docx docx, const std::string& stem) {
    const fs::path docx_path = dir_ / (stem + ".docx");
    const int fd = open(docx_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    const auto error = ooxpack::zipper::zip(fd, docx.build());
    EXPECT_FALSE(error) << error->message;
    const auto [status, output] =
        run_command("soffice -env:UserInstallation=file://" + (dir_ / "profile").string() +
                    " --headless --convert-to pdf --outdir '" + dir_.string() + "' '" +
                    docx_path.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << output;
    const fs::path pdf = dir_ / (stem + ".pdf");
    EXPECT_TRUE(fs::exists(pdf)) << output;
    const auto [text_status, text] = run_command("pdftotext -layout '" + pdf.string() + "' - 2>&1");
    EXPECT_EQ(text_status, 0) << text;
    return text;
  }

  fs::path dir_;
};

TEST_F(LibreOffice, ConvertsTheDefaultPackage) {
  const std::string text = pdf_text(Docx(), "default");
  EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos) << text;
}

TEST_F(LibreOffice, ConvertsARichPackageWithItsContent) {
  const std::string text = pdf_text(rich_docx(), "rich");
  for (const char* expected :
       {"Mirvel Heading", "Plain then bold words & <symbols> with a note", "link text",
        "listed item", "numbered item", "task item", "commented words", "Cell A1", "Cell B1",
        "Cell A2", "Cell B2", "Cell B3", "the footnote text"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // The numbered item shows its number, the bulleted one its bullet.
  EXPECT_EQ(line_with(text, "numbered item").rfind("1. ", 0), 0u) << text;
  EXPECT_EQ(line_with(text, "listed item").rfind("\xE2\x80\xA2 ", 0), 0u) << text;
  // Every picture reaches the page: those of the body, of the table cell and
  // of the footnote, each a 1 x 1 image.
  const auto [status, images] =
      run_command("pdfimages -list '" + (dir_ / "rich.pdf").string() + "' 2>&1");
  EXPECT_EQ(status, 0) << images;
  std::size_t pictures = 0;
  for (std::size_t at = images.find("image       1     1  rgb"); at != std::string::npos;
       at = images.find("image       1     1  rgb", at + 1)) {
    ++pictures;
  }
  EXPECT_EQ(pictures, 3u) << images;
}

}  // namespace
