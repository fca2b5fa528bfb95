// The store of a long paragraph's inlines: what goes in comes out in order,
// across its blocks, and what it still holds when it goes is let go.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "mirvel/reader/inline_store.hpp"

namespace {

using mirvel::reader::InlineStore;

// A word long enough to live on the heap, so that a copy or a loss shows.
velmora::Inline word(std::size_t i) {
  return velmora::Str{"word number " + std::to_string(i) + " of the paragraph"};
}

TEST(InlineStore, GivesBackWhatItHoldsInOrder) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
    SCOPED_TRACE(count);
    InlineStore store;
    for (std::size_t i = 0; i < count; ++i) store.push_back(word(i));
    EXPECT_EQ(store.size(), count);
    // Moved, the store is the one that holds them.
    InlineStore moved = std::move(store);
    velmora::Inlines out{velmora::Space{}};
    out.reserve(count + 1);
    moved.move_into(out);
    EXPECT_EQ(moved.size(), 0u);
    ASSERT_EQ(out.size(), count + 1);
    EXPECT_EQ(out.front(), velmora::Inline{velmora::Space{}});
    bool in_order = true;
    for (std::size_t i = 0; i < count; ++i) in_order = in_order && out[i + 1] == word(i);
    EXPECT_TRUE(in_order);
  }
  // A store that goes while it holds inlines destroys them (the address
  // sanitizer's leak check sees any it would lose).
  InlineStore left;
  for (std::size_t i = 0; i < 50000; ++i) left.push_back(word(i));
  InlineStore other;
  other.push_back(word(0));
  other = std::move(left);
  EXPECT_EQ(other.size(), 50000u);
}

}  // namespace
