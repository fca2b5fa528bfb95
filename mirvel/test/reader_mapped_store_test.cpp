// The store of a long paragraph's inlines and of a cell's blocks: what goes
// in comes out in order, across the heap's block and the mapped ones, and
// what it still holds when it goes is let go.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "mirvel/reader/mapped_store.hpp"
#include "velmora/ast.hpp"

namespace {

using mirvel::reader::MappedStore;

// A word long enough to live on the heap, so that a copy or a loss shows.
std::string stored_text(std::size_t i) {
  return "word number " + std::to_string(i) + " of the paragraph";
}

velmora::Inline stored_word(std::size_t i) {
  return velmora::Str{stored_text(i)};
}

velmora::Block stored_paragraph(std::size_t i) {
  return velmora::Para{{stored_word(i), velmora::Space{}}};
}

// The counts: none, one, the heap's block alone, and past it into mapped
// blocks, the last one partly filled.
template <typename T, typename Make>
void expect_given_back_in_order(const Make& make, T lead) {
  const std::size_t per_block = mirvel::reader::mapped_memory::BLOCK_BYTES / sizeof(T);
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, per_block, per_block + 1, 3 * per_block + per_block / 2}) {
    SCOPED_TRACE(count);
    MappedStore<T> store;
    for (std::size_t i = 0; i < count; ++i) store.push_back(make(i));
    EXPECT_EQ(store.size(), count);
    // Moved, the store is the one that holds them.
    MappedStore<T> moved = std::move(store);
    std::vector<T> out{lead};
    out.reserve(count + 1);
    moved.move_into(out);
    EXPECT_EQ(moved.size(), 0u);
    ASSERT_EQ(out.size(), count + 1);
    EXPECT_EQ(out.front(), lead);
    bool in_order = true;
    for (std::size_t i = 0; i < count; ++i) in_order = in_order && out[i + 1] == make(i);
    EXPECT_TRUE(in_order);
    // The store is used again after it gave its values back.
    moved.push_back(make(7));
    std::vector<T> again;
    moved.move_into(again);
    EXPECT_EQ(again, std::vector<T>{make(7)});
  }
}

TEST(MappedStore, GivesBackWhatItHoldsInOrder) {
  expect_given_back_in_order<velmora::Inline>(stored_word, velmora::Space{});
  expect_given_back_in_order<velmora::Block>(stored_paragraph, velmora::HorizontalRule{});
}

TEST(MappedStore, LetsGoOfWhatItStillHolds) {
  // A store that goes while it holds values destroys them (the address
  // sanitizer's leak check sees any it would lose), whether it goes or is
  // assigned over.
  MappedStore<velmora::Inline> left;
  for (std::size_t i = 0; i < 50000; ++i) left.push_back(stored_word(i));
  MappedStore<velmora::Inline> other;
  other.push_back(stored_word(0));
  other = std::move(left);
  EXPECT_EQ(other.size(), 50000u);
  MappedStore<velmora::Block> blocks;
  for (std::size_t i = 0; i < 20000; ++i) blocks.push_back(stored_paragraph(i));
  EXPECT_EQ(blocks.size(), 20000u);
}

}  // namespace
