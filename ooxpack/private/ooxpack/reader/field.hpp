#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"

namespace ooxpack::reader::field {

// Where a complex field's characters (w:fldChar) and instruction text
// (w:instrText) stand in a run: before its child number `at`.
enum class MarkKind { Begin, Separate, End, Instruction };
struct Mark {
  MarkKind kind = MarkKind::Begin;
  std::size_t at = 0;
  std::string text;  // the instruction text of an Instruction mark
};
using Marks = std::vector<Mark>;

// The destination of a HYPERLINK field instruction: its target (the first
// argument) and the bookmark of its "\l" switch, each when given. None when
// the instruction is not a HYPERLINK field.
struct LinkTarget {
  std::optional<std::string> target;
  std::optional<std::string> anchor;
};
std::optional<LinkTarget> hyperlink_of(std::string_view instruction);

// A hyperlink around runs and formulas, for the result of a HYPERLINK field.
documents::elements::hyperlink::Hyperlink link_to(
    const LinkTarget& target, std::vector<documents::elements::hyperlink::HyperlinkChild> children);

// Places the runs of one paragraph through its complex fields: runs in a
// field's instruction are dropped, runs in the result of a HYPERLINK field
// become the runs of a hyperlink standing where the result starts, other
// runs are the paragraph's own. Fields begun in an earlier paragraph are not
// followed; those the paragraph leaves open end with it.
inline constexpr std::size_t JOINED_RUN_CHILDREN = 64;

class FieldRuns {
 public:
  // With `join`, a run that follows a run of the same format is joined to it,
  // texts that meet joined into one: a paragraph of many runs of one format
  // (as word processors split them) is then held as few. A joined run is cut
  // once it holds JOINED_RUN_CHILDREN children that no text joins (breaks,
  // tabs), so that a paragraph of such runs still grows in children and comes
  // in pieces: a run that follows a run of its format is the rest of it.
  explicit FieldRuns(std::vector<documents::elements::paragraph::ParagraphChild>& children,
                     bool join = false)
      : children_(children), join_(join) {}

  // A run of the paragraph with the field marks it holds.
  void add_run(documents::elements::run::Run run, const Marks& marks);
  // Any other child that shows content: a formula in the result of a
  // HYPERLINK field goes into the field's hyperlink; around anything else, a
  // hyperlink open around it is continued after it, so that the order of the
  // content is kept.
  void add_content(documents::elements::paragraph::ParagraphChild child);
  // Moves out the children placed for good, from the first on: all but the
  // last, which a following run may still be joined to, and all but those
  // from the hyperlink that receives the runs of an open field on.
  std::vector<documents::elements::paragraph::ParagraphChild> take_settled();

 private:
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  struct Field {
    std::string instruction;
    bool in_result = false;
    std::optional<LinkTarget> link;
    // The innermost hyperlink field around this one's result, itself
    // included, as an index into the open fields; NONE when there is none.
    std::size_t link_field = NONE;
  };

  void add_piece(documents::elements::run::Run piece);
  // The innermost HYPERLINK field whose result the content is in, or NONE.
  std::size_t open_link_field() const;
  // The hyperlink that receives the result of the open HYPERLINK field,
  // started where the content is when none has yet.
  documents::elements::hyperlink::Hyperlink& open_link();
  void add_to_paragraph(documents::elements::run::Run piece);
  void apply(const Mark& mark);

  std::vector<documents::elements::paragraph::ParagraphChild>& children_;
  bool join_ = false;
  // The open fields, innermost last, and how many of them are still in their
  // instruction: both kept as the marks come, so that placing a run costs
  // the same however deep fields nest.
  std::vector<Field> fields_;
  std::size_t in_instruction_ = 0;
  // The child that receives the runs of the open hyperlink, once one came.
  std::optional<std::size_t> link_child_;
};

}  // namespace ooxpack::reader::field
