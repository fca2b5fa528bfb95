// The DOCX writer on hostile documents: very many list items and notes, deep
// quotes and absurd picture sizes all give a complete package.

#include <gtest/gtest.h>

#include <string>

#include "image_bytes.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/writer.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

ooxpack::documents::xml_docx::XMLDocx package_of(const std::string& markdown) {
  auto docx = test::written_model(pipeline::parse_markdown(markdown, {}), {});
  return docx.build();
}

std::size_t count(const std::string& text, std::string_view piece) {
  std::size_t found = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++found;
  }
  return found;
}

TEST(WriterHostile, ManyItemsNotesAndDeepQuotesGiveWholePackages) {
  const auto items = package_of(repeated("- item\n", 100000));
  EXPECT_EQ(count(items.document, "<w:numId w:val=\"100\" />"), 100000u);
  EXPECT_TRUE(items.document.ends_with("</w:document>"));

  std::string notes;
  for (int i = 0; i < 10000; ++i) notes += "a[^" + std::to_string(i) + "] ";
  notes += "\n\n";
  for (int i = 0; i < 10000; ++i) notes += "[^" + std::to_string(i) + "]: note\n";
  const auto noted = package_of(notes);
  EXPECT_EQ(count(noted.footnotes, "<w:footnote w:id="), 10000u);
  EXPECT_EQ(count(noted.document, "<w:footnoteReference"), 10000u);

  const auto quoted = package_of(repeated(">", 1000) + " deep\n");
  EXPECT_NE(quoted.document.find("deep"), std::string::npos);
  EXPECT_TRUE(quoted.document.ends_with("</w:document>"));
}

TEST(WriterHostile, PicturesOfAbsurdSizesAreDrawnOrFallBack) {
  const std::string wide = "![w](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgABhqAAAAABCAIAAAA=)";
  const std::string empty = "![e](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAAAAAAACAIAAAA=)";
  const auto package = package_of(wide + "\n\n" + empty + "\n");
  // 100,000 x 1 pixels: 560 wide and 0 high.
  EXPECT_NE(package.document.find("cx=\"5334000\" cy=\"0\""), std::string::npos);
  EXPECT_NE(package.document.find("![e](data:image/png"), std::string::npos);
  EXPECT_EQ(package.media.size(), 1u);
}

}  // namespace
}  // namespace mirvel::writer
