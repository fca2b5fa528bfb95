#include "mirvel/mather/symbols.hpp"

#include <algorithm>
#include <ranges>

namespace mirvel::mather::symbols {

namespace {

using ast::MathFont;
using text_place::TextPlace;

#include "font_table.inc"
#include "symbol_table.inc"
#include "unicode_props.inc"

// The row of a table sorted by code point that holds the character, if any.
template <typename Row>
const Row* find_row(std::span<const Row> table, char32_t code_point) {
  auto it = std::lower_bound(table.begin(), table.end(), code_point,
                             [](const Row& row, char32_t c) { return row.code_point < c; });
  return it != table.end() && it->code_point == code_point ? &*it : nullptr;
}

bool in_ranges(std::span<const CodeRange> ranges, char32_t code_point) {
  // The ranges are disjoint and ascending: the first one that ends at or after
  // the character is the only one that can hold it.
  auto it = std::lower_bound(ranges.begin(), ranges.end(), code_point,
                             [](const CodeRange& range, char32_t c) { return range.last < c; });
  return it != ranges.end() && it->first <= code_point;
}

}  // namespace

std::string_view spelling_at(std::size_t index) {
  return SPELLINGS[index].in(SPELLING_TEXT);
}

std::string_view CommandKey::name() const {
  return name_place.in(SPELLING_TEXT);
}

constinit const std::span<const SymbolRow> SYMBOL_TABLE{ROWS};
constinit const std::span<const FontRow> FONT_TABLE{FONT_ROWS};
constinit const std::span<const CommandKey> COMMANDS{COMMAND_KEYS};

std::optional<SymbolClass> get_symbol_type(char32_t code_point) {
  const SymbolRow* row = find_row(SYMBOL_TABLE, code_point);
  if (row == nullptr) return std::nullopt;
  return row->symbol_class;
}

std::optional<std::string> get_symbol_command(char32_t code_point) {
  const SymbolRow* row = find_row(SYMBOL_TABLE, code_point);
  if (row == nullptr || row->spellings().empty()) return std::nullopt;
  return std::string(row->spellings().front());
}

std::optional<std::pair<MathFont, char32_t>> get_font(char32_t code_point) {
  const FontRow* row = find_row(FONT_TABLE, code_point);
  if (row == nullptr) return std::nullopt;
  return std::pair{row->font, row->base};
}

std::optional<char32_t> lookup_command(std::string_view name) {
  auto it = std::lower_bound(
      COMMANDS.begin(), COMMANDS.end(), name,
      [](const CommandKey& key, std::string_view n) { return name_before(key.name(), n); });
  if (it == COMMANDS.end() || it->name() != name) return std::nullopt;
  return it->code_point;
}

std::map<std::string, char32_t, std::less<>> init_commands() {
  std::map<std::string, char32_t, std::less<>> map;
  for (const SymbolRow& row : SYMBOL_TABLE | std::views::reverse) {
    for (std::string_view spelling : row.spellings() | std::views::reverse) {
      if (spelling.starts_with('\\'))
        map.insert_or_assign(std::string(spelling.substr(1)), row.code_point);
    }
  }
  return map;
}

bool is_alphabetic(char32_t code_point) {
  return in_ranges(ALPHABETIC_RANGES, code_point);
}

bool is_number(char32_t code_point) {
  return in_ranges(NUMBER_RANGES, code_point);
}

std::optional<char32_t> negated(char32_t base) {
  auto it = std::lower_bound(std::begin(NEGATIONS), std::end(NEGATIONS), base,
                             [](const Negation& n, char32_t c) { return n.base < c; });
  if (it == std::end(NEGATIONS) || it->base != base) return std::nullopt;
  return it->negated;
}

}  // namespace mirvel::mather::symbols
