#include "ooxpack/documents/elements/comment_range_start.hpp"

#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment_range_start {

CommentRangeStart::CommentRangeStart() = default;
CommentRangeStart::CommentRangeStart(std::uint64_t id, comment::Comment comment)
    : id(id), held_comment(std::move(comment)) {}
CommentRangeStart::CommentRangeStart(const CommentRangeStart&) = default;
CommentRangeStart::CommentRangeStart(CommentRangeStart&&) noexcept = default;
CommentRangeStart& CommentRangeStart::operator=(const CommentRangeStart&) = default;
CommentRangeStart& CommentRangeStart::operator=(CommentRangeStart&&) noexcept = default;
CommentRangeStart::~CommentRangeStart() = default;

bool operator==(const CommentRangeStart& a, const CommentRangeStart& b) {
  return a.id == b.id && a.held_comment == b.held_comment;
}

comment::Comment CommentRangeStart::comment() const {
  return *held_comment;
}

// The comment itself goes to the comments part, not here.
void CommentRangeStart::write_into(xml_builder::Buffer& out) const {
  out.append("<w:commentRangeStart");
  xml_builder::append_number_attribute(out, "w:id", id);
  out.append(" />");
}
std::string CommentRangeStart::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::comment_range_start
