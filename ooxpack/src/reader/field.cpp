#include "ooxpack/reader/field.hpp"

#include <algorithm>
#include <iterator>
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
      const std::size_t stop = end == std::string_view::npos ? instruction.size() : end;
      word = instruction.substr(i + 1, stop - i - 1);
      i = stop == instruction.size() ? stop : stop + 1;
    } else {
      const std::size_t start = i;
      while (i < instruction.size() && !is_blank(instruction[i])) ++i;
      word = instruction.substr(start, i - start);
    }
    words.push_back(std::move(word));
  }
  return words;
}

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

std::optional<LinkTarget> hyperlink_of(std::string_view instruction) {
  const std::vector<std::string> words = words_of(instruction);
  if (words.empty() || !equals_ignoring_case(words.front(), "HYPERLINK")) return std::nullopt;
  LinkTarget link;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (takes_argument(word)) {
      if (i + 1 < words.size() && (word == "\\l" || word == "\\L")) link.anchor = words[i + 1];
      ++i;
    } else if (!word.starts_with('\\') && !link.target) {
      link.target = word;
    }
  }
  return link;
}

el::hyperlink::Hyperlink link_to(const LinkTarget& target,
                                 std::vector<el::hyperlink::HyperlinkChild> children) {
  el::hyperlink::Hyperlink link;
  link.children = std::move(children);
  if (target.target) link.target = *target.target;
  if (target.anchor) link = std::move(link).anchor(*target.anchor);
  return link;
}

void FieldRuns::add_run(el::run::Run run, const Marks& marks) {
  if (marks.empty()) {
    add_piece(std::move(run));
    return;
  }
  // The run is cut at its marks; each piece goes where the fields open at
  // its start say.
  std::size_t from = 0;
  const auto cut = [&](std::size_t to) {
    if (to <= from) return;
    el::run::Run piece;
    piece.run_property = run.run_property;
    for (std::size_t i = from; i < to; ++i) piece.children.push_back(std::move(run.children[i]));
    from = to;
    add_piece(std::move(piece));
  };
  for (const Mark& mark : marks) {
    cut(mark.at);
    apply(mark);
  }
  cut(run.children.size());
}

void FieldRuns::add_content(el::paragraph::ParagraphChild child) {
  // A formula in the result of a HYPERLINK field is part of the link's text.
  auto* formula = std::get_if<el::math::Math>(&child);
  if (formula != nullptr && in_instruction_ == 0 && open_link_field() != NONE) {
    open_link().children.emplace_back(std::move(*formula));
    return;
  }
  link_child_.reset();
  children_.push_back(std::move(child));
}

std::vector<el::paragraph::ParagraphChild> FieldRuns::take_settled() {
  std::size_t settled = children_.empty() ? 0 : children_.size() - 1;
  if (link_child_) settled = std::min(settled, *link_child_);
  const auto end = children_.begin() + static_cast<std::ptrdiff_t>(settled);
  std::vector<el::paragraph::ParagraphChild> taken(std::make_move_iterator(children_.begin()),
                                                   std::make_move_iterator(end));
  children_.erase(children_.begin(), end);
  if (link_child_) *link_child_ -= settled;
  return taken;
}

void FieldRuns::add_piece(el::run::Run piece) {
  // An instruction is not shown, nor what is nested in it.
  if (in_instruction_ > 0) return;
  if (open_link_field() == NONE) {
    add_to_paragraph(std::move(piece));
    return;
  }
  open_link().children.emplace_back(std::move(piece));
}

std::size_t FieldRuns::open_link_field() const {
  return fields_.empty() ? NONE : fields_.back().link_field;
}

el::hyperlink::Hyperlink& FieldRuns::open_link() {
  if (!link_child_) {
    link_child_ = children_.size();
    children_.emplace_back(link_to(*fields_[open_link_field()].link, {}));
  }
  return std::get<el::hyperlink::Hyperlink>(children_[*link_child_]);
}

void FieldRuns::add_to_paragraph(el::run::Run piece) {
  auto* last = !join_ || children_.empty() ? nullptr : std::get_if<el::run::Run>(&children_.back());
  const bool full = last != nullptr && last->children.size() >= JOINED_RUN_CHILDREN;
  if (last == nullptr || full || !(last->run_property == piece.run_property)) {
    children_.emplace_back(std::move(piece));
    return;
  }
  for (el::run::RunChild& child : piece.children) {
    auto* text = std::get_if<el::text::Text>(&child);
    auto* last_text =
        last->children.empty() ? nullptr : std::get_if<el::text::Text>(&last->children.back());
    if (text != nullptr && last_text != nullptr) {
      last_text->text += text->text;
    } else {
      last->children.push_back(std::move(child));
    }
  }
}

void FieldRuns::apply(const Mark& mark) {
  switch (mark.kind) {
    case MarkKind::Begin: {
      Field field;
      field.link_field = fields_.empty() ? NONE : fields_.back().link_field;
      fields_.push_back(std::move(field));
      ++in_instruction_;
      break;
    }
    case MarkKind::Instruction:
      if (!fields_.empty() && !fields_.back().in_result) fields_.back().instruction += mark.text;
      break;
    case MarkKind::Separate: {
      if (fields_.empty() || fields_.back().in_result) break;
      Field& field = fields_.back();
      field.in_result = true;
      --in_instruction_;
      field.link = hyperlink_of(field.instruction);
      if (field.link) {
        field.link_field = fields_.size() - 1;
        // A link nested in another's result starts a hyperlink of its own.
        link_child_.reset();
      }
      break;
    }
    case MarkKind::End:
      if (fields_.empty()) break;
      if (!fields_.back().in_result) --in_instruction_;
      if (fields_.back().link) link_child_.reset();
      fields_.pop_back();
      break;
  }
}

}  // namespace ooxpack::reader::field
