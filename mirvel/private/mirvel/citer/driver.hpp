#pragma once

// The driver of one rendering: entries registered, sorted, disambiguated,
// then the citations and the bibliography rendered.

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirvel/citer/engine.hpp"
#include "mirvel/citer/sorting.hpp"

namespace mirvel::citer::processor {

using item::DateParts;
using item::DateValue;
using item::Item;
using item::Name;
using output::Formatting;
using style::Node;

struct Entry {
  const Item* item;
  ItemState state;
  std::size_t registered;  // registration order
};

class Driver {
 public:
  Driver(const style::Style& style, const Locales& locales)
      : style_(style), engine_(style, locales) {
    bool explicit_suffix = false;
    for (const Node* element : {style.citation(), style.bibliography()}) {
      if (element) explicit_suffix = explicit_suffix || engine_.renders_year_suffix(*element);
    }
    implicit_year_suffix_ = !explicit_suffix;
  }

  Rendered run(const std::vector<CitationRequest>& requests,
               const std::vector<const Item*>& bib_items);

 private:
  const style::Style& style_;
  Engine engine_;
  std::vector<Entry> entries_;
  std::unordered_map<const Item*, std::size_t> index_;
  std::vector<std::size_t> bib_order_;
  std::vector<std::size_t> bib_position_;  // entry -> its place in bib_order_
  bool implicit_year_suffix_ = false;

  void add_entry(const Item* item);
  Options options_for(const Node* element);

  // ------------------------------------------------------------ sorting

  std::vector<SortKey> sort_keys(const Node& sort, const Entry& e, const Node* element,
                                 const CiteItem* cite);
  void order_bibliography(const Node* bibliography);

  // ------------------------------------------------------------ disambiguation

  std::string cite_text(const Node& citation, Entry& e);
  Context citation_context(const Node& citation, const Entry& e, const CiteItem* cite);
  std::vector<std::vector<std::size_t>> ambiguous_groups(const Node& citation,
                                                         const std::vector<std::size_t>& among);
  std::vector<int> conflicts(const Node& citation, const std::vector<std::size_t>& group);
  void disambiguate(const Node& citation);
  static bool has_position_test(const Node& node);
  unsigned compare_position_ = 0;      // the position cites are compared in
  std::set<std::size_t> cited_again_;  // entries cited more than once
  std::vector<std::size_t> try_disambiguate_conditions(const Node& citation,
                                                       std::vector<std::size_t> pending);
  std::size_t name_count(const Item& item) const;

  std::vector<std::size_t> shared_names(const std::vector<std::size_t>& group) const;
  void widen_cites(const Node& citation, const std::vector<std::size_t>& group, bool add_names,
                   bool add_given);
  std::vector<int> expand_given_names(const Node& citation, const std::vector<std::size_t>& group,
                                      std::vector<int> current, std::size_t positions);
  void expand_ambiguous_names(const std::string& rule);
  void assign_year_suffixes(const Node& citation, std::vector<std::size_t> pending);
  std::size_t position_in_bibliography(std::size_t entry) const;

  // ------------------------------------------------------------ positions

  // The cites of the last note (or of the last citation in the text): the
  // cites an ibid refers back to. Citations in the text and citations in
  // notes are read apart, each in its own stream.
  struct PositionStream {
    int note = -1;
    std::vector<CiteItem> cites;
  };
  PositionStream text_stream_;
  PositionStream note_stream_;
  std::unordered_map<const Item*, int> first_note_;  // items cited so far
  std::unordered_map<const Item*, int> last_note_;   // items cited in notes
  void assign_positions(const Node& citation, std::vector<CiteItem>& cites, int note);

  // ------------------------------------------------------------ citations

  Piece render_cite(const Node& citation, const CiteItem& cite, CiteForm form);
  Piece with_affixes(Piece body, const CiteItem& cite);
  void capitalize_opening_term(Piece& body);
  output::ElemChildren render_citation(const Node& citation, const CitationRequest& request);
  Piece prose_author(const Node& citation, const CiteItem& cite);
  Piece collapse(const Node& citation, const std::vector<CiteItem>& cites,
                 const std::string& delimiter);
  std::vector<std::vector<std::size_t>> cites_by_author(const Node& citation,
                                                        const std::vector<CiteItem>& cites);
  static bool has_affixes(const CiteItem& c);
  static std::string delimiter_between(const CiteItem& before, const CiteItem& after,
                                       const std::string& delimiter);

  // One author's cites: the first in full, the others without the author;
  // with year-suffix collapsing, a cite of the same year as the one before
  // shows its suffix alone, and with ranges three or more suffixes in a row
  // become "a–c".
  struct CollapseDelimiters {
    std::string group;           // between the years of one author
    std::string suffix;          // between suffixes shown alone
    std::string after_locator;   // after a cite with a locator
    std::string after_suffixes;  // after suffixes shown alone: the layout's
  };

  Piece collapse_years(const Node& citation, const std::vector<CiteItem>& cites,
                       const std::vector<std::size_t>& members,
                       const CollapseDelimiters& delimiters);
  static bool same_year(const Entry& a, const Entry& b);

  // ------------------------------------------------------------ bibliography

  Bibliography render_bibliography(const Node& bibliography, const std::vector<const Item*>& items);
  static Piece* last_block(Piece& p);

  // ------------------------------------------------------------ output

  struct Flat {
    std::string text;
    Formatting fmt;
    std::string url;
    std::string display;
    bool close_quote = false;
    bool affix = false;
  };

  static void merge(Formatting& into, const Formatting& f);
  static void reset_decoration(Formatting& fmt);

  struct FlattenState {
    const Locales& locales;
    std::vector<Flat>& out;
    int quote_depth = 0;
    bool in_affix = false;
  };

  static void flatten(const Piece& p, Formatting fmt, const std::string& display, FlattenState& st);
  static void tidy(std::vector<Flat>& flats, bool punctuation_in_quote);
  output::ElemChildren to_output(const Piece& piece);
  static void add_text(output::ElemChildren& target, std::string_view text, const Formatting& fmt);
  static std::string superscript_base(char32_t c);
};

}  // namespace mirvel::citer::processor
