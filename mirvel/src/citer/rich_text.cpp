#include "mirvel/citer/rich_text.hpp"

namespace mirvel::citer::processor {

namespace {

// Field text with the inline markup CSL JSON allows: <i>, <b>, <sup>,
// <sub>, <sc>, small-caps, nocase and nodecor spans, and quotation marks
// (straight or curly, double or single) around a passage. A straight
// apostrophe that does not open or close a quotation becomes a typographic
// one. Markup that is not closed is text.
class RichText {
 public:
  // Without `curly_quotes`, typographic quotation marks are plain text.
  static Piece parse(std::string_view text, bool curly_quotes) {
    RichText r(text, curly_quotes);
    return r.run();
  }

 private:
  enum class Kind { Root, Tag, Double, Single };
  struct Tag {
    std::string_view open, close;
    void (*set)(Piece&);
  };
  struct Frame {
    Kind kind;
    const Tag* tag;
    std::string opener;
    Piece piece;
    std::string pending;
  };

  static const std::vector<Tag>& tags() {
    static const std::vector<Tag> all = {
        {"<i>", "</i>", [](Piece& p) { p.fmt.font_style = output::FontStyle::Italic; }},
        {"<b>", "</b>", [](Piece& p) { p.fmt.font_weight = output::FontWeight::Bold; }},
        // Superscripts, subscripts and small capitals keep their case.
        {"<sup>", "</sup>",
         [](Piece& p) {
           p.fmt.vertical_align = output::VerticalAlign::Superscript;
           p.nocase = true;
         }},
        {"<sub>", "</sub>",
         [](Piece& p) {
           p.fmt.vertical_align = output::VerticalAlign::Subscript;
           p.nocase = true;
         }},
        {"<sc>", "</sc>",
         [](Piece& p) {
           p.fmt.font_variant = output::FontVariant::SmallCaps;
           p.nocase = true;
         }},
        {"<span style=\"font-variant:small-caps;\">", "</span>",
         [](Piece& p) {
           p.fmt.font_variant = output::FontVariant::SmallCaps;
           p.nocase = true;
         }},
        {"<span style=\"font-variant: small-caps;\">", "</span>",
         [](Piece& p) {
           p.fmt.font_variant = output::FontVariant::SmallCaps;
           p.nocase = true;
         }},
        {"<span class=\"nocase\">", "</span>", [](Piece& p) { p.nocase = true; }},
        {"<span class=\"nodecor\">", "</span>", [](Piece& p) { p.plain_decoration = true; }},
    };
    return all;
  }

  RichText(std::string_view text, bool curly_quotes) : text_(text), curly_quotes_(curly_quotes) {
    stack_.push_back(Frame{Kind::Root, nullptr, "", {}, ""});
  }

  std::string_view text_;
  bool curly_quotes_;
  std::vector<Frame> stack_;

  // Also after a tag: a quotation may open a span's text.
  static bool opens_after(char c) {
    return c == ' ' || c == '(' || c == '[' || c == '{' || c == '-' || c == '/' || c == '>';
  }
  static bool closes_before(char c) {
    return c == ' ' || c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' ||
           c == ')' || c == ']' || c == '}' || c == '"' || c == '\'' || c == '<' || c == '-' ||
           c == '/';
  }

  // Whether the character before `i` allows a quotation to open there.
  bool opening_at(std::size_t i, std::size_t width) const {
    bool before = i == 0 || opens_after(text_[i - 1]) || is_quote_end(i);
    bool after = i + width < text_.size() && text_[i + width] != ' ';
    return before && after;
  }
  bool closing_at(std::size_t i, std::size_t width) const {
    bool before = i > 0 && text_[i - 1] != ' ';
    bool after = i + width >= text_.size() || closes_before(text_[i + width]) ||
                 static_cast<unsigned char>(text_[i + width]) == 0xE2;
    return before && after;
  }
  // A quotation mark just before `i` (a quote opening inside another).
  bool is_quote_end(std::size_t i) const {
    char c = text_[i - 1];
    if (c == '"' || c == '\'') return true;
    return i >= 3 && text_.substr(i - 3, 2) == "\xE2\x80";
  }

  void flush() {
    Frame& top = stack_.back();
    if (!top.pending.empty()) top.piece.kids.push_back(leaf(std::move(top.pending)));
    top.pending.clear();
  }

  void open(Kind kind, const Tag* tag, std::string opener) {
    flush();
    stack_.push_back(Frame{kind, tag, std::move(opener), {}, ""});
  }

  // Closes the innermost frame of the kind (and tag); frames opened inside
  // it and never closed fall back to text.
  bool close(Kind kind, const Tag* tag) {
    std::size_t at = stack_.size();
    while (at-- > 1) {
      if (stack_[at].kind == kind && (kind != Kind::Tag || stack_[at].tag->close == tag->close))
        break;
    }
    if (at == 0) return false;
    while (stack_.size() - 1 > at) fold();
    flush();
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    Piece wrapped;
    wrapped.kids.push_back(std::move(done.piece));
    if (kind == Kind::Tag) {
      done.tag->set(wrapped);
    } else {
      wrapped.quoted = true;
    }
    flush();
    stack_.back().piece.kids.push_back(std::move(wrapped));
    return true;
  }

  // An unclosed frame: its opener is text again and its content joins the
  // frame below.
  void fold() {
    flush();
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    Frame& below = stack_.back();
    flush();
    std::string opener =
        done.kind == Kind::Single && done.opener == "'" ? "\xE2\x80\x99" : done.opener;
    below.piece.kids.push_back(leaf(opener));
    below.piece.kids.push_back(std::move(done.piece));
  }

  bool open_single() const {
    for (const auto& f : stack_) {
      if (f.kind == Kind::Single) return true;
    }
    return false;
  }
  bool open_double() const {
    for (const auto& f : stack_) {
      if (f.kind == Kind::Double) return true;
    }
    return false;
  }

  Piece run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '<' && tag_at(i)) continue;
      if (c == '"') {
        if (open_double() && closing_at(i, 1)) {
          close(Kind::Double, nullptr);
        } else if (opening_at(i, 1)) {
          open(Kind::Double, nullptr, "\"");
        } else {
          stack_.back().pending += c;
        }
        ++i;
        continue;
      }
      if (c == '\'') {
        if (open_single() && closing_at(i, 1)) {
          close(Kind::Single, nullptr);
        } else if (opening_at(i, 1)) {
          open(Kind::Single, nullptr, "'");
        } else {
          stack_.back().pending += "\xE2\x80\x99";
        }
        ++i;
        continue;
      }
      if (!curly_quotes_ || static_cast<unsigned char>(c) != 0xE2) {
        stack_.back().pending += c;
        ++i;
        continue;
      }
      if (text_.substr(i, 3) == "\xE2\x80\x9C") {
        open(Kind::Double, nullptr, "\xE2\x80\x9C");
      } else if (text_.substr(i, 3) == "\xE2\x80\x9D" && open_double()) {
        close(Kind::Double, nullptr);
      } else if (text_.substr(i, 3) == "\xE2\x80\x98" && opening_at(i, 3)) {
        open(Kind::Single, nullptr, "\xE2\x80\x98");
      } else if (text_.substr(i, 3) == "\xE2\x80\x99" && open_single() && closing_at(i, 3)) {
        close(Kind::Single, nullptr);
      } else {
        stack_.back().pending += c;
        ++i;
        continue;
      }
      i += 3;
    }
    while (stack_.size() > 1) fold();
    flush();
    Piece out = std::move(stack_.back().piece);
    if (out.kids.size() == 1 && out.kids[0].leaf) return std::move(out.kids[0]);
    return out;
  }

  // Handles a tag at `i`, advancing past it; false when none is there.
  bool tag_at(std::size_t& i) {
    for (const auto& t : tags()) {
      if (text_.substr(i, t.open.size()) == t.open) {
        open(Kind::Tag, &t, std::string(t.open));
        i += t.open.size();
        return true;
      }
    }
    for (const auto& t : tags()) {
      if (text_.substr(i, t.close.size()) == t.close && close(Kind::Tag, &t)) {
        i += t.close.size();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

Piece rich_text(std::string_view text, bool curly_quotes) {
  return RichText::parse(text, curly_quotes);
}

Piece leaf(std::string text) {
  Piece p;
  p.leaf = true;
  p.text = std::move(text);
  return p;
}

bool is_empty(const Piece& p) {
  if (p.leaf) return p.text.empty();
  for (const auto& k : p.kids) {
    if (!is_empty(k)) return false;
  }
  return true;
}

void append_plain(const Piece& p, std::string& out) {
  if (p.leaf) {
    out += p.text;
    return;
  }
  for (const auto& k : p.kids) append_plain(k, out);
}

std::string plain(const Piece& p) {
  std::string out;
  append_plain(p, out);
  return out;
}

Piece group_of(std::vector<Piece> kids) {
  Piece p;
  p.kids = std::move(kids);
  return p;
}

Piece join(std::vector<Piece> pieces, const std::string& delimiter) {
  Piece out;
  for (auto& p : pieces) {
    if (is_empty(p)) continue;
    if (!out.kids.empty() && !delimiter.empty()) out.kids.push_back(leaf(delimiter));
    out.kids.push_back(std::move(p));
  }
  return out;
}

bool is_punct(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
}

Meeting punctuation_meeting(char previous, char next) {
  auto strong = [](char c) { return c == ';' || c == '!' || c == '?'; };
  if (previous == next) return Meeting::DropNext;
  if (next == ':' && strong(previous)) return Meeting::DropNext;
  if (next == '.' && (previous == ':' || strong(previous))) return Meeting::DropNext;
  if ((next == '!' || next == '?') && (previous == ':' || previous == ';'))
    return Meeting::ReplacePrevious;
  return Meeting::KeepBoth;
}

void meet_punctuation(std::string& before, std::size_t at, std::string& next) {
  if (next.empty() || at >= before.size() || !is_punct(next[0]) || !is_punct(before[at])) return;
  switch (punctuation_meeting(before[at], next[0])) {
    case Meeting::KeepBoth:
      return;
    case Meeting::ReplacePrevious:
      before[at] = next[0];
      break;
    case Meeting::DropNext:
      break;
  }
  next.erase(0, 1);
}

std::string* last_text(Piece& p) {
  if (p.leaf) return p.text.empty() ? nullptr : &p.text;
  if (p.quoted) return nullptr;
  for (auto k = p.kids.rbegin(); k != p.kids.rend(); ++k) {
    if (is_empty(*k)) continue;
    return last_text(*k);
  }
  return nullptr;
}

void meet_nested_suffix(Piece& content, std::string& suffix) {
  std::string* text = last_text(content);
  if (!text || text->back() != ' ') return;
  std::size_t at = text->find_last_not_of(' ');
  if (at != std::string::npos) meet_punctuation(*text, at, suffix);
}

void drop_trailing_spaces(Piece& content) {
  while (std::string* text = last_text(content)) {
    if (text->back() != ' ') return;
    // A text of spaces alone goes whole, and the text before it ends the
    // content.
    text->erase(text->find_last_not_of(' ') + 1);
    if (!text->empty()) return;
  }
}

void collect_case_texts(Piece& p, std::vector<text_case::CasePiece>& out, bool frozen) {
  frozen = frozen || p.nocase;
  if (p.leaf) {
    out.push_back(text_case::CasePiece{&p.text, frozen});
    return;
  }
  for (auto& k : p.kids) collect_case_texts(k, out, frozen);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace mirvel::citer::processor
