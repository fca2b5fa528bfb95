#pragma once

// The rendering engine: the elements of a style's layouts rendered for one
// item into pieces, with the context of the citation or entry.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mirvel/citer/item.hpp"
#include "mirvel/citer/locale.hpp"
#include "mirvel/citer/processor.hpp"
#include "mirvel/citer/rich_text.hpp"

namespace mirvel::citer::processor {

using item::DateParts;
using item::DateValue;
using item::Item;
using item::Name;
using output::Formatting;
using style::Node;

// Name options inherited from the style, citation or bibliography element.
using Options = std::map<std::string, std::string>;

void inherit(Options& options, const Node* node);

struct ItemState {
  int citation_number = 0;
  int year_suffix = 0;           // 1 for "a"
  int add_names = 0;             // names shown beyond et-al-use-first
  std::vector<int> name_levels;  // per name position: 1 initials, 2 full given names
  // How many disambiguate="true" conditions test true, counted in the
  // order a rendering meets them: each is tried in turn.
  int disambiguate = 0;
};

enum class Mode { Citation, Bibliography, Sort };

struct Context {
  const Item* item = nullptr;
  const CiteItem* cite = nullptr;
  const ItemState* state = nullptr;
  Mode mode = Mode::Citation;
  Options options;
  CiteForm form = CiteForm::Normal;
  bool author_done = false;     // the first names have been met
  std::optional<Piece> author;  // those names, for AuthorOnly
  std::set<std::string> substituted;
  int vars_called = 0;
  int vars_rendered = 0;
  int depth = 0;
  // Subsequent-author-substitute: the names of the previous entry.
  const std::string* previous_names = nullptr;
  std::string* this_names = nullptr;
  const std::string* substitute_text = nullptr;
  std::string substitute_rule;
  bool sort_names_for_key = false;  // names in sort order with all parts
  bool sort_key_has_date = false;   // a date's key is digits, not a number
  // No text element renders the year suffix: it follows the first year.
  bool implicit_year_suffix = false;
  bool year_suffix_done = false;
  int disambiguate_met = 0;                // disambiguate conditions met so far
  bool in_substitute = false;              // rendering the substitute of names
  std::set<std::string> substitute_shown;  // the variables a substitute showed
  bool names_compared = false;             // the first names met the previous entry's
  bool author_replaced = false;            // by the subsequent-author substitute
};

class Engine {
 public:
  Engine(const style::Style& style, const Locales& locales) : style_(style), locales_(locales) {
    const Node& root = style.root;
    demote_ = root.attr_or("demote-non-dropping-particle", "display-and-sort");
    initialize_with_hyphen_ = root.attr_or("initialize-with-hyphen", "true") == "true";
    page_range_format_ = root.attr_or("page-range-format", "");
    inherit(style_options_, &root);
  }

  Piece render_layout(const Node& layout, Context& ctx);
  const Locales& locales() const;
  const Options& style_options() const;
  std::size_t names_rendered() const { return names_rendered_; }

  Piece render_children(const Node& node, Context& ctx, const std::string& delimiter);
  void render_into(const Node& node, Context& ctx, std::vector<Piece>& pieces);
  Piece render(const Node& node, Context& ctx);

 private:
  const style::Style& style_;
  const Locales& locales_;
  std::string demote_;
  bool initialize_with_hyphen_ = true;
  std::string page_range_format_;
  Options style_options_;
  std::size_t names_rendered_ = 0;  // the work done, counted for growth checks

  Piece dispatch(const Node& node, Context& ctx);

  // ------------------------------------------------------------ variables

 public:
  bool renders_year_suffix(const Node& node, int depth = 0) const;

 private:
  std::string variable(const std::string& name, Context& ctx, bool short_form = false);

 public:
  static std::string year_suffix_text(int n);

 private:
  bool has_variable(const std::string& name, Context& ctx);

 public:
  static std::string citation_label(const Item& item);

 private:
  // ------------------------------------------------------------ formatting

 public:
  static Formatting formatting_of(const Node& node);

 private:
  static void strip_periods(Piece& p);
  Piece decorate(Piece content, const Node& node, Context& ctx, bool with_prefix = true);
  std::string language(Context& ctx);
  std::string case_language(const Node& node, Context& ctx);

  // ------------------------------------------------------------ text

  Piece text_piece(std::string text, const std::string& variable_name);
  Piece render_text(const Node& node, Context& ctx);

  // ------------------------------------------------------------ group

  Piece render_group(const Node& node, Context& ctx);
  Piece suppressible(const Node& node, Context& ctx, const std::string& delimiter);

  // ------------------------------------------------------------ choose

  Piece render_choose(const Node& node, Context& ctx);
  bool test(const Node& branch, Context& ctx);

  // ------------------------------------------------------------ numbers

  std::string ordinal(long n, bool long_form, const std::string& gender);
  std::string gender_of(const std::string& variable_name);
  std::string format_numbers(const std::string& value, const std::string& form,
                             const std::string& gender);
  Piece render_number(const Node& node, Context& ctx);

  // ------------------------------------------------------------ labels

  Piece render_label(const Node& node, Context& ctx, const std::string& names_variable);

  // ------------------------------------------------------------ pages

  std::string format_ranges(const std::string& value, bool pages);
  std::string range_of(const std::string& first, const std::string& last,
                       const std::string& separator);

  // ------------------------------------------------------------ dates

  std::string month_term(int month, const std::string& form);
  Piece date_part(const Node& part, const DateParts& date, Context& ctx);
  std::vector<Node> date_parts_of(const Node& node);
  Piece render_one_date(const std::vector<Node>& parts, const DateParts& date, Context& ctx,
                        const std::string& delimiter);
  Piece render_date(const Node& node, Context& ctx);
  static bool same_date(const DateParts& a, const DateParts& b);
  Piece render_range(const std::vector<Node>& all_parts, const DateParts& a, const DateParts& b,
                     Context& ctx, const std::string& delimiter);

 public:
  static std::string sort_key_of(const DateValue& value, bool with_month = true,
                                 bool with_day = true);

 private:
  // ------------------------------------------------------------ names

  struct NameOptions {
    std::string and_;
    std::string delimiter = ", ";
    std::string delimiter_precedes_et_al = "contextual";
    std::string delimiter_precedes_last = "contextual";
    int et_al_min = 0;
    int et_al_use_first = -1;  // none given
    bool et_al_use_last = false;
    std::string form = "long";
    bool initialize = true;
    std::optional<std::string> initialize_with;
    std::string name_as_sort_order;
    std::string sort_separator = ", ";
    const Node* family = nullptr;
    const Node* given = nullptr;
    const Node* name_node = nullptr;
  };

  NameOptions name_options(const Node* name_node, Context& ctx);
  std::string initialize_given(const std::string& given, const std::string& with, bool initialize);
  static bool is_cjk(const std::string& text);
  Piece name_part(std::string text, const Node* part, Context& ctx);
  static Piece with_part_affixes(Piece p, const Node* part);
  static Piece join_name_parts(std::vector<Piece> parts);
  static std::string typographic_apostrophes(std::string text);
  std::string sort_key_of_name(const Name& name) const;
  Piece render_name(const Name& original, const NameOptions& o, bool inverted, int givenname_level,
                    Context& ctx);
  Piece render_name_list(const std::vector<Name>& names, const NameOptions& o,
                         const Node* et_al_node, Context& ctx, int* count_out);
  Piece render_names(const Node& node, Context& ctx);
  Piece author_hooks(Piece p, Context& ctx);
  void subsequent_author(Piece& names, Context& ctx);
  std::vector<std::string> substituted_variables(const Node& node);
  Piece names_content(const Node& node, Context& ctx);
  static bool same_names(const std::vector<Name>& a, const std::vector<Name>& b);
  Piece render_label_for_names(const Node& node, Context& ctx, const std::string& var,
                               bool plural_value);

 public:
  std::string names_sort_key(const Item& item, const std::string& variable_name) const;
};

}  // namespace mirvel::citer::processor
