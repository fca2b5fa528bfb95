/*
 * Sorts the runs of a paragraph by the fields they lie in. Marks in a run open a field, add to its
 * instruction, switch to its result or close it; FieldRuns keeps the open fields as a stack and
 * cuts runs where marks fall. Instruction text is dropped, and results of HYPERLINK fields are
 * gathered into hyperlink children. The rest goes to the child list unchanged, so order is kept.
 */
#include "ooxpack/reader/field.hpp"

#include <utility>

namespace ooxpack::reader::field {

namespace {

namespace el = documents::elements;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words of an instruction: quoted texts (without their quotes) or runs
// of characters up to white space.
std::vector<std::string> words_of(std::string_view instruction) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < instruction.size()) {
    if (is_blank(instruction[i])) {
      ++i;
      continue;
    }
    std::string word;
    if (instruction[i] == '"') {
      const std::size_t end = instruction.find('"', i + 1);
      // A quote that is never closed runs to the end of the instruction.
      const std::size_t stop = end == std::string_view::npos ? instruction.size() : end;
      word = instruction.substr(i + 1, stop - i - 1);
      i = stop == instruction.size() ? stop : stop + 1;
    } else {
      const std::size_t start = i;
      while (i < instruction.size() && !is_blank(instruction[i])) ++i;
      word = instruction.substr(start, i - start);
    }
    // For example, HYPERLINK "a b" \l top gives four words: HYPERLINK, a b, \l and top. An empty
    // pair of quotes gives an empty word.
    words.push_back(std::move(word));
  }
  return words;
}

// Only the first text is folded, and only its ASCII letters, so the second must be given in
// capitals.
bool equals_ignoring_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// The switches of a HYPERLINK field that take an argument.
bool takes_argument(std::string_view word) {
  return word == "\\l" || word == "\\o" || word == "\\t" || word == "\\L" || word == "\\O" ||
         word == "\\T";
}

}  // namespace

// Gives nullopt for other kinds of field; a HYPERLINK without target or anchor still gives a link,
// with both unset.
std::optional<LinkTarget> hyperlink_of(std::string_view instruction) {
  const std::vector<std::string> words = words_of(instruction);
  if (words.empty() || !equals_ignoring_case(words.front(), "HYPERLINK")) return std::nullopt;
  LinkTarget link;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (takes_argument(word)) {
      if (i + 1 < words.size() && (word == "\\l" || word == "\\L")) link.anchor = words[i + 1];
      // The argument is skipped for each of these switches, or the tip after \o would be taken for
      // the target.
      ++i;
    } else if (!word.starts_with('\\') && !link.target) {
      // Only the first plain word counts, and switches not known here are passed over.
      link.target = word;
    }
  }
  return link;
}

el::hyperlink::Hyperlink link_to(const LinkTarget& target, std::vector<el::run::Run> runs) {
  el::hyperlink::Hyperlink link(std::move(runs));
  if (target.target) link.target = *target.target;
  if (target.anchor) link = std::move(link).anchor(*target.anchor);
  return link;
}

// A mark's position is an index into the run's children, and marks must come in rising order. With
// five children and marks at 2 and 3, the pieces are children 0-1, 2 and 3-4.
void FieldRuns::add_run(el::run::Run run, const Marks& marks) {
  if (marks.empty()) {
    add_piece(std::move(run));
    return;
  }
  // The run is cut at its marks; each piece goes where the fields open at
  // its start say.
  std::size_t from = 0;
  const auto cut = [&](std::size_t to) {
    // Marks at the same place, or at the run's start, make no empty piece.
    if (to <= from) return;
    el::run::Run piece;
    // Copied, not moved, as each piece needs the formatting.
    piece.run_property = run.run_property;
    for (std::size_t i = from; i < to; ++i) piece.children.push_back(std::move(run.children[i]));
    from = to;
    add_piece(std::move(piece));
  };
  for (const Mark& mark : marks) {
    // Cut before applying: what precedes the mark still belongs to the old state.
    cut(mark.at);
    apply(mark);
  }
  cut(run.children.size());
}

void FieldRuns::add_content(el::paragraph::ParagraphChild child) {
  // Other content ends the current hyperlink child; a later run of the same field opens a new one
  // behind it, or the order would change.
  link_child_.reset();
  children_.push_back(std::move(child));
}

void FieldRuns::add_piece(el::run::Run piece) {
  for (const Field& field : fields_) {
    // An instruction is not shown, nor what is nested in it.
    if (!field.in_result) return;
  }
  const LinkTarget* link = open_link();
  if (link == nullptr) {
    children_.emplace_back(std::move(piece));
    return;
  }
  // The link is made on its first visible run, so a field without a result leaves nothing. An
  // index is kept because growing children_ would invalidate a pointer.
  if (!link_child_) {
    link_child_ = children_.size();
    children_.emplace_back(link_to(*link, {}));
  }
  std::get<el::hyperlink::Hyperlink>(children_[*link_child_]).children.push_back(std::move(piece));
}

void FieldRuns::apply(const Mark& mark) {
  switch (mark.kind) {
    case MarkKind::Begin:
      fields_.emplace_back();
      break;
    case MarkKind::Instruction:
      // One instruction can be spread over several runs, so its pieces are joined and read only at
      // Separate.
      if (!fields_.empty() && !fields_.back().in_result) fields_.back().instruction += mark.text;
      break;
    case MarkKind::Separate:
      if (fields_.empty() || fields_.back().in_result) break;
      fields_.back().in_result = true;
      fields_.back().link = hyperlink_of(fields_.back().instruction);
      // A link nested in another's result starts a hyperlink of its own.
      if (fields_.back().link) link_child_.reset();
      break;
    case MarkKind::End:
      if (fields_.empty()) break;
      // A run after a nested link must not join it; if an outer link is still open, that run
      // starts a second hyperlink for the outer one.
      if (fields_.back().link) link_child_.reset();
      fields_.pop_back();
      break;
  }
}

// Searches from the innermost field outwards, so a plain field inside a link stays part of it. The
// pointer holds only until fields_ changes.
const LinkTarget* FieldRuns::open_link() const {
  for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) {
    if (field->link) return &*field->link;
  }
  return nullptr;
}

}  // namespace ooxpack::reader::field
