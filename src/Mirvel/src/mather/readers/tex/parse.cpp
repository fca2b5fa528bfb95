#include "mirvel/mather/readers/tex/parse.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "mirvel/mather/readers/tex/lexer.hpp"
#include "mirvel/mather/symbols.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::mather::readers::tex::parse {

namespace {

using ast::Either;
using ast::Exp;
using ast::Exps;
using error::LatexError;
using token::Kind;
using token::Token;

// Carries a parse error from deep inside the recursion to Parser::parse (and
// to the parenthesis groups, which fall back on failure).
struct Failure {
  LatexError error;
};

[[noreturn]] void fail(LatexError error) {
  throw Failure{std::move(error)};
}

// Counts one level of nesting for the time the guard lives. The innermost
// node is level 0, so MAX_DEPTH structures may enclose it.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > error::MAX_DEPTH + 1) {
      --depth_;
      fail(LatexError::TooDeep{});
    }
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// The token read past the last one. Built on first use, not when the library
// loads: a process that never parses TeX never builds it.
const Token& end_of_text() {
  static const Token token = Token::of(Kind::Eof);
  return token;
}

using unicode_text::utf8;

Exp op(std::string text) {
  return Exp::Operator{std::move(text)};
}

Exp space(std::int32_t numerator, std::int32_t denominator) {
  return Exp::Space{numerator, denominator};
}

bool is_ascii_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_empty_group(const Exp& e) {
  const auto* group = std::get_if<Exp::Group>(&e);
  return group != nullptr && group->items.empty();
}

// The expressions of a group, or the one expression.
Exps items_of(Exp e) {
  if (auto* group = std::get_if<Exp::Group>(&e)) return std::move(group->items);
  Exps items;
  items.push_back(std::move(e));
  return items;
}

Exp row_separator() {
  return Exp::Function{"\n"};
}

Exp column_separator() {
  return Exp::Function{"&"};
}

// Splits items at every expression equal to the separator.
std::vector<Exps> split_at(Exps items, const Exp& separator) {
  std::vector<Exps> parts(1);
  for (Exp& item : items) {
    if (item == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(std::move(item));
    }
  }
  return parts;
}

// A cell of an environment: its items, a group among them standing for its
// own expressions.
Exps flatten_cell(Exps cell) {
  Exps out;
  for (Exp& item : cell) {
    if (auto* group = std::get_if<Exp::Group>(&item)) {
      std::ranges::move(group->items, std::back_inserter(out));
    } else {
      out.push_back(std::move(item));
    }
  }
  return out;
}

std::vector<std::uint8_t> default_alignments(std::string_view name, std::size_t columns) {
  std::vector<std::uint8_t> codes(columns, 1);
  for (std::size_t i = 0; i < columns; ++i) {
    if (name == "align" || name == "aligned") codes[i] = i % 2 == 0 ? 2 : 0;
    if (name == "cases") codes[i] = 0;
  }
  return codes;
}

std::vector<std::uint8_t> array_alignments(std::string_view spec) {
  std::vector<std::uint8_t> codes;
  for (std::size_t pos = 0; pos < spec.size();) {
    char32_t c = unicode_text::next_code_point(spec, pos);
    codes.push_back(c == 'l' ? 0 : c == 'r' ? 2 : 1);
  }
  return codes;
}

Exp delimited(std::string open, std::string close, Exp content) {
  std::vector<Either> items;
  items.emplace_back(Either::Right{std::move(content)});
  return Exp::Delimited{std::move(open), std::move(close), std::move(items)};
}

// An operator with optional limits: stacked under and over it (with the
// given flag), or as scripts.
Exp with_limits(Exp base, std::optional<Exp> below, std::optional<Exp> above, bool stacked,
                std::uint8_t flag) {
  if (below && above) {
    if (stacked) return Exp::UnderOver{std::move(base), std::move(*below), std::move(*above), flag};
    return Exp::SubSup{std::move(base), std::move(*below), std::move(*above)};
  }
  if (below) {
    if (stacked) return Exp::Under{std::move(base), std::move(*below), flag};
    return Exp::Subscript{std::move(base), std::move(*below)};
  }
  if (above) {
    if (stacked) return Exp::Over{std::move(base), std::move(*above), flag};
    return Exp::Superscript{std::move(base), std::move(*above)};
  }
  return base;
}

}  // namespace

std::vector<Either> make_delimited(Exp exp) {
  std::vector<Either> items;
  for (Exp& item : items_of(std::move(exp))) items.emplace_back(Either::Right{std::move(item)});
  return items;
}

Parser::Parser(std::string_view text, bool keep_unknown_commands)
    : keep_unknown_commands_(keep_unknown_commands) {
  lexer::Lexer lexer(text);
  while (true) {
    Token t = lexer.next_token();
    const Kind kind = t.kind;
    tokens_.push_back(std::move(t));
    if (kind == Kind::Eof) break;
    // "\frac12": a digit right after these commands is an argument of its own.
    const bool takes_digit =
        kind == Kind::Frac || kind == Kind::Binom || kind == Kind::Sqrt || kind == Kind::Style;
    if (takes_digit && lexer.current() >= '0' && lexer.current() <= '9') {
      tokens_.push_back(
          Token::with_text(Kind::Number, std::string(1, static_cast<char>(lexer.read_char()))));
    }
  }
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    if (tokens_[i].kind != Kind::Paren) continue;
    if (tokens_[i].character == ')') last_paren_ = i;
    if (tokens_[i].character == ']') last_bracket_ = i;
    if (tokens_[i].character == '|') last_bar_ = i;
  }
  position_ = tokens_[0].kind == Kind::Whitespace ? next_significant(0) : 0;
  peek_position_ = next_significant(position_);
}

const Token& Parser::token_at(std::size_t index) const {
  return index < tokens_.size() ? tokens_[index] : end_of_text();
}

std::size_t Parser::next_significant(std::size_t index) const {
  std::size_t next = index + 1;
  while (next < tokens_.size() && tokens_[next].kind == Kind::Whitespace) ++next;
  return next;
}

void Parser::next_token() {
  position_ = next_significant(position_);
  peek_position_ = next_significant(position_);
}

ParseResult Parser::parse() {
  Exps result;
  try {
    while (current().kind != Kind::Eof) {
      result.push_back(parse_node());
      next_token();
    }
  } catch (Failure& failure) {
    return std::move(failure.error);
  }
  return result;
}

Exp Parser::argument() {
  next_token();
  return parse_node();
}

Exp Parser::bare_argument() {
  next_token();
  return parse_single_node();
}

// A script after its sign: advance twice, then a node with its own scripts.
Exp Parser::script() {
  DepthGuard guard(depth_);
  next_token();
  next_token();
  return parse_node();
}

Exp Parser::parse_node() {
  Exp base = parse_single_node();
  if (peek().kind == Kind::Underscore) {
    Exp sub = script();
    if (auto* sup = std::get_if<Exp::Superscript>(&sub)) {
      return Exp::SubSup{std::move(base), std::move(sup->base), std::move(sup->sup)};
    }
    return Exp::Subscript{std::move(base), std::move(sub)};
  }
  if (peek().kind == Kind::Circumflex) {
    Exp sup = script();
    if (auto* sub = std::get_if<Exp::Subscript>(&sup)) {
      return Exp::SubSup{std::move(base), std::move(sub->sub), std::move(sub->base)};
    }
    return Exp::Superscript{std::move(base), std::move(sup)};
  }
  return base;
}

Exp Parser::parse_group(const Token& closing, Scan* scan) {
  next_token();
  Exps items;
  while (true) {
    if (current().kind == Kind::Eof) fail(LatexError::UnexpectedToken{closing, current()});
    if (current() == closing) break;
    if (scan != nullptr && current().kind == Kind::Paren) follow_failed_opener(closing, *scan);
    Exp item = parse_node();
    if (!is_empty_group(item)) items.push_back(std::move(item));
    next_token();
  }
  if (items.size() == 1) return std::move(items.front());
  return Exp::Group{std::move(items)};
}

std::string Parser::parse_text() {
  std::string text;
  while (true) {
    ++position_;
    const Token& t = current();
    if (t.kind == Kind::Eof || t.kind == Kind::RBrace) break;
    if (t.kind == Kind::Operator) unicode_text::append_utf8(text, t.character);
    if (t.kind == Kind::Number) text += t.text;
    if (t.kind == Kind::Whitespace) text += ' ';
  }
  peek_position_ = next_significant(position_);
  return text;
}

Exp Parser::parse_single_node() {
  DepthGuard guard(depth_);
  ++nodes_parsed_;
  const Token& t = current();
  switch (t.kind) {
    case Kind::Eof:
    case Kind::End:
    case Kind::Right:
    case Kind::RBrace:
    case Kind::Underscore:
    case Kind::Circumflex:
    case Kind::Limits:
    case Kind::Whitespace:
      fail(LatexError::UnsupportedToken{t});
    case Kind::LBrace:
      return parse_group(Token::of(Kind::RBrace));
    case Kind::Number:
      return Exp::Number{t.text};
    case Kind::Operator: {
      const char32_t c = t.character;
      if (is_ascii_letter(c) || (c > 0x7F && symbols::is_alphabetic(c)))
        return Exp::Identifier{utf8(c)};
      return op(utf8(c));
    }
    case Kind::Space:
      return space(t.numerator, t.denominator);
    default:
      return parse_command(t);
  }
}

Exp Parser::parse_command(const Token& t) {
  switch (t.kind) {
    case Kind::Frac: {
      Exp numerator = argument();
      Exp denominator = argument();
      return Exp::Frac{std::move(numerator), std::move(denominator), t.frac};
    }
    case Kind::Binom: {
      Exp top = argument();
      Exp bottom = argument();
      return delimited("(", ")",
                       Exp::Frac{std::move(top), std::move(bottom), ast::FracKind::NoLine});
    }
    case Kind::Sqrt:
      return parse_root();
    case Kind::Over:
      return Exp::Over{bare_argument(), Exp(Exp::Accent{utf8(t.character)}), 0};
    case Kind::Under:
      return Exp::Under{argument(), Exp(Exp::UnderBracket{utf8(t.character)}), 0};
    case Kind::Overset:
    case Kind::Underset: {
      Exp part = argument();
      Exp base = argument();
      if (t.kind == Kind::Overset) return Exp::Over{std::move(base), std::move(part), 0};
      return Exp::Under{std::move(base), std::move(part), 0};
    }
    case Kind::Overbrace:
    case Kind::Underbrace:
      return parse_brace(t);
    case Kind::Arrow:
      return parse_arrow(t.character);
    case Kind::Boxed:
      return Exp::Boxed{argument()};
    case Kind::Phantom:
      return Exp::Phantom{argument()};
    case Kind::BigOp:
      return parse_big_operator(t.character);
    case Kind::Integral:
      return parse_integral(t.character);
    case Kind::Lim:
      return parse_limit_function(t.text);
    case Kind::Function:
      return parse_function(t.text);
    case Kind::OperatorName:
      next_token();
      return Exp::Function{parse_text()};
    case Kind::Big:
      return parse_sized(t);
    case Kind::Style:
      return Exp::Styled{items_of(bare_argument()), t.font};
    case Kind::Text:
      return parse_text_command(t.font);
    case Kind::Command:
      if (!keep_unknown_commands_) fail(LatexError::UnsupportedToken{t});
      return Exp::Identifier{"\\" + t.text};
    case Kind::Ignored:
      if (t.flag) argument();
      return Exp::Group{};
    case Kind::Begin:
      return parse_environment();
    case Kind::Ampersand:
      return column_separator();
    case Kind::NewLine:
      return parse_new_line();
    case Kind::Paren:
      return parse_paren(t.character);
    case Kind::Left:
      return parse_left();
    case Kind::Middle:
      return parse_middle();
    case Kind::Substack:
      return parse_substack();
    default:
      fail(LatexError::UnsupportedToken{t});
  }
}

Exp Parser::parse_root() {
  next_token();
  std::optional<Exp> degree;
  if (current() == Token::with_character(Kind::Paren, '[')) {
    degree = parse_group(Token::with_character(Kind::Paren, ']'));
    next_token();
  }
  Exp radicand = parse_node();
  if (degree) return Exp::Root{std::move(*degree), std::move(radicand)};
  return Exp::Sqrt{std::move(radicand)};
}

Exp Parser::parse_brace(const Token& t) {
  const bool over = t.kind == Kind::Overbrace;
  Exp base = bare_argument();
  if (peek().kind == (over ? Kind::Circumflex : Kind::Underscore)) {
    next_token();
    next_token();
    Exp label = parse_single_node();
    if (over)
      return Exp::Over{std::move(base), Exp(Exp::Over{op(utf8(t.character)), std::move(label), 0}),
                       0};
    return Exp::Under{std::move(base), Exp(Exp::Under{op(utf8(t.character)), std::move(label), 0}),
                      0};
  }
  if (over) return Exp::Over{std::move(base), Exp(Exp::OverBracket{utf8(t.character)}), 0};
  return Exp::Under{std::move(base), Exp(Exp::UnderBracket{utf8(t.character)}), 0};
}

Exp Parser::parse_arrow(char32_t character) {
  next_token();
  std::optional<Exp> below;
  if (current() == Token::with_character(Kind::Paren, '[')) {
    below = parse_group(Token::with_character(Kind::Paren, ']'));
    next_token();
  }
  Exp above = parse_single_node();
  if (below) return Exp::UnderOver{op(utf8(character)), std::move(*below), std::move(above), 0};
  return Exp::Over{op(utf8(character)), std::move(above), 0};
}

// A \limits or \nolimits right after an operator: whether its limits stack,
// defaulting to `stacked`.
bool Parser::limits_placement(bool stacked) {
  if (peek().kind != Kind::Limits) return stacked;
  next_token();
  return current().flag;
}

// A script sign as the look-ahead token: advance onto the script and read it
// as a bare node.
std::optional<Exp> Parser::bare_script(Kind sign) {
  if (peek().kind != sign) return std::nullopt;
  next_token();
  next_token();
  return parse_single_node();
}

Exp Parser::parse_big_operator(char32_t character) {
  Exp base = op(utf8(character));
  const bool stacked = limits_placement(true);
  std::optional<Exp> below = bare_script(Kind::Underscore);
  std::optional<Exp> above = bare_script(Kind::Circumflex);
  if (!below && above) below = bare_script(Kind::Underscore);
  return with_limits(std::move(base), std::move(below), std::move(above), stacked, 1);
}

Exp Parser::parse_integral(char32_t character) {
  Exp base = op(utf8(character));
  const bool stacked = limits_placement(false);
  std::optional<Exp> below;
  std::optional<Exp> above;
  for (int round = 0; round < 2; ++round) {
    if (auto sub = bare_script(Kind::Underscore)) {
      below = std::move(sub);
    } else if (auto sup = bare_script(Kind::Circumflex)) {
      above = std::move(sup);
    }
  }
  // Stacked integral limits need both; a single one stays a script.
  if (!(below && above))
    return with_limits(std::move(base), std::move(below), std::move(above), false, 0);
  return with_limits(std::move(base), std::move(below), std::move(above), stacked, 0);
}

Exp Parser::parse_limit_function(const std::string& name) {
  Exp base = Exp::Function{name};
  const bool stacked = limits_placement(true);
  return with_limits(std::move(base), bare_script(Kind::Underscore), std::nullopt, stacked, 1);
}

Exp Parser::parse_function(const std::string& name) {
  if (name != "bmod" && name != "pmod" && name != "mod" && name != "pod")
    return Exp::Function{name};
  Exp x = bare_argument();
  Exps items;
  if (name == "bmod") {
    items.push_back(space(2, 9));
    items.push_back(Exp::Function{"mod"});
    items.push_back(space(2, 9));
    items.push_back(std::move(x));
  } else if (name == "mod") {
    items.push_back(space(4, 9));
    items.push_back(Exp::Function{"mod"});
    items.push_back(space(2, 9));
    items.push_back(std::move(x));
  } else if (name == "pmod") {
    items.push_back(space(2, 9));
    items.push_back(op("("));
    items.push_back(Exp::Function{"mod"});
    items.push_back(space(2, 9));
    items.push_back(std::move(x));
    items.push_back(op(")"));
  } else {
    items.push_back(space(2, 9));
    items.push_back(op("("));
    items.push_back(std::move(x));
    items.push_back(op(")"));
  }
  return Exp::Group{std::move(items)};
}

Exp Parser::parse_sized(const Token& t) {
  next_token();
  if (current().kind != Kind::Paren) {
    fail(LatexError::UnexpectedToken{Token::with_character(Kind::Paren, '?'), current()});
  }
  return Exp::Sized{op(utf8(current().character)), t.numerator, t.denominator};
}

Exp Parser::parse_text_command(ast::MathFont font) {
  next_token();
  const Token& t = current();
  // Without braces the argument is the one character or number that
  // follows, as in TeX, instead of the rest of the formula.
  if (t.kind == Kind::Operator) return Exp::Text{utf8(t.character), font};
  if (t.kind == Kind::Number) return Exp::Text{t.text, font};
  return Exp::Text{parse_text(), font};
}

Exp Parser::parse_new_line() {
  if (peek() == Token::with_character(Kind::Paren, '[')) {
    next_token();
    int depth = 1;
    while (peek().kind != Kind::Eof) {
      next_token();
      if (current() == Token::with_character(Kind::Paren, '[')) ++depth;
      if (current() == Token::with_character(Kind::Paren, ']')) --depth;
      if (depth <= 0) break;
    }
  }
  return row_separator();
}

Exp Parser::parse_environment() {
  next_token();
  std::string name = parse_text();
  while (!name.empty() && name.back() == '*') name.pop_back();
  std::optional<std::vector<std::uint8_t>> alignments;
  if (name == "array") {
    next_token();
    alignments = array_alignments(parse_text());
  }
  Exps items = items_of(parse_group(Token::of(Kind::End)));
  if (!items.empty() && items.back() == row_separator()) items.pop_back();

  std::vector<std::vector<Exps>> rows;
  std::size_t columns = 0;
  for (Exps& row : split_at(std::move(items), row_separator())) {
    std::vector<Exps> cells;
    for (Exps& cell : split_at(std::move(row), column_separator()))
      cells.push_back(flatten_cell(std::move(cell)));
    columns = std::max(columns, cells.size());
    rows.push_back(std::move(cells));
  }
  for (auto& row : rows) {
    while (row.size() < columns) {
      Exps filler;
      filler.push_back(space(2, 9));
      row.push_back(std::move(filler));
    }
  }
  Exp matrix = Exp::Matrix{alignments ? std::move(*alignments) : default_alignments(name, columns),
                           std::move(rows)};

  Exp result;
  if (name == "matrix" || name == "array" || name == "align" || name == "aligned") {
    result = std::move(matrix);
  } else if (name == "cases") {
    result = delimited("{", "", std::move(matrix));
  } else if (name == "pmatrix") {
    result = delimited("(", ")", std::move(matrix));
  } else if (name == "bmatrix") {
    result = delimited("[", "]", std::move(matrix));
  } else if (name == "Bmatrix") {
    result = delimited("{", "}", std::move(matrix));
  } else if (name == "vmatrix") {
    result = delimited("\u2223", "\u2223", std::move(matrix));
  } else if (name == "Vmatrix") {
    result = delimited("\u2225", "\u2225", std::move(matrix));
  } else {
    fail(LatexError::UnknownEnvironment{name});
  }
  next_token();
  parse_text();  // the name after \end, not compared
  return result;
}

Exp Parser::parse_substack() {
  std::vector<std::vector<Exps>> rows;
  for (Exps& row : split_at(items_of(argument()), row_separator())) {
    std::vector<Exps> cells(1);
    cells[0].push_back(Exp::Group{std::move(row)});
    rows.push_back(std::move(cells));
  }
  return Exp::Matrix{{1}, std::move(rows)};
}

namespace {

std::size_t closer_slot(char32_t closing) {
  return closing == ')' ? 0 : closing == ']' ? 1 : 2;
}

}  // namespace

// At a node start of a parenthesis group: notes a closing delimiter, and
// when the token is an opener whose own group failed, fails this group too
// unless its closer is among the nodes that group went over.
void Parser::follow_failed_opener(const Token& closing, Scan& scan) {
  const char32_t c = current().character;
  if (c == ')' || c == ']' || c == '|') {
    std::size_t& first = scan.first_closer[closer_slot(c)];
    first = std::min(first, position_);
  }
  auto failed = failed_.find(position_);
  if (failed == failed_.end() || peek().kind == Kind::Underscore || peek().kind == Kind::Circumflex)
    return;
  const Scan& after = failed->second;
  if (after.first_closer[closer_slot(closing.character)] != SIZE_MAX) return;
  for (std::size_t i = 0; i < scan.first_closer.size(); ++i) {
    scan.first_closer[i] = std::min(scan.first_closer[i], after.first_closer[i]);
  }
  fail(LatexError::UnexpectedToken{closing, end_of_text()});
}

bool Parser::closer_follows(char32_t closing) const {
  const std::size_t last = closing == ')'   ? last_paren_
                           : closing == ']' ? last_bracket_
                                            : last_bar_;
  return last > position_;
}

// "(", "[" and "|" try to form a group up to their closer; when that fails in
// any way the opener stands alone and parsing goes on after it. Each opener is
// tried once: failures and (inside other attempts, where they may be asked
// for again) successes are remembered, and an opener without any closer after
// it is not tried at all, which keeps the time linear where plain
// backtracking doubles with every unmatched opener.
Exp Parser::parse_paren(char32_t character) {
  if (character != '(' && character != '[' && character != '|') return op(utf8(character));
  const char32_t closing = character == '(' ? ')' : character == '[' ? ']' : '|';
  const std::size_t opener = position_;
  if (!closer_follows(closing)) return op(utf8(character));
  if (failed_.contains(opener)) return op(utf8(character));
  if (auto it = succeeded_.find(opener); it != succeeded_.end()) {
    position_ = it->second.position;
    peek_position_ = it->second.peek_position;
    return it->second.exp;
  }
  const std::size_t saved_peek = peek_position_;
  Scan scan;
  ++open_attempts_;
  try {
    Exp content = parse_group(Token::with_character(Kind::Paren, closing), &scan);
    --open_attempts_;
    Exp result = Exp::Delimited{utf8(character), utf8(closing), make_delimited(std::move(content))};
    if (open_attempts_ > 0) succeeded_.emplace(opener, Success{result, position_, peek_position_});
    return result;
  } catch (Failure& failure) {
    --open_attempts_;
    // Nesting too deep ends the whole parse; every other failure only ends
    // this attempt.
    if (std::holds_alternative<LatexError::TooDeep>(failure.error)) throw;
    failed_.emplace(opener, scan);
    position_ = opener;
    peek_position_ = saved_peek;
    return op(utf8(character));
  }
}

// The text of the delimiter after \left or \right.
std::string Parser::delimiter_text(const Token& command) {
  const Token& t = current();
  const bool left = command.kind == Kind::Left;
  if (t.kind == Kind::Paren) return utf8(t.character);
  if (t.kind == Kind::Operator && t.character == '.') return "";
  if (t.kind == Kind::Operator && left && t.character == '<') return "\u27E8";
  if (t.kind == Kind::Operator && !left && t.character == '>') return "\u27E9";
  fail(LatexError::MissingParenthesis{command, t});
}

Exp Parser::parse_left() {
  next_token();
  std::string open = delimiter_text(Token::of(Kind::Left));
  Exp body = parse_group(Token::of(Kind::Right));
  next_token();
  std::string close = delimiter_text(Token::of(Kind::Right));
  return Exp::Delimited{std::move(open), std::move(close), make_delimited(std::move(body))};
}

Exp Parser::parse_middle() {
  next_token();
  const Token bar = Token::with_character(Kind::Paren, '|');
  if (current() != bar) fail(LatexError::UnexpectedToken{bar, current()});
  return op("|");
}

ParseResult parse(std::string_view text, bool keep_unknown_commands) {
  return Parser(text, keep_unknown_commands).parse();
}

}  // namespace mirvel::mather::readers::tex::parse
