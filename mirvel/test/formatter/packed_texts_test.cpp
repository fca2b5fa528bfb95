// Texts packed behind their lengths come back as they went in, in order,
// through both ways of reading them, across the chunks they fill: empty
// texts, lengths on either side of one and two length bytes, a text longer
// than any chunk, and texts of every byte value.

#include "mirvel/formatter/packed_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mirvel::formatter {
namespace {

std::vector<std::string> texts_of_lengths(const std::vector<std::size_t>& lengths) {
  std::vector<std::string> texts;
  for (std::size_t length : lengths) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + length) & 0xFF);
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(PackedTexts, GiveBackEveryTextInOrder) {
  const std::vector<std::size_t> one_chunk = {0, 1, 0, 127, 128, 16383, 16384};
  std::vector<std::size_t> many_chunks;
  for (std::size_t i = 0; i < 20000; ++i) many_chunks.push_back(i % 300);
  const std::vector<std::size_t> huge = {5, 3 << 20, 0, 7, (1 << 20) - 3, 1 << 20, 2};
  for (const std::vector<std::size_t>& lengths : {one_chunk, many_chunks, huge}) {
    const std::vector<std::string> texts = texts_of_lengths(lengths);
    PackedTexts packed;
    for (const std::string& text : texts) packed.push_back(text);
    EXPECT_EQ(packed.empty(), texts.empty());

    std::vector<std::string> visited;
    packed.for_each([&visited](std::string_view text) { visited.emplace_back(text); });
    EXPECT_EQ(visited, texts);

    std::vector<std::string> read;
    PackedTexts::Cursor cursor;
    for (std::size_t i = 0; i < texts.size(); ++i) read.emplace_back(packed.next(cursor));
    EXPECT_EQ(read, texts);
    EXPECT_TRUE(packed.next(cursor).empty());

    packed.release();
    EXPECT_TRUE(packed.empty());
  }
}

}  // namespace
}  // namespace mirvel::formatter
