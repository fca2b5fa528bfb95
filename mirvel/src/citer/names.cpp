#include "mirvel/citer/engine.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::citer::processor {

Engine::NameOptions Engine::name_options(const Node* name_node, Context& ctx) {
  Options o = ctx.options;
  if (name_node) {
    for (const auto& [k, v] : name_node->attributes) o[k] = v;
  }
  NameOptions n;
  auto get = [&](const char* key) -> const std::string* {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  };
  if (auto v = get("and")) n.and_ = *v;
  if (auto v = get("name-delimiter")) n.delimiter = *v;
  if (name_node && name_node->attr("delimiter")) n.delimiter = *name_node->attr("delimiter");
  if (auto v = get("delimiter-precedes-et-al")) n.delimiter_precedes_et_al = *v;
  if (auto v = get("delimiter-precedes-last")) n.delimiter_precedes_last = *v;
  if (auto v = get("et-al-min")) n.et_al_min = std::atoi(v->c_str());
  if (auto v = get("et-al-use-first")) n.et_al_use_first = std::atoi(v->c_str());
  if (auto v = get("et-al-use-last")) n.et_al_use_last = *v == "true";
  // A cite of an item cited before takes the subsequent et-al settings.
  if (ctx.mode == Mode::Citation && ctx.cite && (ctx.cite->position & Subsequent)) {
    if (auto v = get("et-al-subsequent-min")) n.et_al_min = std::atoi(v->c_str());
    if (auto v = get("et-al-subsequent-use-first")) n.et_al_use_first = std::atoi(v->c_str());
  }
  if (auto v = get("name-form")) n.form = *v;
  if (name_node && name_node->attr("form")) n.form = *name_node->attr("form");
  if (auto v = get("initialize")) n.initialize = *v == "true";
  if (auto v = get("initialize-with")) n.initialize_with = *v;
  if (auto v = get("name-as-sort-order")) n.name_as_sort_order = *v;
  if (auto v = get("sort-separator")) n.sort_separator = *v;
  n.name_node = name_node;
  if (name_node) {
    for (const auto& c : name_node->children) {
      if (c.name == "name-part" && c.attr_or("name", "") == "family") n.family = &c;
      if (c.name == "name-part" && c.attr_or("name", "") == "given") n.given = &c;
    }
  }
  return n;
}

// The given name with initials: a word followed by a period ("Ph.") or
// of one letter is an initial already and keeps its letters; other words
// become their initial when `initialize` is set and stay whole otherwise.
// Each initial is followed by `with`; whole words and lower-case words
// ("de") stand apart with spaces. Hyphenated parts stay joined ("J.-P."),
// without the hyphen when the style says so; a lower-case part after a
// hyphen ("Guo-ping") has no initial of its own.
std::string Engine::initialize_given(const std::string& given, const std::string& with,
                                     bool initialize) {
  std::string out;
  auto trim_end = [&] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  };
  auto add_word = [&](const std::string& word) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += word + " ";
  };
  std::size_t i = 0;
  char separator = ' ';  // the separator before the current word
  while (i < given.size()) {
    std::size_t end = given.find_first_of(" .-", i);
    if (end == std::string::npos) end = given.size();
    if (end == i) {
      if (given[i] != '.') separator = given[i];
      ++i;
      continue;
    }
    std::string word = given.substr(i, end - i);
    bool abbreviated = end < given.size() && given[end] == '.';
    bool hyphenated = separator == '-' && !out.empty();
    bool lower = text_case::starts_lower(word);
    bool initial = !lower && (abbreviated || initialize || text_case::code_point_count(word) == 1);
    i = end;
    separator = ' ';
    if (lower && hyphenated && initialize) continue;
    if (hyphenated && (initialize_with_hyphen_ || !initial)) {
      trim_end();
      out += '-';
    }
    if (!initial) {
      if (hyphenated) {
        out += word + " ";
      } else {
        add_word(word);
      }
      continue;
    }
    // Markup around the word ("<b>John</b>") stays around its initial,
    // with the initial's period inside it.
    std::string open;
    std::string close;
    while (word.size() > 1 && word[0] == '<' && word.find('>') != std::string::npos) {
      open += word.substr(0, word.find('>') + 1);
      word.erase(0, word.find('>') + 1);
    }
    while (!open.empty() && word.size() > 1 && word.back() == '>' &&
           word.rfind('<') != std::string::npos) {
      close = word.substr(word.rfind('<')) + close;
      word.erase(word.rfind('<'));
    }
    std::string letters =
        abbreviated || text_case::code_point_count(word) == 1 ? word : text_case::initial_of(word);
    std::size_t spaces = with.find_last_not_of(' ') + 1;
    out += open + letters + with.substr(0, spaces) + close + with.substr(spaces);
  }
  trim_end();
  return out;
}

bool Engine::is_cjk(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0xE3 && c <= 0xED) return true;
  }
  return false;
}

// A name part with the formatting and text case of its name-part
// element; the element's affixes are added around whole groups of parts.
Piece Engine::name_part(std::string text, const Node* part, Context& ctx) {
  if (text.empty()) return {};
  // A name may carry the markup of rich text ("Center <sup>for</sup> ...").
  Piece p = text.find('<') == std::string::npos ? leaf(std::move(text)) : rich_text(text, false);
  if (!part) return p;
  Node bare = *part;
  std::erase_if(bare.attributes,
                [](const auto& a) { return a.first == "prefix" || a.first == "suffix"; });
  return decorate(std::move(p), bare, ctx);
}

Piece Engine::with_part_affixes(Piece p, const Node* part) {
  if (!part || is_empty(p)) return p;
  return group_of(
      {leaf(part->attr_or("prefix", "")), std::move(p), leaf(part->attr_or("suffix", ""))});
}

// Joins name parts with spaces, except after a particle that ends in an
// apostrophe or a hyphen ("d’Aubignac", "al-One").
Piece Engine::join_name_parts(std::vector<Piece> parts) {
  Piece out;
  std::string before;
  for (auto& p : parts) {
    if (is_empty(p)) continue;
    // After an apostrophe, a hyphen or a part's own space (a no-break
    // space as its suffix), no space is added.
    bool glued = before.ends_with("\xE2\x80\x99") || before.ends_with("'") ||
                 before.ends_with("-") || before.ends_with("\xC2\xA0") || before.ends_with(" ");
    if (!out.kids.empty() && !glued) out.kids.push_back(leaf(" "));
    before = plain(p);
    out.kids.push_back(std::move(p));
  }
  return out;
}

std::string Engine::typographic_apostrophes(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\'') {
      out += "\xE2\x80\x99";
    } else {
      out += c;
    }
  }
  return out;
}

// Renders one name; `inverted` puts the family name first.
// The parts of a name in the order it sorts, joined by single spaces (no
// part left empty, so that a short name never sorts by a leading space):
// the non-dropping particle with the family name when the style never
// demotes it, otherwise after the dropping particle.
std::string Engine::sort_key_of_name(const Name& name) const {
  std::string key;
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!key.empty()) key += ' ';
    key += part;
  };
  bool never = demote_ == "never";
  if (never) add(name.non_dropping_particle);
  add(name.family);
  add(name.dropping_particle);
  if (!never) add(name.non_dropping_particle);
  add(name.given);
  add(name.suffix);
  return key;
}

Piece Engine::render_name(const Name& original, const NameOptions& o, bool inverted,
                          int givenname_level, Context& ctx) {
  ++names_rendered_;
  Name name = original;
  for (std::string* part : {&name.family, &name.given, &name.non_dropping_particle,
                            &name.dropping_particle, &name.suffix, &name.literal}) {
    *part = typographic_apostrophes(*part);
  }
  if (!name.literal.empty())
    return with_part_affixes(name_part(name.literal, o.family, ctx), o.family);
  if (name.family.empty()) return with_part_affixes(name_part(name.given, o.given, ctx), o.given);
  std::string given = name.given;
  std::string form = o.form;
  if (givenname_level >= 1 && form == "short") form = "long";
  bool init = o.initialize_with.has_value() && givenname_level < 2;
  if (init) given = initialize_given(given, *o.initialize_with, o.initialize);
  if (ctx.sort_names_for_key) {
    // A macro's names sort as the macro shows them: initials stay
    // initials, and the short form has no given name.
    Name keyed = name;
    keyed.given = form == "short" ? "" : given;
    if (form == "short") keyed.suffix.clear();
    return leaf(sort_key_of_name(keyed));
  }
  bool cjk = is_cjk(name.family);
  Piece ndp = name_part(name.non_dropping_particle, o.family, ctx);
  Piece family = name_part(name.family, o.family, ctx);
  if (form == "short")
    return with_part_affixes(join_name_parts({std::move(ndp), std::move(family)}), o.family);
  Piece giv = name_part(given, o.given, ctx);
  Piece dp = name_part(name.dropping_particle, o.given, ctx);
  if (cjk) return join({std::move(family), std::move(giv)}, "");
  if (inverted) {
    // "van Gogh, Vincent" or, demoted, "Gogh, Vincent van".
    bool demote = demote_ == "display-and-sort";
    Piece family_group =
        demote ? std::move(family) : join_name_parts({std::move(ndp), std::move(family)});
    std::vector<Piece> given_parts;
    given_parts.push_back(std::move(giv));
    given_parts.push_back(std::move(dp));
    if (demote) given_parts.push_back(std::move(ndp));
    Piece given_group = join_name_parts(std::move(given_parts));
    Piece out = join({with_part_affixes(std::move(family_group), o.family),
                      with_part_affixes(std::move(given_group), o.given)},
                     o.sort_separator);
    if (!name.suffix.empty()) out = join({std::move(out), leaf(name.suffix)}, o.sort_separator);
    return out;
  }
  Piece family_group = join_name_parts({std::move(dp), std::move(ndp), std::move(family)});
  if (!name.suffix.empty())
    family_group =
        join({std::move(family_group), leaf(name.suffix)}, name.comma_suffix ? ", " : " ");
  return join_name_parts({with_part_affixes(std::move(giv), o.given),
                          with_part_affixes(std::move(family_group), o.family)});
}

// Renders the names of one variable with et-al, "and" and delimiters.
Piece Engine::render_name_list(const std::vector<Name>& names, const NameOptions& o,
                               const Node* et_al_node, Context& ctx, int* count_out) {
  int total = static_cast<int>(names.size());
  int shown = total;
  bool et_al = false;
  int use_first = o.et_al_use_first;
  if (ctx.state && ctx.state->add_names > 0) use_first += ctx.state->add_names;
  // Et-al needs both settings: a minimum alone shortens nothing.
  if (o.et_al_min > 0 && o.et_al_use_first >= 0 && total >= o.et_al_min && use_first < total) {
    shown = use_first;
    et_al = true;
  }
  if (count_out) {
    *count_out = shown;
    return {};
  }
  if (shown <= 0) return {};
  auto level_of = [&](int i) {
    if (!ctx.state || i >= static_cast<int>(ctx.state->name_levels.size())) return 0;
    return ctx.state->name_levels[static_cast<std::size_t>(i)];
  };
  std::vector<Piece> rendered;
  for (int i = 0; i < shown; ++i) {
    bool inverted = o.name_as_sort_order == "all" || (o.name_as_sort_order == "first" && i == 0);
    rendered.push_back(
        render_name(names[static_cast<std::size_t>(i)], o, inverted, level_of(i), ctx));
  }
  std::string and_text;
  if (o.and_ == "text") and_text = locales_.term_text("and");
  if (o.and_ == "symbol") and_text = "&";
  if (ctx.sort_names_for_key) and_text.clear();
  auto precedes = [&](const std::string& rule, int count) {
    if (rule == "always") return true;
    if (rule == "never") return false;
    if (rule == "after-inverted-name") {
      // The name before is inverted: a personal name in sort order.
      const Name& before = names[static_cast<std::size_t>(count - 1)];
      return before.literal.empty() && !before.family.empty() &&
             (o.name_as_sort_order == "all" || (o.name_as_sort_order == "first" && count == 1));
    }
    return count >= 2;  // contextual: with three or more names
  };
  Piece out;
  for (int i = 0; i < shown; ++i) {
    if (i > 0) {
      bool last = i == shown - 1 && !et_al;
      if (last && !and_text.empty()) {
        if (precedes(o.delimiter_precedes_last, shown - 1) && shown > 1 &&
            (o.delimiter_precedes_last != "contextual" || shown > 2)) {
          out.kids.push_back(leaf(o.delimiter + and_text + " "));
        } else {
          out.kids.push_back(leaf(" " + and_text + " "));
        }
      } else {
        out.kids.push_back(leaf(o.delimiter));
      }
    }
    out.kids.push_back(std::move(rendered[static_cast<std::size_t>(i)]));
  }
  if (et_al) {
    if (o.et_al_use_last && shown + 1 < total) {
      out.kids.push_back(leaf(o.delimiter + "\xE2\x80\xA6 "));
      out.kids.push_back(
          render_name(names.back(), o, o.name_as_sort_order == "all", level_of(total - 1), ctx));
      return out;
    }
    std::string term = "et-al";
    Piece et_al_piece;
    if (et_al_node) {
      term = et_al_node->attr_or("term", "et-al");
      et_al_piece = decorate(leaf(locales_.term_text(term)), *et_al_node, ctx);
    } else {
      et_al_piece = leaf(locales_.term_text(term));
    }
    if (!is_empty(et_al_piece) && !ctx.sort_names_for_key) {
      bool with_delimiter = o.delimiter_precedes_et_al == "always" ||
                            (o.delimiter_precedes_et_al == "contextual" && shown >= 2) ||
                            (o.delimiter_precedes_et_al == "after-inverted-name" &&
                             precedes("after-inverted-name", shown));
      out.kids.push_back(leaf(with_delimiter ? o.delimiter : " "));
      out.kids.push_back(std::move(et_al_piece));
    }
  }
  return out;
}

Piece Engine::render_names(const Node& node, Context& ctx) {
  ++ctx.vars_called;
  Piece p = names_content(node, ctx);
  // Names replaced by an empty subsequent-author substitute stay replaced:
  // nothing stands in for them.
  if (is_empty(p) && ctx.author_replaced) {
    ctx.author_done = true;
    return {};
  }
  if (is_empty(p)) {
    // Substitute: the first child that renders stands in for the names.
    if (const Node* sub = node.child("substitute")) {
      for (const auto& c : sub->children) {
        Context probe_state = ctx;
        Piece s;
        if (c.name == "names" && c.children.empty()) {
          // A bare names element takes the options of the original.
          Node copy = node;
          copy.attributes.clear();
          for (const auto& a : node.attributes) {
            if (a.first != "variable") copy.attributes.push_back(a);
          }
          for (const auto& a : c.attributes) copy.attributes.push_back(a);
          copy.children.erase(std::remove_if(copy.children.begin(), copy.children.end(),
                                             [](const Node& n) { return n.name == "substitute"; }),
                              copy.children.end());
          s = names_content(copy, ctx);
        } else {
          int rendered = ctx.vars_rendered;
          bool outer = ctx.in_substitute;
          ctx.in_substitute = true;
          ctx.substitute_shown.clear();
          s = render(c, ctx);
          ctx.in_substitute = outer;
          if (ctx.vars_rendered > rendered) ++ctx.vars_called;
        }
        if (!is_empty(s)) {
          // The variables the substitute showed, not those of the branches
          // it did not take, are suppressed in the rest of the output.
          if (c.name == "names") {
            for (const auto& v : substituted_variables(c)) ctx.substituted.insert(v);
          } else {
            ctx.substituted.insert(ctx.substitute_shown.begin(), ctx.substitute_shown.end());
          }
          p = std::move(s);
          break;
        }
      }
    }
    if (is_empty(p)) return {};
  }
  ++ctx.vars_rendered;
  return author_hooks(std::move(p), ctx);
}

// The first names of a citation: suppressed, captured alone, or replaced
// by the subsequent-author substitute.
Piece Engine::author_hooks(Piece p, Context& ctx) {
  if (ctx.author_done) return p;
  ctx.author_done = true;
  if (!ctx.names_compared) {
    ctx.names_compared = true;
    if (ctx.this_names) *ctx.this_names = plain(p);
    if (ctx.substitute_text && ctx.previous_names && !ctx.previous_names->empty() &&
        *ctx.previous_names == plain(p)) {
      return leaf(*ctx.substitute_text);
    }
  }
  if (ctx.form == CiteForm::AuthorOnly) ctx.author = p;
  if (ctx.form == CiteForm::SuppressAuthor) return {};
  return p;
}

// The first names of a bibliography entry, compared with those of the
// entry before: the same names give way to the subsequent-author
// substitute, their label kept ("--- ed.").
void Engine::subsequent_author(Piece& names, Context& ctx) {
  if (ctx.author_done || ctx.names_compared || !ctx.this_names) return;
  ctx.names_compared = true;
  *ctx.this_names = plain(names);
  if (ctx.substitute_text && ctx.previous_names && !ctx.previous_names->empty() &&
      *ctx.previous_names == *ctx.this_names) {
    names = leaf(*ctx.substitute_text);
    ctx.author_replaced = true;
  }
}

std::vector<std::string> Engine::substituted_variables(const Node& node) {
  std::vector<std::string> out;
  if (node.name == "names") {
    for (const auto& v : split_words(node.attr_or("variable", ""))) out.push_back(v);
  } else if ((node.name == "text" || node.name == "date" || node.name == "number") &&
             node.attr("variable")) {
    out.push_back(*node.attr("variable"));
  } else if (node.name == "text" && node.attr("macro")) {
    if (const Node* m = style_.macro(*node.attr("macro"))) {
      for (const auto& c : m->children) {
        for (const auto& v : substituted_variables(c)) out.push_back(v);
      }
    }
  } else {
    for (const auto& c : node.children) {
      for (const auto& v : substituted_variables(c)) out.push_back(v);
    }
  }
  return out;
}

Piece Engine::names_content(const Node& node, Context& ctx) {
  const Node* name_node = node.child("name");
  const Node* et_al_node = node.child("et-al");
  const Node* label_node = node.child("label");
  NameOptions o = name_options(name_node, ctx);
  auto vars = split_words(node.attr_or("variable", ""));
  std::string delimiter = node.attr_or(
      "delimiter", ctx.options.count("names-delimiter") ? ctx.options.at("names-delimiter") : "");
  std::vector<Piece> pieces;
  int count = 0;
  // Editor and translator that are the same persons render once, with the
  // combined term.
  bool combined = false;
  if (std::find(vars.begin(), vars.end(), "editor") != vars.end() &&
      std::find(vars.begin(), vars.end(), "translator") != vars.end()) {
    auto e = ctx.item->names.find("editor");
    auto t = ctx.item->names.find("translator");
    // Only where the locale has the combined term: an empty one keeps them
    // apart.
    if (e != ctx.item->names.end() && t != ctx.item->names.end() &&
        same_names(e->second, t->second) &&
        (!label_node || !locales_
                             .term_text("editortranslator", label_node->attr_or("form", "long"),
                                        e->second.size() > 1)
                             .empty())) {
      combined = true;
    }
  }
  for (const auto& var : vars) {
    if (ctx.substituted.count(var)) continue;
    if (combined && var == "translator") continue;
    auto it = ctx.item->names.find(var);
    if (it == ctx.item->names.end() || it->second.empty()) continue;
    if (o.form == "count") {
      int n = 0;
      render_name_list(it->second, o, et_al_node, ctx, &n);
      count += n;
      continue;
    }
    Piece list = render_name_list(it->second, o, et_al_node, ctx, nullptr);
    // Names that stand in for others are shown once, even within the
    // substitute that shows them.
    if (ctx.in_substitute) ctx.substituted.insert(var);
    if (name_node) list = decorate(std::move(list), *name_node, ctx);
    if (pieces.empty()) subsequent_author(list, ctx);
    if (label_node && !ctx.sort_names_for_key) {
      std::string label_var = combined && var == "editor" ? "editortranslator" : var;
      Piece label = render_label_for_names(*label_node, ctx, label_var, it->second.size() > 1);
      bool before = name_node && &*label_node < &*name_node;
      list = before ? group_of({std::move(label), std::move(list)})
                    : group_of({std::move(list), std::move(label)});
    }
    pieces.push_back(std::move(list));
  }
  if (o.form == "count") {
    if (count == 0) return {};
    return leaf(std::to_string(count));
  }
  return decorate(join(std::move(pieces), delimiter), node, ctx);
}

bool Engine::same_names(const std::vector<Name>& a, const std::vector<Name>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].family != b[i].family || a[i].given != b[i].given || a[i].literal != b[i].literal)
      return false;
  }
  return true;
}

Piece Engine::render_label_for_names(const Node& node, Context& ctx, const std::string& var,
                                     bool plural_value) {
  std::string form = node.attr_or("form", "long");
  std::string rule = node.attr_or("plural", "contextual");
  bool plural = rule == "always" || (rule == "contextual" && plural_value);
  return decorate(leaf(locales_.term_text(var, form, plural)), node, ctx);
}

// The sort key of a name variable: every name, family name first.
std::string Engine::names_sort_key(const Item& item, const std::string& variable_name) const {
  auto it = item.names.find(variable_name);
  if (it == item.names.end()) return "";
  std::string key;
  for (const auto& n : it->second) {
    key += n.literal.empty() ? sort_key_of_name(n) : n.literal;
    key += '\x1e';
  }
  return key;
}

}  // namespace mirvel::citer::processor
