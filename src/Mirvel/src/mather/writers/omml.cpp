/*
 * Turns a parsed math expression tree into OMML, the Office math markup, and prints it as indented
 * XML. A rewriting pass first pairs n-ary operators that carry limits with the expression that
 * follows them in their list; Mapper then builds a tree of Node elements from the result, and
 * serialize_element writes that tree out. format_omml runs the three stages in this order, while
 * format_exp does the mapping alone and relies on its caller for the pairing. The pairing travels
 * from the first stage to the second as an ordinary two-item Group, so the code that builds this
 * shape and the code that recognises it have to change together.
 */
#include "mirvel/mather/writers/omml.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>

#include "mirvel/mather/readers/tex/error.hpp"
#include "mirvel/mather/symbols.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::mather::writers::omml {

namespace {

using ast::Either;
using ast::Exp;
using ast::Exps;
using ast::MathFont;

// The limit is the TeX reader's own, so both tree walks here, process_at and Mapper::format, stop
// by the same constant.
constexpr int MAX_DEPTH = readers::tex::error::MAX_DEPTH;

// An empty Group stands for "no expression": with_both_limits puts it in place of a missing limit,
// and Mapper::nary reads it back as a limit to hide.
bool is_empty_group(const Exp& e) {
  const auto* group = std::get_if<Exp::Group>(&e);
  return group != nullptr && group->items.empty();
}

// Looks only at the shape, two limits on a base; whether the base is an n-ary symbol is a separate
// test.
bool is_paired_operator(const Exp& e) {
  return std::holds_alternative<Exp::SubSup>(e) || std::holds_alternative<Exp::UnderOver>(e);
}

// The base of a SubSup or UnderOver.
const Exp& limits_base(const Exp& e) {
  // Callers check is_paired_operator first, because std::get throws std::bad_variant_access for
  // any other kind of expression.
  if (const auto* s = std::get_if<Exp::SubSup>(&e)) return *s->base;
  return *std::get<Exp::UnderOver>(e).base;
}

// Builds the two-item group that Mapper's map(Group) recognises as operator and body. The items
// are pushed one by one since an initializer list would copy both subtrees.
Exp pair(Exp op, Exp body) {
  Exps items;
  items.push_back(std::move(op));
  items.push_back(std::move(body));
  return Exp::Group{std::move(items)};
}

// ---- the big-operator pass ----

// Rewrites the expression; below MAX_DEPTH levels it leaves the subtree as it
// is (the parser never builds trees that deep).
Exp process_at(Exp exp, int depth);

// An n-ary operator with one limit, as one with both whose other limit is
// empty: "\int_X" is an n-ary operator like "\int_0^1".
Exp with_both_limits(Exp item) {
  const auto nary_base = [](const ast::Child& base) { return nary_symbol(*base).has_value(); };
  // Under and Over become UnderOver, while the script forms become SubSup. The difference matters
  // later, as the mapping writes UnderOver with limits above and below ("undOvr") and SubSup with
  // limits at the side ("subSup").
  if (auto* e = std::get_if<Exp::Under>(&item); e && nary_base(e->base))
    return Exp::UnderOver{std::move(e->base), std::move(e->under), Exp(Exp::Group{}), e->flag};
  if (auto* e = std::get_if<Exp::Over>(&item); e && nary_base(e->base))
    return Exp::UnderOver{std::move(e->base), Exp(Exp::Group{}), std::move(e->over), e->flag};
  if (auto* e = std::get_if<Exp::Subscript>(&item); e && nary_base(e->base))
    return Exp::SubSup{std::move(e->base), std::move(e->sub), Exp(Exp::Group{})};
  if (auto* e = std::get_if<Exp::Superscript>(&item); e && nary_base(e->base))
    return Exp::SubSup{std::move(e->base), Exp(Exp::Group{}), std::move(e->sup)};
  // An n-ary operator with no limits also ends here unchanged, so it is not paired and is later
  // written as a plain operator run.
  return item;
}

// Gives each n-ary operator with limits the one item after it as its body. For "\int_0^1 x d" the
// list SubSup, x, d becomes Group{SubSup, x}, d: only x moves into the pair.
Exps process_vec_at(Exps exps, int depth) {
  // Children are rewritten before pairing, so the pairs built below need no second visit.
  for (Exp& item : exps) item = process_at(std::move(item), depth);
  std::deque<Exp> tail;
  // Going from right to left means the item at the front of tail is already finished. In "\sum_i
  // \sum_j a" the inner sum takes a first, and the outer sum then takes that whole pair as its
  // body.
  for (auto it = exps.rbegin(); it != exps.rend(); ++it) {
    Exp item = with_both_limits(std::move(*it));
    if (is_paired_operator(item) && nary_symbol(limits_base(item))) {
      // An operator at the end of the list keeps an empty body, which the mapping fills with a
      // placeholder run.
      Exp body = Exp::Group{};
      if (!tail.empty()) {
        body = std::move(tail.front());
        tail.pop_front();
      }
      item = pair(std::move(item), std::move(body));
    }
    tail.push_front(std::move(item));
  }
  return Exps(std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
}

// The same right-to-left pairing for the contents of a Delimited, where Right holds an expression
// and Left a separator. It pairs any SubSup or UnderOver without asking for an n-ary base; when
// the base is not an Operator, Mapper::nary declines and the two items are written side by side as
// before.
std::vector<Either> process_delim_items(std::vector<Either> items) {
  std::deque<Either> tail;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Either item = std::move(*it);
    if (auto* right = std::get_if<Either::Right>(&item))
      right->exp = with_both_limits(std::move(right->exp));
    if (auto* right = std::get_if<Either::Right>(&item); right && is_paired_operator(right->exp)) {
      Exp body = Exp::Group{};
      // A separator ends the reach of an operator: with a Left next in line the body stays empty
      // and the separator stays in the list.
      if (!tail.empty() && std::holds_alternative<Either::Right>(tail.front())) {
        body = std::move(std::get<Either::Right>(tail.front()).exp);
        tail.pop_front();
      }
      right->exp = pair(std::move(right->exp), std::move(body));
    }
    tail.push_front(std::move(item));
  }
  return std::vector<Either>(std::make_move_iterator(tail.begin()),
                             std::make_move_iterator(tail.end()));
}

// The subtree is moved into process_at and the result moved back into the same slot, so the parent
// keeps its child and nothing is copied on the way.
void process_child(ast::Child& child, int depth) {
  *child = process_at(std::move(*child), depth);
}

// Walks down by expression kind and edits the node in place. Kinds without a branch, such as
// Number or Identifier, hold nothing to rewrite and come back unchanged; a new kind with child
// expressions needs a branch here, or operators inside it are not paired.
Exp process_at(Exp exp, int depth) {
  if (depth > MAX_DEPTH) return exp;
  const int next = depth + 1;
  std::visit(
      [&](auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Exp::Group> || std::is_same_v<T, Exp::Styled>) {
          e.items = process_vec_at(std::move(e.items), next);
        } else if constexpr (std::is_same_v<T, Exp::Delimited>) {
          // Each expression is rewritten on its own first, because process_delim_items only pairs
          // neighbours and does not go down into them.
          for (Either& item : e.items) {
            if (auto* right = std::get_if<Either::Right>(&item))
              right->exp = process_at(std::move(right->exp), next);
          }
          e.items = process_delim_items(std::move(e.items));
        } else if constexpr (std::is_same_v<T, Exp::Matrix>) {
          // Each cell is a list of its own, so an operator at the end of one cell cannot take its
          // body from the next.
          for (auto& row : e.rows)
            for (Exps& cell : row) cell = process_vec_at(std::move(cell), next);
        } else if constexpr (std::is_same_v<T, Exp::Subscript>) {
          process_child(e.base, next), process_child(e.sub, next);
        } else if constexpr (std::is_same_v<T, Exp::Superscript>) {
          process_child(e.base, next), process_child(e.sup, next);
        } else if constexpr (std::is_same_v<T, Exp::SubSup>) {
          process_child(e.base, next), process_child(e.sub, next), process_child(e.sup, next);
        } else if constexpr (std::is_same_v<T, Exp::Over>) {
          process_child(e.base, next), process_child(e.over, next);
        } else if constexpr (std::is_same_v<T, Exp::Under>) {
          process_child(e.base, next), process_child(e.under, next);
        } else if constexpr (std::is_same_v<T, Exp::UnderOver>) {
          process_child(e.base, next), process_child(e.under, next), process_child(e.over, next);
        } else if constexpr (std::is_same_v<T, Exp::Phantom> || std::is_same_v<T, Exp::Boxed>) {
          process_child(e.content, next);
        } else if constexpr (std::is_same_v<T, Exp::Frac>) {
          process_child(e.numerator, next), process_child(e.denominator, next);
        } else if constexpr (std::is_same_v<T, Exp::Root>) {
          process_child(e.degree, next), process_child(e.radicand, next);
        } else if constexpr (std::is_same_v<T, Exp::Sqrt>) {
          process_child(e.radicand, next);
        } else if constexpr (std::is_same_v<T, Exp::Sized>) {
          process_child(e.delimiter, next);
        }
      },
      static_cast<ast::ExpVariant&>(exp));
  return exp;
}

// ---- the mapping ----

Node element(std::string name) {
  return Node(std::move(name));
}

// OMML properties carry their setting in m:val, so valued("m:sty", "p") is written as <m:sty
// m:val="p" />.
Node valued(std::string name, std::string value) {
  return Node(std::move(name)).with_attribute("m:val", std::move(value));
}

Node text_element(std::string text) {
  return Node("m:t").with_text(std::move(text));
}

// Without m:rPr the run takes the default math style, which sets letters in italics. set_style can
// add properties afterwards.
Node plain_run(std::string text) {
  return element("m:r").with_child(text_element(std::move(text)));
}

// A zero-width space gives the run content that takes no room. It fills in for an empty argument,
// an empty cell or segment, and a subtree cut off at the depth limit.
Node placeholder_run() {
  return plain_run("\u200B");
}

Node make_run() {
  return element("m:r").with_child(element("m:rPr").with_child(valued("m:sty", "p")));
}

// The style "p" switches off math italics, as function names and operators need.
Node upright_run(std::string text) {
  return make_run().with_child(text_element(std::move(text)));
}

// The two properties are independent: sty gives weight and slant (p plain, b bold, i italic, bi
// both), scr picks the alphabet.
struct FontStyle {
  const char* sty;
  const char* scr;  // null: none
};

FontStyle font_style(MathFont font) {
  // Rows are found by the numeric value of MathFont, so their order has to match the enum: value 8
  // gives "bi" with no script. A new font needs a row at its own position, and at() throws
  // std::out_of_range for a value past the last one.
  static constexpr std::array<FontStyle, 14> styles = {{
      {"p", nullptr},          // Normal
      {"b", nullptr},          // Bold
      {"i", nullptr},          // Italic
      {"p", "monospace"},      // Monospace
      {"p", "sans-serif"},     // SansSerif
      {"p", "double-struck"},  // DoubleStruck
      {"p", "script"},         // Script
      {"p", "fraktur"},        // Fraktur
      {"bi", nullptr},         // BoldItalic
      {"b", "sans-serif"},     // SansSerifBold
      {"bi", "sans-serif"},    // SansSerifBoldItalic
      {"b", "script"},         // BoldScript
      {"b", "fraktur"},        // BoldFraktur
      {"i", "sans-serif"},     // SansSerifItalic
  }};
  return styles.at(static_cast<std::size_t>(font));
}

// Run properties for a font on a run; other elements pass unchanged. A run
// holds at most one m:rPr: when it already has one, the new font replaces the
// old style and script and a plain-text m:nor is kept.
Node set_style(MathFont font, bool plain_text, Node node) {
  if (node.name != "m:r") return node;
  auto existing = std::ranges::find(node.children, std::string("m:rPr"), &Node::name);
  // This has to be read before the old properties are overwritten further down, or the plain-text
  // mark would be lost.
  const bool had_nor =
      existing != node.children.end() &&
      std::ranges::any_of(existing->children, [](const Node& c) { return c.name == "m:nor"; });
  const FontStyle style = font_style(font);
  Node properties("m:rPr");
  const bool normal_text = plain_text || had_nor;
  if (normal_text) properties = std::move(properties).with_child(element("m:nor"));
  // Beside m:nor the schema allows no script and no style: normal text keeps
  // only a style other than plain, its one formatting a reader can show.
  if (style.scr != nullptr && !normal_text)
    properties = std::move(properties).with_child(valued("m:scr", style.scr));
  // Plain text in the normal font thus gets m:nor alone, and bold plain text gets m:nor followed
  // by sty "b".
  if (!normal_text || std::string_view(style.sty) != "p")
    properties = std::move(properties).with_child(valued("m:sty", style.sty));
  if (existing != node.children.end()) {
    *existing = std::move(properties);
  } else {
    // Run properties have to stand before the text and before a w:rPr, hence the insertion at the
    // front.
    node.children.insert(node.children.begin(), std::move(properties));
  }
  return node;
}

// Picks the Unicode space nearest to a width given as a fraction of an em. Integer division
// truncates: 1/6 gives 16 and a thin space, 2/9 gives 22 and U+2005, 5/18 gives 27 and U+2004, 1/1
// gives 100 and U+2001, and 2/1 gives 200 and two of them.
std::string space_text(std::int32_t numerator, std::int32_t denominator) {
  // Widths in hundredths of an em, in 64 bits so no numerator overflows; a
  // zero denominator (which no reader makes) counts as no space.
  const std::int64_t w = denominator == 0 ? 0 : std::int64_t{numerator} * 100 / denominator;
  // Negative widths end here too, since a run cannot move text backwards.
  if (w <= 0) return "\u200B";
  if (w <= 17) return "\u2009";
  if (w <= 23) return "\u2005";
  if (w <= 50) return "\u2004";
  if (w <= 180) return "\u2001";
  return "\u2001\u2001";
}

// Maps expressions to elements through one map() overload for each expression kind, chosen by
// std::visit, so a new kind needs its own overload. The overloads call back into format() for
// their children, which keeps the depth count right.
class Mapper {
 public:
  // The result is a list because a Group or Styled can yield several sibling nodes, or none; the
  // caller places them in whatever element it is building.
  std::vector<Node> format(const Exp& exp) {
    // Beyond the limit the subtree is replaced by a placeholder and not reported as an error, so
    // the surrounding markup stays complete.
    if (depth_ >= MAX_DEPTH) return {placeholder_run()};
    ++depth_;
    std::vector<Node> out = std::visit([this](const auto& e) { return map(e); },
                                       static_cast<const ast::ExpVariant&>(exp));
    --depth_;
    return out;
  }

  // The nodes of a list of expressions; an empty group beside others writes
  // nothing ("\mathring{}" is the accent alone), the placeholder of an empty
  // argument is for a group on its own.
  std::vector<Node> all(const Exps& exps) {
    std::vector<Node> out;
    for (const Exp& e : exps) {
      if (exps.size() > 1 && is_empty_group(e)) continue;
      std::ranges::move(format(e), std::back_inserter(out));
    }
    return out;
  }

 private:
  std::vector<Node> cell(const Exps& exps) {
    std::vector<Node> out = all(exps);
    // The list can be empty not only for a cell without expressions, but also for one that holds
    // several empty groups, which all() leaves out, or a Styled without items.
    if (out.empty()) out.push_back(placeholder_run());
    return out;
  }

  Node wrap(std::string name, const Exp& exp) {
    return element(std::move(name)).with_children(format(exp));
  }

  // Returning {node} would go through an initializer list and copy the node with its whole
  // subtree; push_back moves it.
  static std::vector<Node> one(Node node) {
    std::vector<Node> out;
    out.push_back(std::move(node));
    return out;
  }

  // Builds m:nary, or returns nothing when the base is not an Operator, so that the caller can
  // write the items as an ordinary list. A hidden limit still gets its m:sub or m:sup element: for
  // "\int_X" subHide is "off", supHide is "on", and m:sup holds a placeholder.
  std::optional<Node> nary(std::string location, const Exp& op, const Exp& lower, const Exp& upper,
                           const Exp& body) {
    const auto* symbol = std::get_if<Exp::Operator>(&op);
    if (symbol == nullptr) return std::nullopt;
    Node properties = element("m:naryPr")
                          .with_child(valued("m:chr", symbol->text))
                          .with_child(valued("m:limLoc", std::move(location)))
                          .with_child(valued("m:subHide", is_empty_group(lower) ? "on" : "off"))
                          .with_child(valued("m:supHide", is_empty_group(upper) ? "on" : "off"));
    return element("m:nary")
        .with_child(std::move(properties))
        .with_child(wrap("m:sub", lower))
        .with_child(wrap("m:sup", upper))
        .with_child(wrap("m:e", body));
  }

  std::vector<Node> map(const Exp::Group& g) {
    if (g.items.empty()) return one(placeholder_run());
    // The test is on shape alone, so any group of two whose first item is a SubSup or UnderOver on
    // an Operator base becomes m:nary, whether pair() made it or it was there before.
    if (g.items.size() == 2) {
      std::optional<Node> node;
      if (const auto* s = std::get_if<Exp::SubSup>(&g.items[0])) {
        node = nary("subSup", *s->base, *s->sub, *s->sup, g.items[1]);
      } else if (const auto* u = std::get_if<Exp::UnderOver>(&g.items[0])) {
        node = nary("undOvr", *u->base, *u->under, *u->over, g.items[1]);
      }
      if (node) return one(std::move(*node));
    }
    return all(g.items);
  }
  // Only the delimiter itself reaches the output.
  std::vector<Node> map(const Exp::Sized& s) { return format(*s.delimiter); }
  // A styled run of letters is one run ("\mathrm{Tr}" is the run "Tr"), as
  // an upright name is.
  std::vector<Node> map(const Exp::Styled& s) {
    std::vector<Node> out;
    std::string letters;
    const auto flush = [&] {
      // std::exchange hands over the collected letters and leaves the buffer empty, so the next
      // stretch of letters starts afresh.
      if (!letters.empty())
        out.push_back(set_style(s.font, false, plain_run(std::exchange(letters, {}))));
    };
    for (const Exp& item : s.items) {
      // A name with a leading backslash is kept out of the joined letters because map(Identifier)
      // gives it a coloured run of its own.
      if (const auto* i = std::get_if<Exp::Identifier>(&item); i && !i->text.starts_with('\\')) {
        letters += i->text;
        continue;
      }
      // Letters collected so far go out before the next item, which keeps the order. Identifiers T
      // and r followed by the number 2 give the runs "Tr" and "2".
      flush();
      // The font is applied after the item has been mapped, so with nested styles the outermost
      // one wins on a run.
      for (Node& node : format(item)) out.push_back(set_style(s.font, false, std::move(node)));
    }
    flush();
    return out;
  }
  std::vector<Node> map(const Exp::Number& n) { return one(plain_run(n.text)); }
  std::vector<Node> map(const Exp::Identifier& i) {
    if (!i.text.starts_with('\\')) return one(plain_run(i.text));
    // A command without meaning is shown in red.
    Node color = element("w:rPr").with_child(element("w:color").with_attribute("w:val", "FF0000"));
    return one(element("m:r").with_child(std::move(color)).with_child(text_element(i.text)));
  }
  std::vector<Node> map(const Exp::Function& f) { return one(upright_run(f.text)); }
  std::vector<Node> map(const Exp::Operator& o) { return one(upright_run(o.text)); }
  std::vector<Node> map(const Exp::Accent& a) { return one(upright_run(a.text)); }
  std::vector<Node> map(const Exp::OverBracket& b) { return one(upright_run(b.text)); }
  std::vector<Node> map(const Exp::UnderBracket& b) { return one(upright_run(b.text)); }
  std::vector<Node> map(const Exp::Space& s) {
    return one(plain_run(space_text(s.numerator, s.denominator)));
  }
  std::vector<Node> map(const Exp::Subscript& s) {
    return one(
        element("m:sSub").with_child(wrap("m:e", *s.base)).with_child(wrap("m:sub", *s.sub)));
  }
  std::vector<Node> map(const Exp::Superscript& s) {
    return one(
        element("m:sSup").with_child(wrap("m:e", *s.base)).with_child(wrap("m:sup", *s.sup)));
  }
  std::vector<Node> map(const Exp::SubSup& s) {
    return one(element("m:sSubSup")
                   .with_child(wrap("m:e", *s.base))
                   .with_child(wrap("m:sub", *s.sub))
                   .with_child(wrap("m:sup", *s.sup)));
  }
  std::vector<Node> map(const Exp::Over& o) { return one(over(*o.base, *o.over)); }
  std::vector<Node> map(const Exp::Under& u) {
    return one(under(element("m:e").with_children(format(*u.base)), *u.under));
  }
  // The upper part is applied first and the result becomes the base of the lower one. A base x
  // with a above and b below gives an m:limLow whose m:e holds an m:limUpp of x and a.
  std::vector<Node> map(const Exp::UnderOver& u) {
    return one(under(element("m:e").with_child(over(*u.base, *u.over)), *u.under));
  }
  std::vector<Node> map(const Exp::Phantom& p) {
    return one(element("m:phant")
                   .with_child(element("m:phantPr").with_child(valued("m:show", "off")))
                   .with_child(wrap("m:e", *p.content)));
  }
  std::vector<Node> map(const Exp::Boxed& b) {
    return one(element("m:borderBox").with_child(wrap("m:e", *b.content)));
  }
  std::vector<Node> map(const Exp::Frac& f) {
    // "lin" sets the fraction on one line, "noBar" stacks it without a rule as in a binomial, and
    // any other kind gets the usual bar.
    const char* type = f.kind == ast::FracKind::Inline   ? "lin"
                       : f.kind == ast::FracKind::NoLine ? "noBar"
                                                         : "bar";
    return one(element("m:f")
                   .with_child(element("m:fPr").with_child(valued("m:type", type)))
                   .with_child(wrap("m:num", *f.numerator))
                   .with_child(wrap("m:den", *f.denominator)));
  }
  std::vector<Node> map(const Exp::Root& r) {
    return one(
        element("m:rad").with_child(wrap("m:deg", *r.degree)).with_child(wrap("m:e", *r.radicand)));
  }
  // The schema asks for m:deg even in a square root, so it is written empty and hidden by degHide.
  std::vector<Node> map(const Exp::Sqrt& s) {
    return one(element("m:rad")
                   .with_child(element("m:radPr").with_child(valued("m:degHide", "on")))
                   .with_child(element("m:deg"))
                   .with_child(wrap("m:e", *s.radicand)));
  }
  // Splits the contents at the separators into one m:e per segment. For a, Left "|", b the
  // segments are {a} and {b}; starting with one segment means n separators give n + 1, and a
  // segment without content gets a placeholder from cell().
  std::vector<Node> map(const Exp::Delimited& d) {
    std::vector<Exps> segments(1);
    std::optional<std::string> separator;
    for (const Either& item : d.items) {
      if (const auto* left = std::get_if<Either::Left>(&item)) {
        // An m:d has a single separator character, so the first one found is used and later ones
        // only begin a new segment.
        if (!separator) separator = left->text;
        segments.emplace_back();
      } else {
        segments.back().push_back(std::get<Either::Right>(item).exp);
      }
    }
    Node properties = element("m:dPr")
                          .with_child(valued("m:begChr", d.open))
                          .with_child(valued("m:sepChr", separator.value_or("")))
                          .with_child(valued("m:endChr", d.close))
                          .with_child(element("m:grow"));
    Node node = element("m:d").with_child(std::move(properties));
    for (const Exps& segment : segments)
      node = std::move(node).with_child(element("m:e").with_children(cell(segment)));
    return one(std::move(node));
  }
  std::vector<Node> map(const Exp::Matrix& m) {
    static constexpr std::array<const char*, 3> justification = {"left", "center", "right"};
    Node columns("m:mcs");
    // Column properties come from the alignment codes alone, one m:mc per code. Codes above 2 are
    // clamped to 2, so 0 is left, 1 is centre and 5 counts as right, and at() stays within the
    // table.
    for (std::uint8_t code : m.alignments) {
      Node column_properties =
          element("m:mcPr")
              .with_child(valued("m:count", "1"))
              .with_child(valued("m:mcJc", justification.at(std::min<std::size_t>(code, 2))));
      columns =
          std::move(columns).with_child(element("m:mc").with_child(std::move(column_properties)));
    }
    Node node = element("m:m").with_child(element("m:mPr")
                                              .with_child(valued("m:baseJc", "center"))
                                              .with_child(valued("m:plcHide", "on"))
                                              .with_child(std::move(columns)));
    for (const auto& row : m.rows) {
      Node row_node("m:mr");
      for (const Exps& c : row)
        row_node = std::move(row_node).with_child(element("m:e").with_children(cell(c)));
      node = std::move(node).with_child(std::move(row_node));
    }
    return one(std::move(node));
  }
  // The plain-text flag adds m:nor, which keeps the text out of math typesetting.
  std::vector<Node> map(const Exp::Text& t) {
    return one(set_style(t.font, true, plain_run(t.text)));
  }

  // Chooses the element by what stands above the base: accents, lines and brackets have elements
  // of their own that fit the character to the base, and anything else becomes an upper limit. The
  // order of the tests matters only for the last one, which takes what is left.
  Node over(const Exp& base, const Exp& above) {
    Node e = element("m:e").with_children(format(base));
    if (const auto* accent = std::get_if<Exp::Accent>(&above)) {
      return element("m:acc")
          .with_child(element("m:accPr").with_child(valued("m:chr", accent->text)))
          .with_child(std::move(e));
    }
    if (const auto* bracket = std::get_if<Exp::OverBracket>(&above)) {
      const std::string& ch = bracket->text;
      // These line characters become m:bar, which draws the line itself, so the character is not
      // written.
      if (ch == "\u0305" || ch == "\u00AF" || ch == "\u0304" || ch == "\u0333")
        return bar("top", std::move(e));
      return group_character(ch, "top", "bot", std::move(e));
    }
    // An under-bracket stays below the base even when it is given as the upper part.
    if (const auto* bracket = std::get_if<Exp::UnderBracket>(&above)) {
      return group_character(bracket->text, "bot", "top", std::move(e));
    }
    // A bracket character given as a symbol ("\overset{\u23DC}{x}") is the
    // bracket.
    if (is_bracket_symbol(above, symbols::SymbolClass::OverBracket))
      return group_character(std::get<Exp::Operator>(above).text, "top", "bot", std::move(e));
    return element("m:limUpp").with_child(std::move(e)).with_child(wrap("m:lim", above));
  }

  // Takes a finished m:e and not an expression, because for an UnderOver the base already contains
  // the upper part.
  Node under(Node base, const Exp& below) {
    if (const auto* bracket = std::get_if<Exp::UnderBracket>(&below)) {
      const std::string& ch = bracket->text;
      if (ch == "\u0331" || ch == "\u0332" || ch == "\u0333" || ch == "_")
        return bar("bot", std::move(base));
    }
    return element("m:limLow").with_child(std::move(base)).with_child(wrap("m:lim", below));
  }

  static bool is_bracket_symbol(const Exp& e, symbols::SymbolClass kind) {
    const auto* op = std::get_if<Exp::Operator>(&e);
    if (op == nullptr || op->text.empty()) return false;
    std::size_t pos = 0;
    const char32_t c = unicode_text::next_code_point(op->text, pos);
    // The text has to be one code point and no more: U+23DC takes three bytes in UTF-8, so pos
    // must end at 3, and longer text leaves it short of the end.
    return pos == op->text.size() && symbols::get_symbol_type(c) == kind;
  }

  static Node bar(const char* position, Node base) {
    return element("m:bar")
        .with_child(element("m:barPr").with_child(valued("m:pos", position)))
        .with_child(std::move(base));
  }

  static Node group_character(const std::string& ch, const char* position,
                              const char* justification, Node base) {
    return element("m:groupChr")
        .with_child(element("m:groupChrPr")
                        .with_child(valued("m:chr", ch))
                        .with_child(valued("m:pos", position))
                        .with_child(valued("m:vertJc", justification)))
        .with_child(std::move(base));
  }

  // Counts the format() calls now in progress, so it is back at 0 once the outermost one returns.
  int depth_ = 0;
};

// ---- writing ----

// The entity for a character that must be escaped, or nothing.
std::string_view escape_of(char c, bool attribute) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    // Quotes need escaping only inside an attribute value, where they could end it.
    case '"':
      return attribute ? "&quot;" : std::string_view();
    case '\'':
      return attribute ? "&apos;" : std::string_view();
    // XML parsers turn a literal line break in an attribute value into a space, so it is written
    // as a character reference to survive.
    case '\n':
      return attribute ? "&#xA;" : std::string_view();
    case '\r':
      return attribute ? "&#xD;" : std::string_view();
    default:
      return {};
  }
}

// Appends the text escaped, copying the stretches between escapes whole.
void escape_into(std::string& out, std::string_view text, bool attribute) {
  // Index of the first byte not yet written. For "a<b" the loop appends "a" and the entity and
  // sets it to 2, and the last append adds "b". Comparing bytes works for UTF-8, as no byte of a
  // multi-byte character equals an ASCII one.
  std::size_t copied = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view entity = escape_of(text[at], attribute);
    if (entity.empty()) continue;
    out.append(text, copied, at - copied);
    out += entity;
    copied = at + 1;
  }
  // When the text ends in an escaped character, copied equals the size and this adds nothing.
  out.append(text, copied, text.size() - copied);
}

void append_end_tag(std::string& out, const std::string& name) {
  out += "</";
  out += name;
  out += '>';
}

// Starts each element on a new line indented by two spaces per level. Names are written as they
// stand and only values and text are escaped, so names must already be valid XML.
void serialize_element(std::string& out, const Node& node, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(level) * 2, ' ');
  out += '<';
  out += node.name;
  for (const auto& [name, value] : node.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    escape_into(out, value, true);
    out += '"';
  }
  // Text takes precedence: a node that has it is written without its children. No line break or
  // indent goes inside the tags, since it would become part of the text.
  if (node.text) {
    out += '>';
    escape_into(out, *node.text, false);
    append_end_tag(out, node.name);
    return;
  }
  if (node.children.empty()) {
    out += " />";
    return;
  }
  out += '>';
  for (const Node& child : node.children) serialize_element(out, child, level + 1);
  out += '\n';
  out.append(static_cast<std::size_t>(level) * 2, ' ');
  append_end_tag(out, node.name);
}

}  // namespace

// The with_ methods work on expiring nodes only, so a named node has to be moved and assigned
// back, as map(Matrix) does with its columns. Setting an attribute that is already there replaces
// its value in place, because XML forbids the same attribute twice on an element.
Node Node::with_attribute(std::string attribute, std::string value) && {
  auto it = std::ranges::find(attributes, attribute, &std::pair<std::string, std::string>::first);
  if (it != attributes.end()) {
    it->second = std::move(value);
  } else {
    attributes.emplace_back(std::move(attribute), std::move(value));
  }
  return std::move(*this);
}

// Children are written in the order they were added, and the OMML schema fixes that order for most
// elements, so calls in a chain cannot be swapped freely.
Node Node::with_child(Node child) && {
  children.push_back(std::move(child));
  return std::move(*this);
}

Node Node::with_children(std::vector<Node> nodes) && {
  std::ranges::move(nodes, std::back_inserter(children));
  return std::move(*this);
}

// Replaces earlier text, unlike the child methods, which append.
Node Node::with_text(std::string content) && {
  text = std::move(content);
  return std::move(*this);
}

// The whole operator text has to match one of the integral, product, coproduct or sum signs. An
// operator outside the list, such as a big union, gets no body from process_vec_at.
std::optional<std::string> nary_symbol(const Exp& exp) {
  static constexpr std::array<std::string_view, 9> symbols = {
      "\u222B", "\u222C", "\u222D", "\u222E", "\u222F", "\u2230", "\u220F", "\u2210", "\u2211"};
  const auto* op = std::get_if<Exp::Operator>(&exp);
  if (op == nullptr || std::ranges::find(symbols, op->text) == symbols.end()) return std::nullopt;
  return op->text;
}

Exps process_vec(Exps exps) {
  return process_vec_at(std::move(exps), 0);
}

// Pairs neighbours at this level only; expressions inside the items have to be rewritten
// beforehand, as process_at does.
std::vector<Either> process_delim(std::vector<Either> items) {
  return process_delim_items(std::move(items));
}

std::vector<Node> format_exp(const Exp& exp) {
  return Mapper().format(exp);
}

// serialize_element begins with a line break, so the root element lands on the line after the XML
// declaration.
std::string element_to_string(const Node& root) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  serialize_element(out, root, 0);
  return out;
}

std::string format_omml(Exps exps) {
  Mapper mapper;
  // The rewriting must come before the mapping, or "\int_0^1 x" would be written as an m:sSubSup
  // and a separate run. With it, the pair becomes one m:nary with 0 in m:sub, 1 in m:sup and x in
  // m:e.
  std::vector<Node> content = mapper.all(process_vec(std::move(exps)));
  Node root = element("m:oMathPara")
                  .with_attribute("xmlns:m", std::string(MATH_NAMESPACE))
                  .with_child(element("m:oMathParaPr").with_child(valued("m:jc", "center")))
                  .with_child(element("m:oMath").with_children(std::move(content)));
  return element_to_string(root);
}

}  // namespace mirvel::mather::writers::omml
