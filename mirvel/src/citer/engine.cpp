#include "mirvel/citer/engine.hpp"

#include <algorithm>
#include <cstdlib>

#include "mirvel/citer/numbers.hpp"
#include "mirvel/citer/text_case.hpp"
#include "mirvel/citer/variables.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"

namespace mirvel::citer::processor {

const char* const NAME_OPTIONS[] = {"and",
                                    "delimiter-precedes-et-al",
                                    "delimiter-precedes-last",
                                    "et-al-min",
                                    "et-al-use-first",
                                    "et-al-use-last",
                                    "et-al-subsequent-min",
                                    "et-al-subsequent-use-first",
                                    "initialize",
                                    "initialize-with",
                                    "name-as-sort-order",
                                    "sort-separator",
                                    "name-form",
                                    "name-delimiter",
                                    "names-delimiter",
                                    "demote-non-dropping-particle",
                                    "initialize-with-hyphen"};

void inherit(Options& options, const Node* node) {
  if (!node) return;
  for (const char* name : NAME_OPTIONS) {
    if (auto v = node->attr(name)) options[name] = *v;
  }
}

Piece Engine::render_layout(const Node& layout, Context& ctx) {
  return render_children(layout, ctx, "");
}

const Locales& Engine::locales() const {
  return locales_;
}

const Options& Engine::style_options() const {
  return style_options_;
}

// The children joined by the delimiter; the elements of the branch a
// choose takes count as children of their own.
Piece Engine::render_children(const Node& node, Context& ctx, const std::string& delimiter) {
  std::vector<Piece> pieces;
  render_into(node, ctx, pieces);
  return join(std::move(pieces), delimiter);
}

void Engine::render_into(const Node& node, Context& ctx, std::vector<Piece>& pieces) {
  for (const auto& c : node.children) {
    if (c.name != "choose") {
      pieces.push_back(render(c, ctx));
      continue;
    }
    for (const auto& branch : c.children) {
      if (branch.name == "else" || test(branch, ctx)) {
        render_into(branch, ctx, pieces);
        break;
      }
    }
  }
}

Piece Engine::render(const Node& node, Context& ctx) {
  if (++ctx.depth > 200) throw Failure(classifier::UNKNOWN, "CSL macros call themselves");
  Piece p = dispatch(node, ctx);
  --ctx.depth;
  return p;
}

Piece Engine::dispatch(const Node& node, Context& ctx) {
  const std::string& n = node.name;
  if (n == "text") return render_text(node, ctx);
  if (n == "group") return render_group(node, ctx);
  if (n == "choose") return render_choose(node, ctx);
  if (n == "names") return render_names(node, ctx);
  if (n == "date") return render_date(node, ctx);
  if (n == "number") return render_number(node, ctx);
  if (n == "label") return render_label(node, ctx, "");
  return {};
}

// Whether a text element under the node (macros followed) renders the
// year-suffix variable.
bool Engine::renders_year_suffix(const Node& node, int depth) const {
  if (depth > 50) return false;
  if (node.name == "text") {
    if (node.attr_or("variable", "") == "year-suffix") return true;
    if (auto m = node.attr("macro")) {
      const Node* macro = style_.macro(*m);
      return macro && renders_year_suffix(*macro, depth + 1);
    }
  }
  for (const auto& c : node.children) {
    if (renders_year_suffix(c, depth + 1)) return true;
  }
  return false;
}

std::string Engine::variable(const std::string& name, Context& ctx, bool short_form) {
  if (ctx.substituted.count(name)) return "";
  if (name == "locator") return ctx.cite ? ctx.cite->locator : "";
  if (name == "citation-number") {
    return ctx.state && ctx.state->citation_number ? std::to_string(ctx.state->citation_number)
                                                   : "";
  }
  if (name == "first-reference-note-number") {
    return ctx.cite && (ctx.cite->position & Subsequent) && ctx.cite->first_note > 0
               ? std::to_string(ctx.cite->first_note)
               : "";
  }
  if (name == "year-suffix") {
    return ctx.state && ctx.state->year_suffix ? year_suffix_text(ctx.state->year_suffix) : "";
  }
  const auto& vars = ctx.item->variables;
  if (name == "page-first" && !vars.count(name)) {
    // The first page of the page range.
    auto page = vars.find("page");
    if (page == vars.end()) return "";
    auto tokens = number_tokens(trimmed(page->second));
    return tokens.empty() || !tokens[0].word ? "" : tokens[0].text;
  }
  if (short_form) {
    auto it = vars.find(name + "-short");
    if (it != vars.end()) return it->second;
    if (name == "container-title") {
      it = vars.find("journalAbbreviation");
      if (it != vars.end()) return it->second;
    }
  }
  if (name == "citation-label" && !vars.count(name)) return citation_label(*ctx.item);
  auto it = vars.find(name);
  if (it == vars.end() && name == "container-title-short") {
    // The older CSL JSON name of the variable.
    it = vars.find("journalAbbreviation");
  }
  return it == vars.end() ? std::string() : it->second;
}

// The letters of the n-th year suffix: "a" to "z", then "aa".
std::string Engine::year_suffix_text(int n) {
  std::string out;
  while (n > 0) {
    --n;
    out.insert(out.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  }
  return out;
}

// The label the processor assigns an item without one: letters of the
// authors' (or editors') family names, four of one name, two each of two or
// three, one each of the first four of more, then the last two digits of
// the year ("Doe65", "RoNo78", "DEFG26").
std::string Engine::citation_label(const Item& item) {
  const std::vector<Name>* names = nullptr;
  for (const char* variable_name : {"author", "editor", "translator"}) {
    auto it = item.names.find(variable_name);
    if (it != item.names.end() && !it->second.empty()) {
      names = &it->second;
      break;
    }
  }
  std::string label;
  if (names) {
    std::size_t count = std::min<std::size_t>(names->size(), 4);
    std::size_t letters = count == 1 ? 4 : count < 4 ? 2 : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const Name& n = (*names)[i];
      std::string_view family = n.family.empty() ? std::string_view(n.literal) : n.family;
      for (std::size_t k = 0; k < letters && !family.empty(); ++k) {
        std::string letter = text_case::first_code_point(family);
        label += letter;
        family.remove_prefix(letter.size());
      }
    }
  }
  auto issued = item.dates.find("issued");
  if (issued != item.dates.end() && !issued->second.parts.empty() &&
      issued->second.parts[0].has_year) {
    int year = std::abs(issued->second.parts[0].year) % 100;
    label += (year < 10 ? "0" : "") + std::to_string(year);
  }
  return label;
}

bool Engine::has_variable(const std::string& name, Context& ctx) {
  if (ctx.item->names.count(name)) return !ctx.item->names.at(name).empty();
  if (ctx.item->dates.count(name)) return true;
  return !variable(name, ctx).empty();
}

// The formatting attributes of an element (a layout's too).
Formatting Engine::formatting_of(const Node& node) {
  Formatting f;
  if (auto v = node.attr("font-style")) {
    f.font_style =
        *v == "italic" || *v == "oblique" ? output::FontStyle::Italic : output::FontStyle::Normal;
  }
  if (auto v = node.attr("font-variant")) {
    f.font_variant =
        *v == "small-caps" ? output::FontVariant::SmallCaps : output::FontVariant::Normal;
  }
  if (auto v = node.attr("font-weight")) {
    f.font_weight = *v == "bold"    ? output::FontWeight::Bold
                    : *v == "light" ? output::FontWeight::Light
                                    : output::FontWeight::Normal;
  }
  if (auto v = node.attr("text-decoration")) {
    f.text_decoration =
        *v == "underline" ? output::TextDecoration::Underline : output::TextDecoration::None;
  }
  if (auto v = node.attr("vertical-align")) {
    f.vertical_align = *v == "sup"   ? output::VerticalAlign::Superscript
                       : *v == "sub" ? output::VerticalAlign::Subscript
                                     : output::VerticalAlign::Baseline;
  }
  return f;
}

void Engine::strip_periods(Piece& p) {
  if (p.leaf) {
    p.text.erase(std::remove(p.text.begin(), p.text.end(), '.'), p.text.end());
    return;
  }
  for (auto& k : p.kids) strip_periods(k);
}

// Applies text-case, strip-periods, quotes, formatting, affixes and
// display of an element to its rendered content.
Piece Engine::decorate(Piece content, const Node& node, Context& ctx, bool with_prefix) {
  if (is_empty(content)) return {};
  if (node.attr_or("strip-periods", "false") == "true") strip_periods(content);
  if (auto tc = node.attr("text-case")) {
    std::vector<text_case::CasePiece> texts;
    collect_case_texts(content, texts);
    text_case::apply(texts, *tc, case_language(node, ctx));
  }
  Piece inner;
  if (node.attr_or("quotes", "false") == "true") {
    inner.kids.push_back(std::move(content));
    inner.quoted = true;
  } else {
    inner = std::move(content);
  }
  Formatting f = formatting_of(node);
  if (f != Formatting{}) {
    Piece wrapped;
    wrapped.fmt = f;
    wrapped.kids.push_back(std::move(inner));
    inner = std::move(wrapped);
  }
  std::string prefix = with_prefix ? node.attr_or("prefix", "") : "";
  std::string suffix = node.attr_or("suffix", "");
  meet_nested_suffix(inner, suffix);
  Piece out;
  if (!prefix.empty()) out.kids.push_back(leaf(prefix));
  out.kids.push_back(std::move(inner));
  if (!suffix.empty()) out.kids.push_back(leaf(suffix));
  if (auto d = node.attr("display")) out.display = *d;
  return out;
}

std::string Engine::language(Context& ctx) {
  auto it = ctx.item->variables.find("language");
  return it == ctx.item->variables.end() ? std::string() : it->second;
}

// The language whose case rules an element's text-case follows: a term is
// in the locale's language (an English style's "eds." is English whatever
// language the item is in), any other text in the item's, and an item that
// names no language is taken to be in the locale's.
std::string Engine::case_language(const Node& node, Context& ctx) {
  bool term =
      node.name == "label" || node.name == "et-al" || (node.name == "text" && node.attr("term"));
  if (term) return locales_.language();
  if (!ctx.item) return "";
  std::string item_language = language(ctx);
  return item_language.empty() ? locales_.language() : item_language;
}

Piece Engine::text_piece(std::string text, const std::string& variable_name) {
  Piece p = rich_text(text);
  if (variable_name == "URL" || variable_name == "DOI") {
    Piece link = leaf(text);
    link.url =
        variable_name == "DOI" && text.rfind("http", 0) != 0 ? "https://doi.org/" + text : text;
    return link;
  }
  return p;
}

Piece Engine::render_text(const Node& node, Context& ctx) {
  Piece content;
  if (auto var = node.attr("variable")) {
    // The year suffix is the processor's own: without one, it does not
    // make its group an empty one.
    if (*var != "year-suffix") ++ctx.vars_called;
    bool short_form = node.attr_or("form", "long") == "short";
    std::string value = variable(*var, ctx, short_form);
    if (*var == "page" && !value.empty()) value = format_ranges(value, true);
    if (*var == "locator" && !value.empty()) {
      bool pages = !ctx.cite || ctx.cite->label.empty() || ctx.cite->label == "page";
      value = format_ranges(value, pages);
    } else if (*var != "page" && variables::form_of(*var) == variables::Form::Number &&
               is_numeric(value)) {
      // A range of numbers ("3-4") takes the range delimiter, as a number does.
      value = format_ranges(value, false);
    }
    if (value.empty()) return {};
    if (ctx.in_substitute) ctx.substitute_shown.insert(*var);
    if (*var == "year-suffix") ++ctx.vars_called;
    ++ctx.vars_rendered;
    if (*var == "citation-label" && ctx.implicit_year_suffix && !ctx.year_suffix_done &&
        ctx.state && ctx.state->year_suffix) {
      // A label stands for the year: the year suffix follows it.
      value += year_suffix_text(ctx.state->year_suffix);
      ctx.year_suffix_done = true;
    }
    if (*var == "locator" && value.find('"') != std::string::npos) {
      // A quoted word as locator ("s.v. “gargoyle”") is quoted as text is.
      content = rich_text(value);
      content.nocase = true;
    } else if (*var == "citation-number" || *var == "year-suffix" || *var == "locator") {
      content = leaf(value);
      content.nocase = true;
    } else {
      content = text_piece(value, *var);
      // An address the style prints in two pieces ("https://doi.org/" as
      // the prefix, then the DOI) is linked whole.
      std::string prefix = node.attr_or("prefix", "");
      if (!content.url.empty() && prefix.rfind("http", 0) == 0 && value.rfind("http", 0) != 0) {
        content.text = prefix + value;
        content.url = content.text;
        return decorate(std::move(content), node, ctx, false);
      }
    }
  } else if (auto macro = node.attr("macro")) {
    const Node* m = style_.macro(*macro);
    if (!m) return {};
    content = suppressible(*m, ctx, "");
  } else if (auto term = node.attr("term")) {
    bool plural = node.attr_or("plural", "false") == "true";
    content = leaf(locales_.term_text(*term, node.attr_or("form", "long"), plural));
    content.term = true;
  } else if (auto value = node.attr("value")) {
    content = rich_text(*value);
  }
  return decorate(std::move(content), node, ctx);
}

Piece Engine::render_group(const Node& node, Context& ctx) {
  return decorate(suppressible(node, ctx, node.attr_or("delimiter", "")), node, ctx);
}

// The children of a group or macro, suppressed when they call variables
// and all of them are empty. Content that renders, even a term alone,
// counts as one rendered variable for the parent: a macro that always
// prints "n.d." keeps the group around it.
Piece Engine::suppressible(const Node& node, Context& ctx, const std::string& delimiter) {
  int called = ctx.vars_called;
  int rendered = ctx.vars_rendered;
  Piece content = render_children(node, ctx, delimiter);
  bool called_any = ctx.vars_called > called;
  bool rendered_any = ctx.vars_rendered > rendered;
  if (called_any && !rendered_any) return {};
  if (rendered_any || !is_empty(content)) {
    ctx.vars_called = called + 1;
    ctx.vars_rendered = rendered + 1;
  }
  return content;
}

Piece Engine::render_choose(const Node& node, Context& ctx) {
  for (const auto& branch : node.children) {
    if (branch.name == "else" || test(branch, ctx)) return render_children(branch, ctx, "");
  }
  return {};
}

bool Engine::test(const Node& branch, Context& ctx) {
  std::string match = branch.attr_or("match", "all");
  std::vector<bool> results;
  auto each = [&](const char* attr, auto&& check) {
    if (auto v = branch.attr(attr)) {
      for (const auto& word : split_words(*v)) results.push_back(check(word));
    }
  };
  each("type", [&](const std::string& t) { return ctx.item->type == t; });
  each("variable", [&](const std::string& v) { return has_variable(v, ctx); });
  each("is-numeric", [&](const std::string& v) { return is_numeric(variable(v, ctx)); });
  each("is-uncertain-date", [&](const std::string& v) {
    auto it = ctx.item->dates.find(v);
    return it != ctx.item->dates.end() && it->second.circa;
  });
  each("locator", [&](const std::string& v) {
    if (!ctx.cite || ctx.cite->locator.empty()) return false;
    std::string label = ctx.cite->label.empty() ? "page" : ctx.cite->label;
    return label == v || (v == "sub-verbo" && label == "sub verbo");
  });
  each("position", [&](const std::string& v) {
    // A cite without a position is one rendered to compare cites: its
    // first form. Bibliography entries have no position.
    if (ctx.mode == Mode::Bibliography || (!ctx.cite && ctx.mode != Mode::Citation)) return false;
    unsigned position = ctx.cite && ctx.cite->position ? ctx.cite->position : First;
    if (v == "first") return (position & First) != 0;
    if (v == "subsequent") return (position & Subsequent) != 0;
    if (v == "ibid") return (position & Ibid) != 0;
    if (v == "ibid-with-locator") return (position & IbidWithLocator) != 0;
    if (v == "near-note") return (position & NearNote) != 0;
    return false;
  });
  if (auto v = branch.attr("disambiguate")) {
    bool on = ctx.state && ++ctx.disambiguate_met <= ctx.state->disambiguate;
    results.push_back((*v == "true") == on);
  }
  if (results.empty()) return false;
  if (match == "any") return std::find(results.begin(), results.end(), true) != results.end();
  if (match == "none") return std::find(results.begin(), results.end(), true) == results.end();
  return std::find(results.begin(), results.end(), false) == results.end();
}

Piece Engine::render_label(const Node& node, Context& ctx, const std::string& names_variable) {
  std::string var = names_variable.empty() ? node.attr_or("variable", "") : names_variable;
  std::string form = node.attr_or("form", "long");
  std::string plural_rule = node.attr_or("plural", "contextual");
  bool plural = false;
  std::string term_name = var;
  if (!names_variable.empty()) {
    plural = ctx.item->names.count(var) && ctx.item->names.at(var).size() > 1;
  } else {
    std::string value;
    if (var == "locator") {
      if (!ctx.cite || ctx.cite->locator.empty()) return {};
      value = ctx.cite->locator;
      term_name = ctx.cite->label.empty() ? "page" : ctx.cite->label;
      if (term_name == "sub verbo") term_name = "sub-verbo";  // the label as CSL JSON writes it
    } else {
      value = variable(var, ctx);
      if (value.empty()) return {};
      if (var == "number-of-pages" || var == "number-of-volumes") {
        plural = leading_number(value) > 1;
      }
    }
    if (var != "number-of-pages" && var != "number-of-volumes") plural = is_plural_value(value);
  }
  if (plural_rule == "always") plural = true;
  if (plural_rule == "never") plural = false;
  std::string text = locales_.term_text(term_name, form, plural);
  return decorate(leaf(text), node, ctx);
}

}  // namespace mirvel::citer::processor
