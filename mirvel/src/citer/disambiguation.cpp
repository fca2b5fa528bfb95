#include <algorithm>
#include <set>
#include <tuple>

#include "mirvel/citer/driver.hpp"

namespace mirvel::citer::processor {

std::string Driver::cite_text(const Node& citation, Entry& e) {
  CiteItem compared;
  compared.item = e.item;
  compared.position = compare_position_;
  Context ctx = citation_context(citation, e, compare_position_ ? &compared : nullptr);
  const Node* layout = citation.child("layout");
  if (!layout) return "";
  return plain(engine_.render_layout(*layout, ctx));
}

Context Driver::citation_context(const Node& citation, const Entry& e, const CiteItem* cite) {
  Context ctx;
  ctx.item = e.item;
  ctx.cite = cite;
  ctx.state = &e.state;
  ctx.mode = Mode::Citation;
  ctx.options = options_for(&citation);
  ctx.implicit_year_suffix = implicit_year_suffix_;
  if (cite) ctx.form = cite->form;
  return ctx;
}

// Groups the entries whose citations read the same; returns the groups of
// two or more.
std::vector<std::vector<std::size_t>> Driver::ambiguous_groups(
    const Node& citation, const std::vector<std::size_t>& among) {
  std::unordered_map<std::string, std::vector<std::size_t>> by_text;
  std::vector<std::string> order;
  for (std::size_t i : among) {
    std::string text = cite_text(citation, entries_[i]);
    auto [it, fresh] = by_text.try_emplace(text);
    if (fresh) order.push_back(text);
    it->second.push_back(i);
  }
  std::vector<std::vector<std::size_t>> groups;
  for (const auto& t : order) {
    if (by_text[t].size() > 1) groups.push_back(by_text[t]);
  }
  return groups;
}

// For each member of a group, how many other members' citations read the
// same (counted by text, so that a large group costs no comparison of
// every member with every other).
std::vector<int> Driver::conflicts(const Node& citation, const std::vector<std::size_t>& group) {
  std::vector<std::string> texts;
  std::unordered_map<std::string_view, int> readers;
  texts.reserve(group.size());
  for (std::size_t i : group) texts.push_back(cite_text(citation, entries_[i]));
  for (const auto& text : texts) ++readers[text];
  std::vector<int> out;
  out.reserve(group.size());
  for (const auto& text : texts) out.push_back(readers[text] - 1);
  return out;
}

// Disambiguation, in order: more names, fuller given names, the
// disambiguate condition, year suffixes.
void Driver::disambiguate(const Node& citation) {
  bool add_names = citation.attr_or("disambiguate-add-names", "false") == "true";
  bool add_given = citation.attr_or("disambiguate-add-givenname", "false") == "true";
  bool add_suffix = citation.attr_or("disambiguate-add-year-suffix", "false") == "true";
  std::string rule = citation.attr_or("givenname-disambiguation-rule", "by-cite");
  if (add_given && rule != "by-cite") expand_ambiguous_names(rule);
  std::vector<std::size_t> all(entries_.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  for (auto& group : ambiguous_groups(citation, all)) {
    if (add_names || (add_given && rule == "by-cite")) {
      widen_cites(citation, group, add_names, add_given && rule == "by-cite");
    }
    std::vector<std::size_t> pending;
    auto counts = conflicts(citation, group);
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (counts[k] > 0) pending.push_back(group[k]);
    }
    pending = try_disambiguate_conditions(citation, pending);
    if (add_suffix && !pending.empty()) assign_year_suffixes(citation, pending);
  }
  // Cites are also compared in their subsequent form, where the style has
  // one and some item is cited again: those alike there are told apart by
  // the disambiguate conditions. Shortened by the subsequent et-al
  // settings, any cite may read alike; year suffixes then tell them apart
  // too.
  bool subsequent_et_al =
      citation.attr("et-al-subsequent-min") || citation.attr("et-al-subsequent-use-first");
  if (!subsequent_et_al && (cited_again_.empty() || !has_position_test(style_.root))) return;
  const std::vector<std::size_t>& compared = all;
  compare_position_ = Subsequent;
  for (auto& group : ambiguous_groups(citation, compared)) {
    auto pending = try_disambiguate_conditions(citation, group);
    bool suffixed = std::any_of(pending.begin(), pending.end(),
                                [&](std::size_t i) { return entries_[i].state.year_suffix > 0; });
    if (add_suffix && subsequent_et_al && !suffixed && !pending.empty())
      assign_year_suffixes(citation, pending);
  }
  compare_position_ = 0;
}

bool Driver::has_position_test(const Node& node) {
  if (node.attr("position")) return true;
  for (const auto& c : node.children) {
    if (has_position_test(c)) return true;
  }
  return false;
}

namespace {

int disambiguate_conditions(const Node& node) {
  int n = node.attr("disambiguate") ? 1 : 0;
  for (const auto& c : node.children) n += disambiguate_conditions(c);
  return n;
}

}  // namespace

// The disambiguate conditions turned true one after another for the cites
// that still read alike, each kept where it sets a cite apart; returns the
// cites still alike with all of them true.
std::vector<std::size_t> Driver::try_disambiguate_conditions(const Node& citation,
                                                             std::vector<std::size_t> pending) {
  int most = disambiguate_conditions(style_.root);
  if (most == 0) return pending;
  for (int level = 1; level <= most && !pending.empty(); ++level) {
    for (std::size_t i : pending) {
      int& on = entries_[i].state.disambiguate;
      on = std::max(on, level);
    }
    auto counts = conflicts(citation, pending);
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < pending.size(); ++k) {
      if (counts[k] > 0) still.push_back(pending[k]);
    }
    if (level == most) return still;
    pending = std::move(still);
  }
  return pending;
}

// The largest number of names any variable of the item holds.
std::size_t Driver::name_count(const Item& item) const {
  std::size_t n = 0;
  for (const auto& [variable_name, names] : item.names) n = std::max(n, names.size());
  return n;
}

namespace {

bool same_name(const Name& a, const Name& b) {
  return a.family == b.family && a.given == b.given && a.literal == b.literal &&
         a.non_dropping_particle == b.non_dropping_particle &&
         a.dropping_particle == b.dropping_particle && a.suffix == b.suffix;
}

bool name_less(const Name& a, const Name& b) {
  return std::tie(a.family, a.given, a.literal, a.non_dropping_particle, a.dropping_particle,
                  a.suffix) < std::tie(b.family, b.given, b.literal, b.non_dropping_particle,
                                       b.dropping_particle, b.suffix);
}

std::size_t common_names(const std::vector<Name>& a, const std::vector<Name>& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && same_name(a[n], b[n])) ++n;
  return n;
}

}  // namespace

// For each member of a group, how many names of one of its name variables
// it shares, from the first on, with some other member: the names that
// must be shown before its citation can read apart from the others. The
// members are sorted by their names, so that only neighbours are compared.
std::vector<std::size_t> Driver::shared_names(const std::vector<std::size_t>& group) const {
  std::vector<std::size_t> shared(group.size(), 0);
  std::set<std::string> variables;
  for (std::size_t i : group) {
    for (const auto& [variable_name, names] : entries_[i].item->names)
      variables.insert(variable_name);
  }
  static const std::vector<Name> none;
  for (const auto& variable_name : variables) {
    auto names_of = [&](std::size_t k) -> const std::vector<Name>& {
      auto it = entries_[group[k]].item->names.find(variable_name);
      return it == entries_[group[k]].item->names.end() ? none : it->second;
    };
    std::vector<std::size_t> order(group.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::lexicographical_compare(names_of(a).begin(), names_of(a).end(),
                                          names_of(b).begin(), names_of(b).end(), name_less);
    });
    for (std::size_t r = 0; r + 1 < order.size(); ++r) {
      std::size_t n = common_names(names_of(order[r]), names_of(order[r + 1]));
      shared[order[r]] = std::max(shared[order[r]], n);
      shared[order[r + 1]] = std::max(shared[order[r + 1]], n);
    }
  }
  return shared;
}

// Adds names and, with each count, expands given names one name at a time;
// a change is kept for the members whose citation it set apart from more
// others, and undone for the rest. Only the counts at which a member's
// names first differ from another's are tried (and those beside them), so
// that long lists of shared names cost one rendering per count tried, not
// one per name; past the last of them names are added one by one.
void Driver::widen_cites(const Node& citation, const std::vector<std::size_t>& group,
                         bool add_names, bool add_given) {
  std::size_t most = 0;
  for (std::size_t i : group) most = std::max(most, name_count(*entries_[i].item));
  std::vector<int> best = conflicts(citation, group);
  auto unresolved = [&](std::size_t k) { return best[k] > 0; };
  int extra_limit = add_names ? static_cast<int>(most) : 0;
  std::set<int> counts{0};
  if (add_names) {
    Options options = options_for(&citation);
    auto first = options.find("et-al-use-first");
    int use_first = first == options.end() ? 0 : std::atoi(first->second.c_str());
    for (std::size_t shared : shared_names(group)) {
      int wanted = static_cast<int>(shared) + 1 - use_first;
      for (int extra : {wanted - 1, wanted, wanted + 1}) {
        if (extra >= 0 && extra <= extra_limit) counts.insert(extra);
      }
    }
  }
  int last_tried = -1;
  auto try_count = [&](int extra) {
    last_tried = extra;
    std::vector<ItemState> saved;
    for (std::size_t i : group) saved.push_back(entries_[i].state);
    std::vector<int> before = best;
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (unresolved(k)) entries_[group[k]].state.add_names = extra;
    }
    std::vector<int> now = conflicts(citation, group);
    if (add_given) now = expand_given_names(citation, group, now, most);
    bool any_unresolved = false;
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (!unresolved(k)) continue;
      if (now[k] < before[k]) {
        best[k] = now[k];
      } else {
        entries_[group[k]].state = saved[k];
      }
      any_unresolved = any_unresolved || best[k] > 0;
    }
    return any_unresolved;
  };
  for (int extra : counts) {
    if (!try_count(extra)) return;
  }
  for (int extra = last_tried + 1; extra <= extra_limit; ++extra) {
    if (!try_count(extra)) return;
  }
}

// Raises the given-name level of each name position in turn for the
// members still confused with others; keeps a raise only where it helps.
std::vector<int> Driver::expand_given_names(const Node& citation,
                                            const std::vector<std::size_t>& group,
                                            std::vector<int> current, std::size_t positions) {
  for (std::size_t p = 0; p < positions; ++p) {
    for (int level = 1; level <= 2; ++level) {
      std::vector<ItemState> saved;
      bool changed = false;
      for (std::size_t k = 0; k < group.size(); ++k) {
        ItemState& st = entries_[group[k]].state;
        saved.push_back(st);
        if (current[k] == 0) continue;
        if (st.name_levels.size() <= p) st.name_levels.resize(p + 1, 0);
        if (st.name_levels[p] < level) {
          st.name_levels[p] = level;
          changed = true;
        }
      }
      if (!changed) continue;
      std::vector<int> now = conflicts(citation, group);
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (now[k] < current[k]) {
          current[k] = now[k];
        } else {
          entries_[group[k]].state = saved[k];
        }
      }
    }
  }
  return current;
}

// Name-level disambiguation ("all-names", "primary-name" and their
// "-with-initials" forms): a person whose family name another person of
// the document shares is shown with initials, or with the full given name
// when the initials are the same too (and as it is where the rule allows
// initials alone).
void Driver::expand_ambiguous_names(const std::string& rule) {
  bool primary = rule.rfind("primary-name", 0) == 0;
  int cap = rule.find("with-initials") != std::string::npos ? 1 : 2;
  // Given names compared as written without spaces and periods, and as
  // their initials.
  auto bare = [](const std::string& given) {
    std::string out;
    for (char c : given) {
      if (c != ' ' && c != '.') out += c;
    }
    return out;
  };
  auto initials = [](const std::string& given) {
    std::string out;
    bool start = true;
    for (std::size_t i = 0; i < given.size(); ++i) {
      char c = given[i];
      if (c == ' ' || c == '.' || c == '-') {
        start = true;
      } else if (start) {
        out += text_case::first_code_point(std::string_view(given).substr(i));
        start = false;
      }
    }
    return out;
  };
  std::map<std::string, std::set<std::string>> given_by_family;
  auto family_of = [](const Name& n) {
    return n.literal.empty() ? n.non_dropping_particle + " " + n.family : n.literal;
  };
  for (const auto& e : entries_) {
    for (const auto& [variable_name, names] : e.item->names) {
      for (std::size_t i = 0; i < names.size() && (!primary || i == 0); ++i) {
        given_by_family[family_of(names[i])].insert(bare(names[i].given));
      }
    }
  }
  // How many of a family's given names have each initials, so that a
  // family of many people costs no comparison of each with every other.
  std::map<std::string, std::map<std::string, int>> initials_by_family;
  for (const auto& [family, givens] : given_by_family) {
    auto& counts = initials_by_family[family];
    for (const auto& g : givens) ++counts[initials(g)];
  }
  for (auto& e : entries_) {
    auto it = e.item->names.find("author");
    if (it == e.item->names.end()) it = e.item->names.begin();
    if (it == e.item->names.end()) continue;
    const auto& names = it->second;
    for (std::size_t i = 0; i < names.size() && (!primary || i == 0); ++i) {
      if (!names[i].literal.empty()) continue;
      const std::string family = family_of(names[i]);
      if (given_by_family[family].size() < 2) continue;
      // Another given name of the family with the same initials: the
      // family's count of them, less this person's own given name.
      const std::string wanted = initials(names[i].given);
      const auto& counts = initials_by_family[family];
      auto same = counts.find(wanted);
      int others = same == counts.end() ? 0 : same->second;
      if (initials(bare(names[i].given)) == wanted) --others;
      int level = others > 0 ? 2 : 1;
      // Initials that another person shares would not tell them apart: with
      // full given names ruled out, the name stays as it is.
      if (level > cap) continue;
      if (e.state.name_levels.size() <= i) e.state.name_levels.resize(i + 1, 0);
      e.state.name_levels[i] = level;
    }
  }
}

void Driver::assign_year_suffixes(const Node& citation, std::vector<std::size_t> pending) {
  auto groups = ambiguous_groups(citation, pending);
  for (auto& g : groups) {
    std::sort(g.begin(), g.end(), [&](std::size_t a, std::size_t b) {
      return position_in_bibliography(a) < position_in_bibliography(b);
    });
    int n = 0;
    for (std::size_t i : g) entries_[i].state.year_suffix = ++n;
  }
}

std::size_t Driver::position_in_bibliography(std::size_t entry) const {
  return bib_position_[entry];
}

}  // namespace mirvel::citer::processor
