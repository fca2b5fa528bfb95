#include "mirvel/citer/driver.hpp"

#include <algorithm>
#include <set>

#include "mirvel/citer/text_case.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::citer::processor {

Rendered Driver::run(const std::vector<CitationRequest>& requests,
                     const std::vector<const Item*>& bib_items) {
  const Node* citation = style_.citation();
  const Node* bibliography = style_.bibliography();
  for (const Item* item : bib_items) add_entry(item);
  std::set<const Item*> cited;
  for (const auto& r : requests) {
    for (const auto& c : r.items) {
      add_entry(c.item);
      if (!cited.insert(c.item).second) cited_again_.insert(index_.at(c.item));
    }
  }
  order_bibliography(bibliography);
  bib_position_.resize(bib_order_.size());
  for (std::size_t i = 0; i < bib_order_.size(); ++i) bib_position_[bib_order_[i]] = i;
  if (citation) disambiguate(*citation);
  Rendered out;
  if (citation) {
    for (const auto& r : requests) out.citations.push_back(render_citation(*citation, r));
  }
  if (bibliography) out.bibliography = render_bibliography(*bibliography, bib_items);
  out.names_rendered = engine_.names_rendered();
  return out;
}

void Driver::add_entry(const Item* item) {
  if (index_.count(item)) return;
  index_[item] = entries_.size();
  entries_.push_back(Entry{item, {}, entries_.size()});
}

Options Driver::options_for(const Node* element) {
  Options o = engine_.style_options();
  inherit(o, element);
  return o;
}

Piece Driver::render_cite(const Node& citation, const CiteItem& cite, CiteForm form) {
  Entry& e = entries_[index_.at(cite.item)];
  const Node* layout = citation.child("layout");
  CiteItem with_form = cite;
  with_form.form = form;
  Context ctx = citation_context(citation, e, &with_form);
  Piece body = engine_.render_layout(*layout, ctx);
  if (form == CiteForm::AuthorOnly) return ctx.author ? *ctx.author : Piece{};
  return body;
}

namespace {

// The first text of a piece, when it is that of a term.
std::string* opening_term(Piece& p) {
  if (p.leaf || p.kids.empty()) return p.text.empty() ? nullptr : p.term ? &p.text : nullptr;
  for (auto& k : p.kids) {
    if (is_empty(k)) continue;
    return opening_term(k);
  }
  return nullptr;
}

// Whether a cite's prefix ends a sentence: a full stop, question or
// exclamation mark, perhaps inside quotation marks, after more than one word
// (a single word with a period is an abbreviation: "Cf.").
bool ends_sentence(std::string prefix) {
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  if (prefix.find(' ') == std::string::npos) return false;
  for (std::string_view quote : {"\"", "'", "\xE2\x80\x9D", "\xE2\x80\x99"}) {
    if (prefix.size() >= quote.size() &&
        prefix.compare(prefix.size() - quote.size(), quote.size(), quote) == 0) {
      prefix.erase(prefix.size() - quote.size());
      break;
    }
  }
  return !prefix.empty() && (prefix.back() == '.' || prefix.back() == '!' || prefix.back() == '?');
}

}  // namespace

// In a note, a citation begins a sentence: a term opening it, or opening a
// cite after a sentence of the cite's prefix, is capitalized ("Ibid.").
void Driver::capitalize_opening_term(Piece& body) {
  if (style_.root.attr_or("class", "") != "note") return;
  if (std::string* text = opening_term(body)) {
    if (text_case::starts_lower(*text))
      text_case::apply({text_case::CasePiece{text}}, "capitalize-first", "");
  }
}

Piece Driver::with_affixes(Piece body, const CiteItem& cite) {
  if (is_empty(body)) return body;
  if (ends_sentence(cite.prefix)) capitalize_opening_term(body);
  std::vector<Piece> kids;
  auto affix = [](const std::string& text) {
    Piece p = rich_text(text, false);
    p.affix = true;
    return p;
  };
  if (!cite.prefix.empty()) kids.push_back(affix(cite.prefix));
  kids.push_back(std::move(body));
  if (!cite.suffix.empty()) kids.push_back(affix(cite.suffix));
  return group_of(std::move(kids));
}

output::ElemChildren Driver::render_citation(const Node& citation, const CitationRequest& request) {
  const Node* layout = citation.child("layout");
  if (!layout) return {};
  std::vector<CiteItem> cites = request.items;
  if (const Node* sort = citation.child("sort")) {
    std::vector<std::vector<SortKey>> keys;
    for (const auto& c : cites)
      keys.push_back(sort_keys(*sort, entries_[index_.at(c.item)], &citation, &c));
    std::vector<std::size_t> order(cites.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return compare_keys(keys[a], keys[b]) < 0;
    });
    std::vector<CiteItem> sorted;
    for (std::size_t i : order) sorted.push_back(cites[i]);
    cites = std::move(sorted);
  }
  assign_positions(citation, cites, request.note_number);
  bool prose = !cites.empty() && cites.front().form == CiteForm::Prose;
  Piece author;
  if (prose) {
    author = render_cite(citation, cites.front(), CiteForm::AuthorOnly);
    if (is_empty(author)) author = prose_author(citation, cites.front());
    for (auto& c : cites) {
      if (c.form == CiteForm::Prose)
        c.form = is_empty(author) ? CiteForm::Normal : CiteForm::SuppressAuthor;
    }
  }
  std::string delimiter = layout->attr_or("delimiter", "");
  Piece body = collapse(citation, cites, delimiter);
  if (!prose && !cites.empty() && cites.front().prefix.empty()) capitalize_opening_term(body);
  Piece decorated;
  {
    // The layout's formatting wraps the whole citation with its affixes.
    if (!is_empty(body)) {
      decorated.fmt = Engine::formatting_of(*layout);
      decorated.kids.push_back(leaf(layout->attr_or("prefix", "")));
      decorated.kids.push_back(std::move(body));
      decorated.kids.push_back(leaf(layout->attr_or("suffix", "")));
    }
  }
  if (prose && !is_empty(author)) {
    decorated = is_empty(decorated)
                    ? std::move(author)
                    : group_of({std::move(author), leaf(" "), std::move(decorated)});
  }
  return to_output(decorated);
}

namespace {

bool same_locator(const CiteItem& a, const CiteItem& b) {
  auto label = [](const CiteItem& c) { return c.label.empty() ? std::string("page") : c.label; };
  return a.locator == b.locator && (a.locator.empty() || label(a) == label(b));
}

}  // namespace

// Each cite's position, from the cites before it: an item cited before is
// subsequent; one that repeats the item of the cite just before it (in the
// same citation or note, or a previous note or citation of that one cite
// alone) is ibid, with a locator when the locators differ; one whose item
// was cited in a note at most near-note-distance notes before is near-note.
void Driver::assign_positions(const Node& citation, std::vector<CiteItem>& cites, int note) {
  int distance = std::atoi(citation.attr_or("near-note-distance", "5").c_str());
  PositionStream& stream = note > 0 ? note_stream_ : text_stream_;
  bool same_note = note > 0 && stream.note == note;
  for (std::size_t i = 0; i < cites.size(); ++i) {
    CiteItem& c = cites[i];
    const CiteItem* before = nullptr;
    if (i > 0) {
      before = &cites[i - 1];
    } else if (same_note ? !stream.cites.empty() : stream.cites.size() == 1) {
      before = &stream.cites.back();
    }
    auto first = first_note_.find(c.item);
    if (first == first_note_.end()) {
      c.position = First;
      first_note_.emplace(c.item, note);
    } else {
      c.position = Subsequent;
      c.first_note = first->second;
      if (before && before->item == c.item) {
        if (before->locator.empty()) {
          c.position |= c.locator.empty() ? Ibid : Ibid | IbidWithLocator;
        } else if (!c.locator.empty()) {
          c.position |= same_locator(*before, c) ? Ibid : Ibid | IbidWithLocator;
        }
      }
      auto last = last_note_.find(c.item);
      if (note > 0 && last != last_note_.end() && note - last->second <= distance)
        c.position |= NearNote;
    }
    if (note > 0) last_note_[c.item] = note;
  }
  if (!same_note) stream.cites.clear();
  stream.cites.insert(stream.cites.end(), cites.begin(), cites.end());
  stream.note = note;
}

// The author of a citation whose style shows no names in citations (a
// numeric style): family names, "and" before the last, "et al." from
// three names on.
Piece Driver::prose_author(const Node& citation, const CiteItem& cite) {
  static const Node names = [] {
    Node n = style::parse_xml(
        "<names variable=\"author\"><name form=\"short\" and=\"text\" et-al-min=\"3\" "
        "et-al-use-first=\"1\"/><substitute><names variable=\"editor\"/><names "
        "variable=\"translator\"/>"
        "</substitute></names>");
    return n;
  }();
  Entry& e = entries_[index_.at(cite.item)];
  Context ctx = citation_context(citation, e, nullptr);
  return engine_.render(names, ctx);
}

// The delimiter between two cites whose affixes bring their own
// punctuation: none before a prefix that opens with a mark (", cited in"),
// and without its own mark after a suffix that ends in one.
std::string Driver::delimiter_between(const CiteItem& before, const CiteItem& after,
                                      const std::string& delimiter) {
  if (!after.prefix.empty() && is_punct(after.prefix[0])) return "";
  std::string suffix = before.suffix;
  while (!suffix.empty() && suffix.back() == ' ') suffix.pop_back();
  if (!suffix.empty() && is_punct(suffix.back()) && !delimiter.empty() && is_punct(delimiter[0]))
    return delimiter.substr(1);
  return delimiter;
}

// Joins the cites of a citation, collapsing numbers into ranges and
// repeated authors into one.
Piece Driver::collapse(const Node& citation, const std::vector<CiteItem>& cites,
                       const std::string& delimiter) {
  std::string mode = citation.attr_or("collapse", "");
  std::string after = citation.attr_or("after-collapse-delimiter", delimiter);
  bool any_affix = false;
  for (const auto& c : cites)
    any_affix = any_affix || !c.prefix.empty() || !c.suffix.empty() || !c.locator.empty();
  Piece out;
  auto add = [&](Piece p, const std::string& delim) {
    if (is_empty(p)) return;
    if (!out.kids.empty()) out.kids.push_back(leaf(delim));
    out.kids.push_back(std::move(p));
  };
  if (mode == "citation-number" && !any_affix) {
    std::size_t i = 0;
    while (i < cites.size()) {
      std::size_t j = i;
      while (j + 1 < cites.size() &&
             entries_[index_.at(cites[j + 1].item)].state.citation_number ==
                 entries_[index_.at(cites[j].item)].state.citation_number + 1) {
        ++j;
      }
      if (j - i >= 2) {
        Piece a = render_cite(citation, cites[i], cites[i].form);
        Piece b = render_cite(citation, cites[j], cites[j].form);
        add(group_of({std::move(a), leaf("\xE2\x80\x93"), std::move(b)}), delimiter);
        i = j + 1;
      } else {
        add(with_affixes(render_cite(citation, cites[i], cites[i].form), cites[i]), delimiter);
        ++i;
      }
    }
    return out;
  }
  if (mode.rfind("year", 0) == 0) {
    // Cites with the same author share it: the later ones are moved up to
    // the first and shown without the author.
    std::string group_delimiter = citation.attr_or("cite-group-delimiter", ", ");
    std::string suffix_delimiter = citation.attr_or(
        "year-suffix-delimiter", citation.attr_or("cite-group-delimiter", delimiter));
    std::string pending_delimiter = delimiter;
    for (const auto& members : cites_by_author(citation, cites)) {
      add(collapse_years(citation, cites, members,
                         {group_delimiter, suffix_delimiter, after, delimiter}),
          pending_delimiter);
      pending_delimiter = members.size() > 1 ? after : delimiter;
    }
    return out;
  }
  if (auto group_delimiter = citation.attr("cite-group-delimiter")) {
    // Cite grouping without collapsing: the cites of one author side by
    // side, each in full.
    for (const auto& members : cites_by_author(citation, cites)) {
      Piece group;
      for (std::size_t k : members) {
        Piece p = with_affixes(render_cite(citation, cites[k], cites[k].form), cites[k]);
        if (is_empty(p)) continue;
        if (!group.kids.empty()) group.kids.push_back(leaf(*group_delimiter));
        group.kids.push_back(std::move(p));
      }
      add(std::move(group), delimiter);
    }
    return out;
  }
  const CiteItem* previous = nullptr;
  for (const auto& c : cites) {
    Piece p = with_affixes(render_cite(citation, c, c.form), c);
    if (is_empty(p)) continue;
    add(std::move(p), previous ? delimiter_between(*previous, c, delimiter) : delimiter);
    previous = &c;
  }
  return out;
}

// The cites grouped by the text of their author, in the order of each
// author's first cite; cites without an author form one group. Each
// author is rendered once, so a citation of many works stays linear.
std::vector<std::vector<std::size_t>> Driver::cites_by_author(const Node& citation,
                                                              const std::vector<CiteItem>& cites) {
  std::vector<std::vector<std::size_t>> groups;
  std::unordered_map<std::string, std::size_t> group_of_author;
  for (std::size_t i = 0; i < cites.size(); ++i) {
    std::string author = plain(render_cite(citation, cites[i], CiteForm::AuthorOnly));
    auto [it, fresh] = group_of_author.try_emplace(std::move(author), groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

bool Driver::has_affixes(const CiteItem& c) {
  return !c.prefix.empty() || !c.suffix.empty() || !c.locator.empty();
}

Piece Driver::collapse_years(const Node& citation, const std::vector<CiteItem>& cites,
                             const std::vector<std::size_t>& members,
                             const CollapseDelimiters& delimiters) {
  std::string mode = citation.attr_or("collapse", "");
  Piece group = with_affixes(render_cite(citation, cites[members[0]], cites[members[0]].form),
                             cites[members[0]]);
  // Suffixes in a row, beginning with the one the cite before them shows
  // itself; the others are shown alone.
  std::vector<int> suffix_run;
  auto flush_run = [&]() {
    std::size_t k = 0;
    while (k < suffix_run.size()) {
      std::size_t end = k;
      while (end + 1 < suffix_run.size() && suffix_run[end + 1] == suffix_run[end] + 1) ++end;
      bool ranged = mode == "year-suffix-ranged" && end - k >= 2;
      if (k > 0) group.kids.push_back(leaf(delimiters.suffix));
      if (ranged) {
        if (k > 0) group.kids.push_back(leaf(Engine::year_suffix_text(suffix_run[k])));
        group.kids.push_back(leaf("\xE2\x80\x93" + Engine::year_suffix_text(suffix_run[end])));
        k = end + 1;
      } else {
        if (k > 0) group.kids.push_back(leaf(Engine::year_suffix_text(suffix_run[k])));
        ++k;
      }
    }
    suffix_run.clear();
  };
  for (std::size_t m = 1; m < members.size(); ++m) {
    const CiteItem& prev_cite = cites[members[m - 1]];
    const CiteItem& cite = cites[members[m]];
    const Entry& prev = entries_[index_.at(prev_cite.item)];
    const Entry& cur = entries_[index_.at(cite.item)];
    bool suffix_only = mode != "year" && !has_affixes(cite) && !has_affixes(prev_cite) &&
                       prev.state.year_suffix && cur.state.year_suffix && same_year(prev, cur);
    if (suffix_only) {
      if (suffix_run.empty()) suffix_run.push_back(prev.state.year_suffix);
      suffix_run.push_back(cur.state.year_suffix);
      continue;
    }
    bool after_suffixes = !suffix_run.empty();
    if (after_suffixes) flush_run();
    group.kids.push_back(leaf(after_suffixes              ? delimiters.after_suffixes
                              : prev_cite.locator.empty() ? delimiters.group
                                                          : delimiters.after_locator));
    group.kids.push_back(with_affixes(render_cite(citation, cite, CiteForm::SuppressAuthor), cite));
  }
  if (!suffix_run.empty()) flush_run();
  return group;
}

bool Driver::same_year(const Entry& a, const Entry& b) {
  auto x = a.item->dates.find("issued");
  auto y = b.item->dates.find("issued");
  if (x == a.item->dates.end() || y == b.item->dates.end()) return false;
  if (x->second.parts.empty() || y->second.parts.empty()) return false;
  return x->second.parts[0].year == y->second.parts[0].year;
}

Bibliography Driver::render_bibliography(const Node& bibliography,
                                         const std::vector<const Item*>& items) {
  Bibliography out;
  out.hanging_indent = bibliography.attr_or("hanging-indent", "false") == "true";
  bool second_field = bibliography.attr("second-field-align") != nullptr;
  const Node* layout = bibliography.child("layout");
  if (!layout) return out;
  std::set<const Item*> wanted(items.begin(), items.end());
  const std::string* substitute = bibliography.attr("subsequent-author-substitute");
  std::string previous;
  for (std::size_t index : bib_order_) {
    Entry& e = entries_[index];
    if (!wanted.count(e.item)) continue;
    Context ctx;
    ctx.item = e.item;
    ctx.state = &e.state;
    ctx.mode = Mode::Bibliography;
    ctx.options = options_for(&bibliography);
    ctx.implicit_year_suffix = implicit_year_suffix_;
    std::string names;
    ctx.previous_names = &previous;
    ctx.this_names = &names;
    ctx.substitute_text = substitute;
    BibliographyItem entry;
    Piece whole;
    if (second_field) {
      std::vector<Piece> pieces;
      for (const auto& c : layout->children) pieces.push_back(engine_.render(c, ctx));
      pieces.erase(
          std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return is_empty(p); }),
          pieces.end());
      if (!pieces.empty()) {
        Piece first = std::move(pieces.front());
        pieces.erase(pieces.begin());
        entry.first_field = to_output(first);
        whole = join(std::move(pieces), layout->attr_or("delimiter", ""));
        // The rest of the entry stands as a block of its own beside the first
        // field: the space its last suffix leaves ("2001. ") separates nothing.
        drop_trailing_spaces(whole);
      }
    } else {
      whole = engine_.render_layout(*layout, ctx);
    }
    previous = names;
    if (is_empty(whole) && !entry.first_field) continue;
    Piece decorated;
    decorated.kids.push_back(leaf(second_field ? "" : layout->attr_or("prefix", "")));
    // An entry that ends in a block of its own ends with the suffix inside it.
    std::string suffix = layout->attr_or("suffix", "");
    if (Piece* block = last_block(whole); block && !suffix.empty()) {
      block->kids.push_back(leaf(suffix));
      suffix.clear();
    }
    Piece formatted;
    formatted.fmt = Engine::formatting_of(*layout);
    formatted.kids.push_back(std::move(whole));
    decorated.kids.push_back(std::move(formatted));
    decorated.kids.push_back(leaf(suffix));
    entry.content = to_output(decorated);
    out.items.push_back(std::move(entry));
  }
  return out;
}

// The display element that ends a piece, if one does.
Piece* Driver::last_block(Piece& p) {
  for (auto it = p.kids.rbegin(); it != p.kids.rend(); ++it) {
    if (is_empty(*it)) continue;
    if (!it->display.empty() && !it->leaf) return &*it;
    return it->leaf ? nullptr : last_block(*it);
  }
  return nullptr;
}

// Formatting inside formatting: italic in italic (bold in bold, small
// caps in small caps) reads as normal again; "normal" outside it means
// nothing.
void Driver::merge(Formatting& into, const Formatting& f) {
  auto flip = [](auto& into_value, const auto& value, auto on, auto off) {
    if (!value) return;
    if (*value == on) {
      into_value = into_value == on ? off : on;
    } else if (*value == off && into_value == on) {
      into_value = off;
    }
  };
  flip(into.font_style, f.font_style, output::FontStyle::Italic, output::FontStyle::Normal);
  flip(into.font_variant, f.font_variant, output::FontVariant::SmallCaps,
       output::FontVariant::Normal);
  flip(into.font_weight, f.font_weight, output::FontWeight::Bold, output::FontWeight::Normal);
  if (f.font_weight == output::FontWeight::Light) into.font_weight = f.font_weight;
  if (f.text_decoration) into.text_decoration = f.text_decoration;
  if (f.vertical_align) into.vertical_align = f.vertical_align;
}

void Driver::reset_decoration(Formatting& fmt) {
  if (fmt.font_style) fmt.font_style = output::FontStyle::Normal;
  if (fmt.font_variant) fmt.font_variant = output::FontVariant::Normal;
  if (fmt.font_weight) fmt.font_weight = output::FontWeight::Normal;
  if (fmt.text_decoration) fmt.text_decoration = output::TextDecoration::None;
}

void Driver::flatten(const Piece& p, Formatting fmt, const std::string& display, FlattenState& st) {
  merge(fmt, p.fmt);
  if (p.plain_decoration) reset_decoration(fmt);
  std::string d = p.display.empty() ? display : p.display;
  bool outer_affix = st.in_affix;
  st.in_affix = st.in_affix || p.affix;
  auto push = [&](Flat f) {
    f.affix = st.in_affix;
    st.out.push_back(std::move(f));
  };
  if (p.quoted) {
    bool inner = st.quote_depth % 2 == 1;
    push(Flat{st.locales.term_text(inner ? "open-inner-quote" : "open-quote"), fmt, "", d});
    ++st.quote_depth;
  }
  if (p.leaf) {
    if (!p.text.empty()) push(Flat{p.text, fmt, p.url, d});
  } else {
    for (const auto& k : p.kids) flatten(k, fmt, d, st);
  }
  if (p.quoted) {
    --st.quote_depth;
    bool inner = st.quote_depth % 2 == 1;
    push(Flat{st.locales.term_text(inner ? "close-inner-quote" : "close-quote"), fmt, "", d, true});
  }
  st.in_affix = outer_affix;
}

// Joins the pieces' texts, dropping doubled punctuation and spaces and,
// when the locale asks, moving commas and periods inside closing quotes.
void Driver::tidy(std::vector<Flat>& flats, bool punctuation_in_quote) {
  for (std::size_t i = 1; i < flats.size(); ++i) {
    std::string& text = flats[i].text;
    std::size_t p = i;
    while (p > 0 && flats[p - 1].text.empty()) --p;
    if (p == 0) continue;
    std::string& prev = flats[p - 1].text;
    if (text.empty()) continue;
    char first = text[0];
    meet_punctuation(prev, prev.size() - 1, text);
    if (!text.empty() && text[0] == ' ' && prev.back() == ' ') text.erase(0, 1);
    if (text.empty()) continue;
    first = text[0];
    // Quotation marks of a cite's own prefix or suffix keep the
    // punctuation after them where it is written.
    if (punctuation_in_quote && (first == ',' || first == '.') && flats[p - 1].close_quote &&
        !flats[p - 1].affix) {
      // "Title.”" already ends with punctuation inside the quotes.
      std::size_t q = p - 1;
      while (q > 0 && flats[q - 1].close_quote) --q;
      char before = q > 0 && !flats[q - 1].text.empty() ? flats[q - 1].text.back() : ' ';
      bool absorbed = first == '.' ? is_punct(before) : before == ',' || before == '.';
      if (!absorbed && q > 0) flats[q - 1].text += first;
      text.erase(0, 1);
    }
  }
}

output::ElemChildren Driver::to_output(const Piece& piece) {
  std::vector<Flat> flats;
  FlattenState st{engine_.locales(), flats};
  flatten(piece, Formatting{}, "", st);
  tidy(flats, engine_.locales().punctuation_in_quote());
  output::ElemChildren out;
  std::string current_display;
  output::ElemChildren* target = &out;
  for (auto& f : flats) {
    if (f.text.empty()) continue;
    if (f.display != current_display || (!f.display.empty() && target == &out)) {
      current_display = f.display;
      if (f.display.empty()) {
        target = &out;
      } else {
        out.push_back(output::Element{f.display, {}});
        target = &std::get<output::Element>(out.back()).children;
      }
    }
    if (!f.url.empty()) {
      target->push_back(output::Link{f.text, f.fmt, f.url});
      continue;
    }
    add_text(*target, f.text, f.fmt);
  }
  return out;
}

// Adds text to the children, joining it to a text of the same formatting
// before it. Superscript characters ("ª", "²", "ʳ") become their base
// characters in superscript, each a text of its own.
void Driver::add_text(output::ElemChildren& target, std::string_view text, const Formatting& fmt) {
  std::size_t plain_from = 0;
  auto add_plain = [&](std::size_t end) {
    if (end <= plain_from) return;
    std::string_view part = text.substr(plain_from, end - plain_from);
    if (!target.empty()) {
      if (auto* t = std::get_if<output::Text>(&target.back()); t && t->formatting == fmt) {
        t->text += part;
        return;
      }
    }
    target.push_back(output::Text{std::string(part), fmt});
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = unicode_text::next_code_point(text, i);
    std::string base = superscript_base(c);
    if (base.empty()) continue;
    add_plain(start);
    Formatting raised = fmt;
    raised.vertical_align = output::VerticalAlign::Superscript;
    target.push_back(output::Text{std::move(base), raised});
    plain_from = i;
  }
  add_plain(text.size());
}

// The text a superscript character stands for: its compatibility
// decomposition, or for the few modifier letters that have none, the
// letter they raise. Empty for every other character.
std::string Driver::superscript_base(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> undecomposed[] = {
      {0x02C0, 0x0294}, {0x02C1, 0x0295}, {0x06E5, 0x0648}, {0x06E6, 0x064A}};
  for (auto [raised, base] : undecomposed) {
    if (c == raised) return unicode_text::utf8(base);
  }
  const unicode_library::Functions& icu = unicode_library::functions();
  if (icu.int_property(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) != U_DT_SUPER) return "";
  return unicode_library::compatibility_decomposition(c);
}

}  // namespace mirvel::citer::processor
