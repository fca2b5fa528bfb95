#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"
#include "velmora/box.hpp"

namespace ooxpack::documents::elements::comment {
struct Comment;
}

namespace ooxpack::documents::elements::comment_range_start {

// The start of a commented range, carrying the comment it opens. The comment
// holds a paragraph, which can hold this range start again, so it is held
// through an owning pointer; the special members live in the source, where
// the comment is complete.
struct CommentRangeStart {
  std::uint64_t id = 0;
  velmora::Box<comment::Comment> held_comment;

  CommentRangeStart();
  CommentRangeStart(std::uint64_t id, comment::Comment comment);
  CommentRangeStart(const CommentRangeStart&);
  CommentRangeStart(CommentRangeStart&&) noexcept;
  CommentRangeStart& operator=(const CommentRangeStart&);
  CommentRangeStart& operator=(CommentRangeStart&&) noexcept;
  ~CommentRangeStart();

  // An independent copy of the comment.
  comment::Comment comment() const;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const CommentRangeStart&, const CommentRangeStart&);
};

}  // namespace ooxpack::documents::elements::comment_range_start
