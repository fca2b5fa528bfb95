#include "mirvel/mather/readers/omml.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <set>
#include <utility>

#include "mirvel/mather/readers/tex/token.hpp"
#include "mirvel/mather/symbols.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::mather::readers::omml {

using ast::Exp;
using ast::Exps;

namespace {

// ---------------------------------------------------------------------------
// Preparing the text

using velmora::is_ascii_alnum;
using velmora::is_ascii_letter;
bool is_name_char(char c) {
  return is_ascii_alnum(c) || c == '_';
}
// White space as a regular expression's \s sees it in ASCII.
bool is_pattern_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end of the prefix that starts at `start` when it is a letter followed by
// name characters and a colon; npos otherwise.
std::size_t prefix_end(std::string_view text, std::size_t start) {
  if (start >= text.size() || !is_ascii_letter(text[start])) return std::string_view::npos;
  std::size_t end = start + 1;
  while (end < text.size() && is_name_char(text[end])) ++end;
  return end < text.size() && text[end] == ':' ? end : std::string_view::npos;
}

using Prefixes = std::set<std::string, std::less<>>;

// The prefixes of tags ("<p:" and "</p:") and of attributes after white space
// (" p:a"), in one left-to-right pass over non-overlapping occurrences. The
// names stop at the first character that cannot start another occurrence, so
// the pass is linear.
Prefixes collect_prefixes(std::string_view text) {
  Prefixes prefixes;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = std::string_view::npos;
    std::size_t end = std::string_view::npos;
    std::size_t next = i + 1;
    if (text[i] == '<') {
      start = i + 1 < text.size() && text[i + 1] == '/' ? i + 2 : i + 1;
      end = prefix_end(text, start);
      next = end + 1;
    } else if (is_pattern_space(text[i])) {
      start = i + 1;
      end = prefix_end(text, start);
      if (end != std::string_view::npos &&
          !(end + 1 < text.size() && is_ascii_letter(text[end + 1]))) {
        end = std::string_view::npos;
      }
      next = end + 2;
    }
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    const std::string_view prefix = text.substr(start, end - start);
    // A prefix is met at every tag; only the first meeting makes a copy.
    if (prefix != "xml" && prefix != "xmlns" && !prefixes.contains(prefix))
      prefixes.emplace(prefix);
    i = next;
  }
  return prefixes;
}

std::string declarations(const Prefixes& prefixes) {
  std::string out;
  for (const std::string& p : prefixes) {
    if (!out.empty()) out.push_back(' ');
    out.append("xmlns:").append(p).append("=\"urn:tavlore:omml:").append(p).push_back('"');
  }
  return out;
}

// The text with the declarations on each "<m:oMathPara>" and "<m:oMath>"
// start tag, and each "<w:drawing>" removed with everything up to the nearest
// following "</w:drawing>", in one pass over the tags. Once a drawing has no
// end tag after it, no later one has, and the rest is kept.
std::string declare_and_remove_drawings(std::string_view text, std::string_view declared) {
  constexpr std::string_view PARA = "<m:oMathPara>";
  constexpr std::string_view MATH = "<m:oMath>";
  constexpr std::string_view OPEN = "<w:drawing>";
  constexpr std::string_view CLOSE = "</w:drawing>";
  std::string out;
  out.reserve(text.size() + 2 * declared.size() + 8);
  bool drawings_closed = true;
  std::size_t done = 0;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(PARA) || rest.starts_with(MATH)) {
      const std::size_t name_end = at + (rest.starts_with(PARA) ? PARA : MATH).size() - 1;
      out.append(text.substr(done, name_end - done)).append(" ").append(declared).append(">");
      done = name_end + 1;
    } else if (drawings_closed && rest.starts_with(OPEN)) {
      const std::size_t close = text.find(CLOSE, at + OPEN.size());
      if (close == std::string_view::npos) {
        drawings_closed = false;
        continue;
      }
      out.append(text.substr(done, at - done));
      done = close + CLOSE.size();
      at = done - 1;
    }
  }
  out.append(text.substr(done));
  return out;
}

// ---------------------------------------------------------------------------
// Shared lookups

// The "val" of the first `property` child of the first `properties` child.
const std::string* property_value(const Node& node, std::string_view properties,
                                  std::string_view property) {
  const Node* group = node.first_child(properties);
  const Node* element = group == nullptr ? nullptr : group->first_child(property);
  return element == nullptr ? nullptr : element->attribute("val");
}

std::string value_or(const std::string* value, std::string_view fallback) {
  return value != nullptr ? *value : std::string(fallback);
}

using unicode_text::utf8;

bool is_empty_group(const Exp& e) {
  return e == ast::empty_group();
}

// One expression, or a group of all of them.
Exp single_or_group(Exps list) {
  if (list.size() == 1) return std::move(list.front());
  return Exp::Group{std::move(list)};
}

Exps one(Exp e) {
  Exps list;
  list.push_back(std::move(e));
  return list;
}

// ---------------------------------------------------------------------------
// Runs and text

// The fonts by script value; styles "b", "i" and "bi" pick the variants.
struct ScriptFonts {
  std::string_view script;
  ast::MathFont plain;
  ast::MathFont bold;
  ast::MathFont italic;
  ast::MathFont bold_italic;
};

constexpr auto SCRIPT_FONTS = std::to_array<ScriptFonts>({
    {"script", ast::MathFont::Script, ast::MathFont::BoldScript, ast::MathFont::Script,
     ast::MathFont::Script},
    {"fraktur", ast::MathFont::Fraktur, ast::MathFont::BoldFraktur, ast::MathFont::Fraktur,
     ast::MathFont::Fraktur},
    {"monospace", ast::MathFont::Monospace, ast::MathFont::Monospace, ast::MathFont::Monospace,
     ast::MathFont::Monospace},
    {"sans-serif", ast::MathFont::SansSerif, ast::MathFont::SansSerifBold,
     ast::MathFont::SansSerifItalic, ast::MathFont::SansSerifBoldItalic},
    {"double-struck", ast::MathFont::DoubleStruck, ast::MathFont::DoubleStruck,
     ast::MathFont::DoubleStruck, ast::MathFont::DoubleStruck},
});
constexpr ScriptFonts ROMAN = {"", ast::MathFont::Normal, ast::MathFont::Bold,
                               ast::MathFont::Italic, ast::MathFont::BoldItalic};

ast::MathFont run_font(std::string_view script, std::string_view style) {
  const auto found = std::find_if(SCRIPT_FONTS.begin(), SCRIPT_FONTS.end(),
                                  [&](const ScriptFonts& f) { return f.script == script; });
  const ScriptFonts& fonts = found != SCRIPT_FONTS.end() ? *found : ROMAN;
  if (style == "b") return fonts.bold;
  if (style == "i") return fonts.italic;
  if (style == "bi") return fonts.bold_italic;
  return fonts.plain;
}

struct RunProperties {
  std::string style = "p";
  std::string script;
  bool normal_text = false;
  bool has_style = false;  // an explicit "sty"
};

RunProperties run_properties(const Node& run) {
  RunProperties props;
  const Node* rpr = run.first_child("rPr");
  if (rpr == nullptr) return props;
  for (const Node& child : rpr->children) {
    if (child.is_element("nor")) {
      props.normal_text = true;
    } else if (child.is_element("sty") || child.is_element("scr")) {
      if (const std::string* val = child.attribute("val")) {
        (child.value == "sty" ? props.style : props.script) = *val;
        props.has_style = props.has_style || child.value == "sty";
      }
    }
  }
  return props;
}

// Whether a word-processing toggle ("w:b", "w:i") is on: present, with no
// value or one other than an off value.
bool toggle_on(const Node& toggle) {
  const std::string* val = toggle.attribute("val");
  return val == nullptr || (*val != "0" && *val != "false" && *val != "off");
}

// The style of normal text: the math style joined with the bold and italic
// of the run's word-processing properties, where our writer puts them (the
// math properties allow no style beside "nor").
std::string normal_text_style(const Node& run, std::string style) {
  bool bold = style.find('b') != std::string::npos;
  bool italic = style.find('i') != std::string::npos;
  for (const Node& rpr : run.children) {
    if (!rpr.is_element("rPr")) continue;
    for (const Node& toggle : rpr.children) {
      if (toggle.is_element("b")) bold = toggle_on(toggle);
      if (toggle.is_element("i")) italic = toggle_on(toggle);
    }
  }
  if (bold && italic) return "bi";
  if (bold) return "b";
  if (italic) return "i";
  return "p";
}

// The text of a `t` element: its first child, when that is text.
const std::string* text_of(const Node& t) {
  if (t.children.empty() || t.children.front().kind != tree::NodeKind::Text) return nullptr;
  return &t.children.front().value;
}

// The text of a run's text elements, joined; none when it has no text element.
std::optional<std::string> run_text(const Node& run) {
  std::optional<std::string> text;
  for (const Node& child : run.children) {
    if (!child.is_element("t")) continue;
    if (!text) text.emplace();
    if (const std::string* piece = text_of(child)) *text += *piece;
  }
  return text;
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return symbols::is_number(c);
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) unicode_text::next_code_point(text, pos);
  return count;
}

// Numeric characters with at most one "." before a digit, as the TeX lexer
// reads one number ("0.2", ".5").
bool is_numeric(std::string_view text) {
  bool seen_dot = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode_text::next_code_point(text, pos);
    if (c == '.' && !seen_dot && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      seen_dot = true;
      continue;
    }
    if (!is_numeric(c)) return false;
  }
  return true;
}

// The function names a text may hold whole to become a function.
constexpr auto FUNCTION_NAMES = std::to_array<std::string_view>({
    "lg",     "ln",     "Pr",     "arg",    "cos",    "cot",     "csc",     "deg",  "det",
    "dim",    "exp",    "gcd",    "hom",    "inf",    "ker",     "lim",     "log",  "max",
    "min",    "sec",    "sin",    "sup",    "tan",    "cosh",    "coth",    "sinh", "tanh",
    "arccos", "arcsin", "arctan", "liminf", "limsup", "lim inf", "lim sup",
});

struct SpaceWidth {
  char32_t c;
  std::int32_t numerator;
  std::int32_t denominator;
};

// The width of each space character, in em, kept unreduced.
constexpr auto SPACE_WIDTHS = std::to_array<SpaceWidth>({
    {0x0020, 2, 9},
    {0x00A0, 2, 9},
    {0x2005, 2, 9},
    {0x205F, 2, 9},
    {0x2000, 1, 2},
    {0x2002, 1, 2},
    {0x2001, 1, 1},
    {0x2003, 1, 1},
    // 1/3 em, read as the 5/18 em of "\;", which is written as this character.
    {0x2004, 5, 18},
    {0x2007, 1, 3},
    {0x2006, 1, 6},
    {0x2008, 1, 6},
    {0x2009, 1, 6},
    {0x202F, 1, 6},
    {0x200A, 1, 9},
    // Zero width: a negative space among other content ("\!"); alone in an
    // argument it stands for nothing (see `lone_placeholder`).
    {0x200B, -1, 6},
});

bool is_placeholder(const Exp& e) {
  const auto* space = std::get_if<Exp::Space>(&e);
  return space != nullptr && space->numerator == -1 && space->denominator == 6;
}

// Whether an argument holds nothing but the zero-width placeholder of an
// empty argument.
bool lone_placeholder(const Exps& list) {
  return list.size() == 1 && is_placeholder(list.front());
}

// Two widths as one, unreduced.
// Two widths as one, over their common denominator when they share one;
// none when the sum leaves the 32-bit range.
std::optional<Exp::Space> add_widths(const Exp::Space& a, const Exp::Space& b) {
  std::int64_t numerator = std::int64_t{a.numerator} + b.numerator;
  std::int64_t denominator = a.denominator;
  if (a.denominator != b.denominator) {
    numerator =
        std::int64_t{a.numerator} * b.denominator + std::int64_t{b.numerator} * a.denominator;
    denominator = std::int64_t{a.denominator} * b.denominator;
  }
  constexpr std::int64_t LIMIT = std::numeric_limits<std::int32_t>::max();
  if (numerator > LIMIT || numerator < -LIMIT || denominator > LIMIT) return std::nullopt;
  return Exp::Space{static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator)};
}

// ---------------------------------------------------------------------------
// The dispatcher's table

struct Reader {
  std::string_view name;
  Exps (*read)(const Node&);
};

constexpr auto READERS = std::to_array<Reader>({
    {"oMathPara", parse_grouped},
    {"oMath", parse_grouped},
    {"e", parse_grouped},
    {"num", parse_grouped},
    {"den", parse_grouped},
    {"sub", parse_grouped},
    {"sup", parse_grouped},
    {"lim", parse_grouped},
    {"deg", parse_grouped},
    {"fName", parse_grouped},
    {"hyperlink", parse_grouped},
    {"r", parse_run},
    {"t", parse_text},
    {"f", parse_fraction},
    {"box", parse_box},
    {"borderBox", parse_box},
    {"sSup", parse_superscript},
    {"sSub", parse_subscript},
    {"sSubSup", parse_subsup},
    {"bar", parse_bar},
    {"acc", parse_acc},
    {"groupChr", parse_group_chr},
    {"limLow", parse_limit_lower},
    {"limUpp", parse_limit_upper},
    {"rad", parse_sqrt},
    {"d", parse_delimited},
    {"nary", parse_nary},
    {"m", parse_matrix},
    {"eqArr", parse_equations_array},
    {"phant", parse_phantom},
    {"func", parse_function},
});

// The items a delimiter takes from one "e" child: a lone group gives its
// expressions.
void append_items(std::vector<ast::Either>& items, Exps list) {
  if (list.size() == 1 && std::holds_alternative<Exp::Group>(list.front())) {
    list = std::move(std::get<Exp::Group>(list.front()).items);
  }
  for (Exp& e : list) items.emplace_back(ast::Either::Right{std::move(e)});
}

std::uint8_t column_alignment(const Node& column) {
  const std::string* val = property_value(column, "mcPr", "mcJc");
  if (val == nullptr) return 0xFF;
  if (*val == "center") return 1;
  if (*val == "right") return 2;
  return 0;
}

std::vector<std::uint8_t> matrix_alignments(const Node& matrix) {
  const Node* mpr = matrix.first_child("mPr");
  if (mpr == nullptr) return {1};
  std::vector<std::uint8_t> codes;
  for (const Node& mcs : mpr->children) {
    if (!mcs.is_element("mcs")) continue;
    for (const Node& column : mcs.children) {
      if (!column.is_element()) continue;
      const std::uint8_t code = column_alignment(column);
      if (code != 0xFF) codes.push_back(code);
    }
  }
  return codes;
}

bool is_zero_space(const Exps& cell) {
  if (cell.size() != 1) return false;
  const auto* space = std::get_if<Exp::Space>(&cell.front());
  return space != nullptr && (space->numerator == 0 || is_placeholder(cell.front()));
}

// The column separator of an equation array row.
bool is_ampersand(const Exp& e) {
  const auto* op = std::get_if<Exp::Operator>(&e);
  return op != nullptr && op->text == "&";
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry

std::string prepare(std::string_view omml) {
  return declare_and_remove_drawings(omml, declarations(collect_prefixes(omml)));
}

std::variant<Exps, ParseError> parse(std::string_view omml) {
  auto document = tree::read(prepare(omml));
  if (auto* error = std::get_if<tree::ReadError>(&document)) {
    return ParseError{"Error parsing XML: " + error->message, error->unknown_prefix};
  }
  return parse_node(std::get<Node>(document));
}

Exps parse_node(const Node& node) {
  if (!node.is_element()) return {};
  for (const Reader& reader : READERS) {
    if (reader.name == node.value) return reader.read(node);
  }
  return {};
}

std::optional<Exp> parse_child_node(const Node& node, std::string_view local) {
  const Node* child = node.first_child(local);
  if (child == nullptr) return std::nullopt;
  Exps content = parse_node(*child);
  if (lone_placeholder(content)) content.clear();
  return single_or_group(std::move(content));
}

Exps parse_grouped(const Node& node) {
  Exps out;
  for (const Node& child : node.children) {
    Exps part = parse_node(child);
    if (out.empty()) {
      out = std::move(part);
    } else {
      std::move(part.begin(), part.end(), std::back_inserter(out));
    }
  }
  return out;
}

Exp parse_char(char32_t c) {
  if ((c < 0x80 && is_ascii_letter(static_cast<char>(c))) ||
      (c >= 0x80 && symbols::is_alphabetic(c))) {
    return Exp::Identifier{utf8(c)};
  }
  if (c >= '0' && c <= '9') return Exp::Number{utf8(c)};
  for (const SpaceWidth& space : SPACE_WIDTHS) {
    if (space.c == c) return Exp::Space{space.numerator, space.denominator};
  }
  switch (symbols::get_symbol_type(c).value_or(symbols::SymbolClass::Ordinary)) {
    case symbols::SymbolClass::Accent:
      return Exp::Accent{utf8(c)};
    case symbols::SymbolClass::OverBracket:
      return Exp::OverBracket{utf8(c)};
    case symbols::SymbolClass::UnderBracket:
      return Exp::UnderBracket{utf8(c)};
    default:
      return Exp::Operator{utf8(c)};
  }
}

// ---------------------------------------------------------------------------
// Runs and text

// The name of an upright run that only a function name gives ("\operatorname
// {a b}", "\operatorname{a+b}", "\operatorname{}"): a text that mixes letters
// with blanks or symbols, or no text at all. An upright group of letters is a
// run of letters (and of spaces that the writer sets beside them), and every
// symbol a run of its own; such a run read as its characters would come back
// as other runs.
std::optional<std::string> function_name_of(const Node& run) {
  std::optional<std::string> found = run_text(run);
  if (!found || found->empty()) return found;
  const std::string& text = *found;
  if (text.front() == '\\' || is_numeric(text)) return std::nullopt;
  bool letter = false;
  bool other = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode_text::next_code_point(text, pos);
    const Exp e = parse_char(c);
    // Marks belong to the character before them ("\not b" is one run).
    if (std::holds_alternative<Exp::Identifier>(e)) {
      letter = true;
    } else if (c == ' ' || std::holds_alternative<Exp::Operator>(e) ||
               std::holds_alternative<Exp::Number>(e)) {
      other = true;
    }
  }
  if (letter && other) return found;
  return std::nullopt;
}

Exps parse_run(const Node& node) {
  const RunProperties props = run_properties(node);
  if (props.normal_text) {
    const ast::MathFont font = run_font(props.script, normal_text_style(node, props.style));
    std::string text;
    for (const Node& child : node.children) {
      if (!child.is_element("t")) continue;
      if (const std::string* piece = text_of(child)) text += *piece;
    }
    return one(Exp::Text{std::move(text), font});
  }
  const ast::MathFont font = run_font(props.script, props.style);
  if (font == ast::MathFont::Normal && props.has_style && props.style == "p") {
    if (auto name = function_name_of(node)) return one(Exp::Function{std::move(*name)});
  }
  Exps content = parse_grouped(node);
  if (font == ast::MathFont::Normal) {
    // Upright letters and digits ("\mathrm{d}") keep their style; function
    // names and operators are upright by themselves.
    const bool letters = std::any_of(content.begin(), content.end(), [](const Exp& e) {
      return std::holds_alternative<Exp::Identifier>(e) || std::holds_alternative<Exp::Number>(e);
    });
    if (!props.has_style || !letters) return content;
  }
  return one(Exp::Styled{std::move(content), font});
}

bool is_function_name(std::string_view text) {
  return std::find(FUNCTION_NAMES.begin(), FUNCTION_NAMES.end(), text) != FUNCTION_NAMES.end();
}

namespace {

// Whether a run's word-processing properties make it bold.
bool is_bold_run(const Node& run) {
  bool bold = false;
  for (const Node& rpr : run.children) {
    if (!rpr.is_element("rPr")) continue;
    for (const Node& toggle : rpr.children) {
      if (toggle.is_element("b")) bold = toggle_on(toggle);
    }
  }
  return bold;
}

}  // namespace

Bold runs_bold(const Node& node) {
  if (node.is_element("r")) {
    if (run_properties(node).normal_text) return Bold::NoRuns;
    return is_bold_run(node) ? Bold::All : Bold::NotAll;
  }
  Bold result = Bold::NoRuns;
  for (const Node& child : node.children) {
    if (!child.is_element()) continue;
    const Bold part = runs_bold(child);
    if (part == Bold::NotAll) return part;
    if (part == Bold::All) result = part;
  }
  return result;
}

Exps parse_text(const Node& node) {
  const std::string* found = text_of(node);
  if (found == nullptr) return {};
  const std::string& text = *found;
  if (is_numeric(text)) return one(Exp::Number{text});
  if (is_function_name(text)) return one(Exp::Function{text});
  // A command without meaning, kept as written; a backslash alone is the
  // symbol.
  if (text.front() == '\\' && text.size() > 1) return one(Exp::Identifier{text});
  Exps out;
  out.reserve(code_point_count(text));
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode_text::next_code_point(text, pos);
    Exp* last = out.empty() ? nullptr : &out.back();
    // A slash overlay negates the symbol before it ("\not\approx").
    if (c == 0x0338 && last != nullptr &&
        (std::holds_alternative<Exp::Operator>(*last) ||
         std::holds_alternative<Exp::Identifier>(*last))) {
      std::string symbol = std::holds_alternative<Exp::Operator>(*last)
                               ? std::get<Exp::Operator>(*last).text
                               : std::get<Exp::Identifier>(*last).text;
      *last = Exp::Operator{symbol + utf8(c)};
      continue;
    }
    Exp e = parse_char(c);
    // Spaces side by side are one space of their summed width.
    if (const auto* space = std::get_if<Exp::Space>(&e); space && last != nullptr) {
      if (const auto* before = std::get_if<Exp::Space>(last)) {
        if (auto sum = add_widths(*before, *space)) {
          *last = *sum;
          continue;
        }
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Fractions, boxes, scripts

Exps parse_fraction(const Node& node) {
  auto num = parse_child_node(node, "num");
  auto den = parse_child_node(node, "den");
  if (!num || !den) return {};
  const std::string* type = property_value(node, "fPr", "type");
  auto kind = ast::FracKind::Normal;
  if (type != nullptr && *type == "noBar") kind = ast::FracKind::NoLine;
  if (type != nullptr && *type == "lin") kind = ast::FracKind::Inline;
  return one(Exp::Frac{std::move(*num), std::move(*den), kind});
}

// A box holding a fraction alone is the fraction in display style, as the
// writer sets "\dfrac" and the inside of "\dbinom".
Exps parse_box(const Node& node) {
  auto content = parse_child_node(node, "e");
  if (!content) return {};
  if (node.value == "borderBox") return one(Exp::Boxed{std::move(*content)});
  if (auto* frac = std::get_if<Exp::Frac>(&*content)) {
    if (frac->kind == ast::FracKind::Normal) frac->kind = ast::FracKind::Display;
    if (frac->kind == ast::FracKind::NoLine) frac->kind = ast::FracKind::DisplayNoLine;
  }
  return one(std::move(*content));
}

Exps parse_superscript(const Node& node) {
  auto base = parse_child_node(node, "e");
  auto sup = parse_child_node(node, "sup");
  if (!base || !sup) return {};
  return one(Exp::Superscript{std::move(*base), std::move(*sup)});
}

Exps parse_subscript(const Node& node) {
  auto base = parse_child_node(node, "e");
  auto sub = parse_child_node(node, "sub");
  if (!base || !sub) return {};
  return one(Exp::Subscript{std::move(*base), std::move(*sub)});
}

Exps parse_subsup(const Node& node) {
  auto base = parse_child_node(node, "e");
  auto sub = parse_child_node(node, "sub");
  auto sup = parse_child_node(node, "sup");
  if (!base || !sub || !sup) return {};
  return one(Exp::SubSup{std::move(*base), std::move(*sub), std::move(*sup)});
}

// ---------------------------------------------------------------------------
// Bars, accents, group characters, limits, phantoms, functions

Exps parse_bar(const Node& node) {
  auto base = parse_child_node(node, "e");
  if (!base) return {};
  if (value_or(property_value(node, "barPr", "pos"), "bot") == "top") {
    return one(Exp::Over{std::move(*base), Exp(Exp::OverBracket{utf8(0x0305)}), 0});
  }
  return one(Exp::Under{std::move(*base), Exp(Exp::UnderBracket{utf8(0x0332)}), 0});
}

Exps parse_acc(const Node& node) {
  auto base = parse_child_node(node, "e");
  if (!base) return {};
  std::string accent = value_or(property_value(node, "accPr", "chr"), utf8(0x0302));
  return one(Exp::Over{std::move(*base), Exp(Exp::Accent{std::move(accent)}), 0});
}

// Without "chr" or "pos" a group character is the bottom curly bracket placed
// below, the defaults of the format, which word processors leave out.
Exps parse_group_chr(const Node& node) {
  std::string chr = utf8(0x23DF);
  std::string pos = "bot";
  if (const Node* props = node.first_child("groupChrPr")) {
    for (const Node& child : props->children) {
      const std::string* val = child.attribute("val");
      if (val == nullptr) continue;
      if (child.is_element("chr")) chr = *val;
      if (child.is_element("pos")) pos = *val;
    }
  }
  auto base = parse_child_node(node, "e");
  if (!base) return {};
  if (pos == "bot")
    return one(Exp::Under{std::move(*base), Exp(Exp::UnderBracket{std::move(chr)}), 0});
  return one(Exp::Over{std::move(*base), Exp(Exp::OverBracket{std::move(chr)}), 0});
}

Exps parse_limit_lower(const Node& node) {
  auto base = parse_child_node(node, "e");
  auto lim = parse_child_node(node, "lim");
  if (!base || !lim) return {};
  return one(Exp::Under{std::move(*base), std::move(*lim), 1});
}

Exps parse_limit_upper(const Node& node) {
  auto base = parse_child_node(node, "e");
  auto lim = parse_child_node(node, "lim");
  if (!base || !lim) return {};
  return one(Exp::Over{std::move(*base), std::move(*lim), 1});
}

Exps parse_phantom(const Node& node) {
  auto content = parse_child_node(node, "e");
  if (!content) return {};
  return one(Exp::Phantom{std::move(*content)});
}

namespace {

Exps function_name_part(const Node& node);

// A letter that a name spells as itself or as a command without an
// argument: no styled letter ("\\mathbb{R}") and no accent.
bool is_name_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(static_cast<char>(c));
  if (!std::holds_alternative<Exp::Identifier>(parse_char(c)) || symbols::get_font(c)) return false;
  const auto kind = symbols::get_symbol_type(c);
  if (kind == symbols::SymbolClass::Accent || kind == symbols::SymbolClass::OverBracket ||
      kind == symbols::SymbolClass::UnderBracket || kind == symbols::SymbolClass::Radical)
    return false;
  const std::optional<std::string> spelling = symbols::get_symbol_command(c);
  return !spelling || spelling->find('{') == std::string::npos;
}

// Whether a text holds letters and nothing but such letters, digits and
// blanks.
bool is_word(std::string_view text) {
  bool letter = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = unicode_text::next_code_point(text, pos);
    if (is_name_letter(c)) {
      letter = true;
    } else if (c != ' ' && !(c >= '0' && c <= '9')) {
      return false;
    }
  }
  return letter;
}

// A run of a function's name: its whole text is the name ("f", "sgn",
// "arg max") when it is a word in upright or italic letters; any other run
// reads as it does elsewhere.
Exps function_name_run(const Node& run) {
  const RunProperties props = run_properties(run);
  const ast::MathFont font = run_font(props.script, props.style);
  std::optional<std::string> text = run_text(run);
  const bool plain = font == ast::MathFont::Normal || font == ast::MathFont::Italic;
  if (!text || props.normal_text || !plain || !(text->empty() || is_word(*text))) {
    return parse_run(run);
  }
  return one(Exp::Function{std::move(*text)});
}

// A limit construct around a function's name: its base is a name too.
Exps limited_function_name(const Node& node, bool lower) {
  const Node* base = node.first_child("e");
  auto lim = parse_child_node(node, "lim");
  if (base == nullptr || !lim) return {};
  Exp name = single_or_group(function_name_part(*base));
  if (lower) return one(Exp::Under{std::move(name), std::move(*lim), 1});
  return one(Exp::Over{std::move(name), std::move(*lim), 1});
}

// The name of a function: its runs are names, and so are the bases of the
// limits under or over it ("\lim_{h \to 0}" is a name over its limit).
Exps function_name_part(const Node& node) {
  Exps out;
  for (const Node& child : node.children) {
    Exps part;
    if (child.is_element("r")) {
      part = function_name_run(child);
    } else if (child.is_element("limLow") || child.is_element("limUpp")) {
      part = limited_function_name(child, child.is_element("limLow"));
    } else {
      part = parse_node(child);
    }
    std::move(part.begin(), part.end(), std::back_inserter(out));
  }
  return out;
}

}  // namespace

// A function: its name, then its argument unless that is empty.
Exps parse_function(const Node& node) {
  const Node* name = node.first_child("fName");
  auto argument = parse_child_node(node, "e");
  if (name == nullptr || !argument) return {};
  Exps parts = function_name_part(*name);
  if (lone_placeholder(parts)) parts.clear();
  Exps out;
  if (!parts.empty()) out.push_back(single_or_group(std::move(parts)));
  if (!is_empty_group(*argument)) out.push_back(std::move(*argument));
  return out;
}

// ---------------------------------------------------------------------------
// Radicals, delimiters, n-ary operators, matrices, equation arrays

Exps parse_sqrt(const Node& node) {
  auto degree = parse_child_node(node, "deg");
  auto radicand = parse_child_node(node, "e");
  if (!radicand) return {};
  if (!degree || is_empty_group(*degree)) return one(Exp::Sqrt{std::move(*radicand)});
  return one(Exp::Root{std::move(*degree), std::move(*radicand)});
}

namespace {

// Whether an element holds nothing but empty runs or the placeholder.
bool holds_nothing(const Node& node) {
  for (const Node& child : node.children) {
    if (!child.is_element()) continue;
    Exps content = parse_node(child);
    if (!content.empty() && !lone_placeholder(content)) return false;
  }
  return true;
}

// The only child element of an element, or none.
const Node* only_element(const Node& node) {
  const Node* only = nullptr;
  for (const Node& child : node.children) {
    if (!child.is_element() || child.is_element("ctrlPr")) continue;
    if (child.value.ends_with("Pr")) continue;
    if (only != nullptr) return nullptr;
    only = &child;
  }
  return only;
}

bool is_on(const std::string* value) {
  return value != nullptr && (*value == "on" || *value == "1" || *value == "true");
}

struct Strut {
  std::size_t rows = 0;  // 0: no strut
  bool transparent = false;
};

// The strut that an "e" of a sized delimiter holds: a hidden phantom of no
// width around a column of empty rows; no strut for anything else.
Strut strut_of(const Node& e) {
  const Node* phantom = only_element(e);
  if (phantom == nullptr || !phantom->is_element("phant")) return {};
  const std::string* show = property_value(*phantom, "phantPr", "show");
  if (show == nullptr || is_on(show) || !is_on(property_value(*phantom, "phantPr", "zeroWid")))
    return {};
  const Node* inner = phantom->first_child("e");
  const Node* column = inner == nullptr ? nullptr : only_element(*inner);
  if (column == nullptr || !column->is_element("eqArr")) return {};
  Strut strut;
  for (const Node& row : column->children) {
    if (!row.is_element("e")) continue;
    if (!holds_nothing(row)) return {};
    ++strut.rows;
  }
  strut.transparent = is_on(property_value(*phantom, "phantPr", "transp"));
  return strut;
}

// A delimiter of the \big family as the writer sets it: the delimiter on
// one side of a strut, whose rows give the size; a transparent strut makes
// a delimiter without a side.
std::optional<Exp> sized_delimiter(const Node& node, const std::string& open,
                                   const std::string& close) {
  const Node* e = nullptr;
  for (const Node& child : node.children) {
    if (!child.is_element("e")) continue;
    if (e != nullptr) return std::nullopt;
    e = &child;
  }
  if (e == nullptr || open.empty() == close.empty()) return std::nullopt;
  const Strut strut = strut_of(*e);
  if (strut.rows == 0 || strut.rows > 4) return std::nullopt;
  constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> SIZES = {
      {{6, 5}, {9, 5}, {12, 5}, {3, 1}}};
  const auto [numerator, denominator] = SIZES.at(strut.rows - 1);
  const ast::Side side = strut.transparent ? ast::Side::None
                         : open.empty()    ? ast::Side::Right
                                           : ast::Side::Left;
  return Exp::Sized{Exp(Exp::Operator{open.empty() ? close : open}), numerator, denominator, side};
}

}  // namespace

// Every "e" child is an argument; the arguments after the first follow a
// separator item holding the "sepChr" character ("|" by default).
Exps parse_delimited(const Node& node) {
  std::string open = "(";
  std::string close = ")";
  std::string separator = "|";
  if (const Node* props = node.first_child("dPr")) {
    for (const Node& child : props->children) {
      const std::string* val = child.attribute("val");
      const std::string text = val != nullptr ? *val : std::string();
      if (child.is_element("begChr")) open = text;
      if (child.is_element("endChr")) close = text;
      if (child.is_element("sepChr")) separator = text;
    }
  }
  if (auto sized = sized_delimiter(node, open, close)) return one(std::move(*sized));
  // A delimiter on one side of no content at all is that delimiter alone,
  // as an editor keeps a sized one without its strut.
  if (node.first_child("e") == nullptr && open.empty() != close.empty())
    return one(Exp::Operator{open.empty() ? close : open});
  std::vector<ast::Either> items;
  bool first = true;
  for (const Node& child : node.children) {
    if (!child.is_element("e")) continue;
    if (!first) items.emplace_back(ast::Either::Left{separator});
    Exps content = parse_node(child);
    if (lone_placeholder(content)) content.clear();
    append_items(items, std::move(content));
    first = false;
  }
  return one(Exp::Delimited{std::move(open), std::move(close), std::move(items)});
}

Exps parse_nary(const Node& node) {
  auto operand = parse_child_node(node, "e");
  auto sub = parse_child_node(node, "sub");
  auto sup = parse_child_node(node, "sup");
  if (!operand || (!sub && !sup)) return {};
  if (!sup) return one(Exp::Under{std::move(*operand), std::move(*sub), 1});
  if (!sub) return one(Exp::Over{std::move(*operand), std::move(*sup), 1});
  // A hidden limit is an empty one.
  const auto hidden = [&](std::string_view property) {
    const std::string* value = property_value(node, "naryPr", property);
    return value != nullptr && (*value == "on" || *value == "1" || *value == "true");
  };
  if (hidden("subHide")) sub = Exp(Exp::Group{});
  if (hidden("supHide")) sup = Exp(Exp::Group{});

  Exp op = Exp::Operator{value_or(property_value(node, "naryPr", "chr"), utf8(0x222B))};
  const std::string* location = property_value(node, "naryPr", "limLoc");
  // Without a location the limits stand where TeX puts them: below and above
  // a sum or a union, beside an integral.
  const auto* symbol = std::get_if<Exp::Operator>(&op);
  std::size_t pos = 0;
  const bool stacks =
      symbol != nullptr && !symbol->text.empty() &&
      readers::tex::token::is_big_operator(unicode_text::next_code_point(symbol->text, pos)) &&
      pos == symbol->text.size();
  Exps out;
  if (location != nullptr ? *location == "undOvr" : stacks) {
    out.push_back(Exp::UnderOver{std::move(op), std::move(*sub), std::move(*sup), 1});
  } else {
    out.push_back(Exp::SubSup{std::move(op), std::move(*sub), std::move(*sup)});
  }
  if (!is_empty_group(*operand)) out.push_back(std::move(*operand));
  return out;
}

namespace {

bool is_rule_cell(const Exps& cell) {
  const auto* op = cell.size() == 1 ? std::get_if<Exp::Operator>(&cell.front()) : nullptr;
  return op != nullptr && op->text == "\u2502";
}

// The columns of a centred alignment whose every cell holds the rule
// character alone become column rules ("{c|c}"), as the writer sets them.
void read_column_rules(Exp::Matrix& matrix) {
  if (matrix.rows.empty()) return;
  // Columns without properties (an editor's copy leaves them out) are
  // centred.
  std::vector<std::uint8_t> codes = matrix.alignments;
  for (const auto& row : matrix.rows) codes.resize(std::max(codes.size(), row.size()), 1);
  bool any = false;
  for (std::size_t column = codes.size(); column-- > 0;) {
    if (codes[column] != 1) continue;
    const bool rule = std::ranges::all_of(matrix.rows, [&](const std::vector<Exps>& row) {
      return column < row.size() && is_rule_cell(row[column]);
    });
    if (!rule) continue;
    codes[column] = ast::COLUMN_RULE;
    any = true;
    for (auto& row : matrix.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(column));
  }
  if (any) matrix.alignments = std::move(codes);
}

}  // namespace

Exps parse_matrix(const Node& node) {
  Exp::Matrix matrix;
  matrix.alignments = matrix_alignments(node);
  for (const Node& row : node.children) {
    if (!row.is_element("mr")) continue;
    std::vector<Exps>& cells = matrix.rows.emplace_back();
    for (const Node& cell : row.children) {
      if (!cell.is_element("e")) continue;
      Exps content = parse_node(cell);
      if (is_zero_space(content)) content.clear();
      cells.push_back(std::move(content));
    }
  }
  read_column_rules(matrix);
  return one(std::move(matrix));
}

Exps parse_equations_array(const Node& node) {
  Exp::Matrix matrix;
  matrix.alignments = {2, 0};
  for (const Node& row : node.children) {
    if (!row.is_element("e")) continue;
    std::vector<Exps>& cells = matrix.rows.emplace_back(1);
    for (Exp& e : parse_node(row)) {
      if (is_ampersand(e)) {
        cells.emplace_back();
      } else {
        cells.back().push_back(std::move(e));
      }
    }
  }
  return one(std::move(matrix));
}

}  // namespace mirvel::mather::readers::omml
