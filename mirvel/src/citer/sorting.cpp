#include "mirvel/citer/sorting.hpp"

#include <cctype>

#include "mirvel/citer/driver.hpp"
#include "mirvel/citer/numbers.hpp"
#include "mirvel/citer/rich_text.hpp"
#include "mirvel/citer/text_case.hpp"

namespace mirvel::citer::processor {

int compare_keys(const std::vector<SortKey>& a, const std::vector<SortKey>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const SortKey& x = a[i];
    const SortKey& y = b[i];
    bool xe = x.text.empty();
    bool ye = y.text.empty();
    if (xe && ye) continue;
    if (xe) return 1;
    if (ye) return -1;
    int c;
    if (x.numeric && y.numeric && x.number != y.number) {
      c = x.number < y.number ? -1 : 1;
    } else {
      c = text_case::collate(x.text, y.text);
    }
    if (c != 0) return x.descending ? -c : c;
  }
  return 0;
}

namespace {

bool word_character(unsigned char c) {
  return std::isalnum(c) || c >= 0x80;
}

// The text a key sorts by: without markup, quotation marks and the
// punctuation around words ("[F]linders" sorts as "Flinders", "’t Horvath"
// under "t"); a mark between two letters or digits stays ("d’Wander",
// "1.5").
std::string sort_text(const std::string& text) {
  static const std::string_view marks[] = {",",
                                           ".",
                                           ";",
                                           ":",
                                           "!",
                                           "?",
                                           "(",
                                           ")",
                                           "[",
                                           "]",
                                           "{",
                                           "}",
                                           "\"",
                                           "'",
                                           "\xE2\x80\x9C",
                                           "\xE2\x80\x9D",
                                           "\xE2\x80\x98",
                                           "\xE2\x80\x99",
                                           "\xE2\x80\x9E",
                                           "\xC2\xAB",
                                           "\xC2\xBB",
                                           "\xE2\x80\xB9",
                                           "\xE2\x80\xBA"};
  std::string in = text.find('<') == std::string::npos ? text : plain(rich_text(text, false));
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t length = 0;
    for (std::string_view m : marks) {
      if (in.compare(i, m.size(), m) == 0) {
        length = m.size();
        break;
      }
    }
    if (length == 0) {
      out += in[i++];
      continue;
    }
    bool inside = !out.empty() && word_character(static_cast<unsigned char>(out.back())) &&
                  i + length < in.size() &&
                  word_character(static_cast<unsigned char>(in[i + length]));
    if (inside) out.append(in, i, length);
    i += length;
  }
  return out;
}

}  // namespace

std::vector<SortKey> Driver::sort_keys(const Node& sort, const Entry& e, const Node* element,
                                       const CiteItem* cite) {
  std::vector<SortKey> keys;
  for (const auto& key : sort.children) {
    if (key.name != "key") continue;
    SortKey k;
    k.descending = key.attr_or("sort", "ascending") == "descending";
    Context ctx;
    ctx.item = e.item;
    ctx.cite = cite;
    ctx.state = &e.state;
    ctx.mode = Mode::Sort;
    ctx.options = options_for(element);
    if (auto v = key.attr("names-min")) ctx.options["et-al-min"] = *v;
    if (auto v = key.attr("names-use-first")) ctx.options["et-al-use-first"] = *v;
    if (auto v = key.attr("names-use-last")) ctx.options["et-al-use-last"] = *v;
    if (auto var = key.attr("variable")) {
      if (e.item->names.count(*var)) {
        ctx.sort_names_for_key = true;
        k.text = engine_.names_sort_key(*e.item, *var);
      } else if (e.item->dates.count(*var)) {
        k.text = Engine::sort_key_of(e.item->dates.at(*var));
      } else if (*var == "citation-number") {
        k.text = std::to_string(e.registered + 1);
        k.numeric = true;
        k.number = static_cast<long>(e.registered + 1);
      } else if (*var == "citation-label" && !e.item->variables.count(*var)) {
        k.text = Engine::citation_label(*e.item);
      } else {
        auto it = e.item->variables.find(*var);
        if (it != e.item->variables.end()) {
          k.text = it->second;
          if (is_numeric(it->second)) {
            k.numeric = true;
            k.number = leading_number(it->second);
          }
        }
      }
    } else if (auto macro = key.attr("macro")) {
      if (const Node* m = style_.macro(*macro)) {
        ctx.sort_names_for_key = true;
        Piece p = engine_.render_children(*m, ctx, "");
        k.text = plain(p);
        if (is_digits(k.text) && !ctx.sort_key_has_date) {
          k.numeric = true;
          k.number = leading_number(k.text);
        }
      }
    }
    if (!k.numeric) k.text = sort_text(k.text);
    keys.push_back(std::move(k));
  }
  return keys;
}

void Driver::order_bibliography(const Node* bibliography) {
  bib_order_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) bib_order_[i] = i;
  const Node* sort = bibliography ? bibliography->child("sort") : nullptr;
  if (sort) {
    std::vector<std::vector<SortKey>> keys;
    for (const auto& e : entries_) keys.push_back(sort_keys(*sort, e, bibliography, nullptr));
    std::stable_sort(bib_order_.begin(), bib_order_.end(), [&](std::size_t a, std::size_t b) {
      return compare_keys(keys[a], keys[b]) < 0;
    });
    // A descending sort on citation-number numbers the entries backwards.
    bool reversed_numbers = false;
    for (const auto& key : sort->children) {
      if (key.attr_or("variable", "") == "citation-number" &&
          key.attr_or("sort", "") == "descending") {
        reversed_numbers = true;
      }
    }
    for (std::size_t i = 0; i < bib_order_.size(); ++i) {
      entries_[bib_order_[i]].state.citation_number =
          reversed_numbers ? static_cast<int>(bib_order_.size() - i) : static_cast<int>(i + 1);
    }
    return;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i)
    entries_[i].state.citation_number = static_cast<int>(i + 1);
}

}  // namespace mirvel::citer::processor
