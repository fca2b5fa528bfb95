#include "mirvel/mather/symbols.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using mirvel::mather::ast::MathFont;
using namespace mirvel::mather::symbols;

TEST(MathSymbols, TablesHaveTheListedSizes) {
  EXPECT_EQ(SYMBOL_TABLE.size(), 2755u);
  EXPECT_EQ(FONT_TABLE.size(), 1030u);
  EXPECT_EQ(COMMANDS.size(), 784u);
  std::size_t spelled = 0, spellings = 0, several = 0, backslashed = 0;
  for (const SymbolRow& row : SYMBOL_TABLE) {
    spelled += !row.spellings().empty();
    several += row.spellings().size() > 1;
    spellings += row.spellings().size();
    backslashed +=
        std::ranges::count_if(row.spellings(), [](auto s) { return s.starts_with('\\'); });
  }
  EXPECT_EQ(spelled, 851u);
  EXPECT_EQ(spellings, 985u);
  EXPECT_EQ(several, 130u);
  EXPECT_EQ(backslashed, 840u);
  EXPECT_EQ(SYMBOL_TABLE.front().code_point, U'\x21');
  EXPECT_EQ(SYMBOL_TABLE.back().code_point, U'\x1D7FF');
  EXPECT_EQ(FONT_TABLE.front().code_point, U'\x2102');
  EXPECT_TRUE(std::ranges::none_of(FONT_TABLE, [](auto r) { return r.font == MathFont::Normal; }));
}

TEST(MathSymbols, RowsAreStrictlyAscending) {
  auto ascending = [](const auto& table, auto key) {
    return std::ranges::adjacent_find(table, [&](const auto& a, const auto& b) {
             return !(key(a) < key(b));
           }) == table.end();
  };
  EXPECT_TRUE(ascending(SYMBOL_TABLE, [](const SymbolRow& r) { return r.code_point; }));
  EXPECT_TRUE(ascending(FONT_TABLE, [](const FontRow& r) { return r.code_point; }));
  EXPECT_TRUE(ascending(COMMANDS, [](const CommandKey& r) { return r.name(); }));
}

TEST(MathSymbols, ClassRowCounts) {
  struct Row {
    SymbolClass symbol_class;
    std::size_t rows;
  };
  const Row rows[] = {{SymbolClass::Ordinary, 668},   {SymbolClass::LargeOperator, 59},
                      {SymbolClass::Binary, 189},     {SymbolClass::Relation, 590},
                      {SymbolClass::Opening, 36},     {SymbolClass::Closing, 35},
                      {SymbolClass::Punctuation, 6},  {SymbolClass::Accent, 60},
                      {SymbolClass::Fence, 3},        {SymbolClass::OverBracket, 3},
                      {SymbolClass::UnderBracket, 3}, {SymbolClass::Alphabetic, 1100},
                      {SymbolClass::Radical, 3}};
  for (const Row& row : rows) {
    EXPECT_EQ(std::ranges::count(SYMBOL_TABLE, row.symbol_class, &SymbolRow::symbol_class),
              static_cast<std::ptrdiff_t>(row.rows))
        << "class " << static_cast<int>(row.symbol_class);
  }
}

TEST(MathSymbols, SymbolLookups) {
  EXPECT_EQ(get_symbol_type(U' '), std::nullopt);
  EXPECT_EQ(get_symbol_type(U'"'), std::nullopt);
  EXPECT_EQ(get_symbol_type(U'-'), SymbolClass::Binary);
  EXPECT_EQ(get_symbol_command(U'-'), std::nullopt);
  EXPECT_EQ(get_symbol_command(U'\x2212'), "-");
  EXPECT_EQ(get_symbol_command(U'$'), "\\$");
  EXPECT_EQ(get_symbol_command(U'A'), "A");
  EXPECT_EQ(get_symbol_command(U'\x1D434'), "A");
  EXPECT_EQ(get_symbol_command(U'\x2264'), "\\leq");
  EXPECT_EQ(get_symbol_type(U'\x1D7FF'), SymbolClass::Ordinary);
  EXPECT_EQ(get_symbol_type(U'\x1D800'), std::nullopt);
  EXPECT_EQ(get_symbol_type(U'+'), SymbolClass::Binary);
  EXPECT_EQ(get_symbol_type(U'='), SymbolClass::Relation);
  EXPECT_EQ(get_symbol_type(U'('), SymbolClass::Opening);
  EXPECT_EQ(get_symbol_type(U'|'), SymbolClass::Fence);
  EXPECT_EQ(get_symbol_type(U'\x0302'), SymbolClass::Accent);
  EXPECT_EQ(get_symbol_type(U'\x23DE'), SymbolClass::OverBracket);
  EXPECT_EQ(get_symbol_type(U'\x23DF'), SymbolClass::UnderBracket);
  EXPECT_EQ(get_symbol_type(U'\x221A'), SymbolClass::Radical);
  EXPECT_EQ(get_symbol_type(U'\x2211'), SymbolClass::LargeOperator);
  EXPECT_EQ(get_symbol_type(U'.'), SymbolClass::Alphabetic);
  EXPECT_EQ(get_symbol_type(U'7'), SymbolClass::Ordinary);
}

TEST(MathSymbols, FontLookups) {
  using Font = std::optional<std::pair<MathFont, char32_t>>;
  EXPECT_EQ(get_font(U'\x1D400'), Font({MathFont::Bold, U'A'}));
  EXPECT_EQ(get_font(U'\x2113'), Font({MathFont::Script, U'l'}));
  EXPECT_EQ(get_font(U'\x2140'), Font({MathFont::DoubleStruck, U'\x2211'}));
  EXPECT_EQ(get_font(U'\x1D6A4'), Font({MathFont::Italic, U'\x0131'}));
  EXPECT_EQ(get_font(U'\x210C'), Font({MathFont::Fraktur, U'H'}));
  EXPECT_EQ(get_font(U'\x2145'), Font({MathFont::DoubleStruck, U'D'}));
  EXPECT_EQ(get_font(U'\x1D7FF'), Font({MathFont::Monospace, U'9'}));
  EXPECT_EQ(get_font(U'\x1D656'), Font({MathFont::SansSerifBoldItalic, U'a'}));
  EXPECT_EQ(get_font(U'\x210E'), std::nullopt);
  EXPECT_EQ(get_font(U'\x1D455'), std::nullopt);
  EXPECT_EQ(get_font(U'A'), std::nullopt);
}

TEST(MathSymbols, CommandMap) {
  EXPECT_EQ(lookup_command("alpha"), U'\x03B1');
  EXPECT_EQ(lookup_command("le"), U'\x2264');
  EXPECT_EQ(lookup_command("leq"), U'\x2264');
  EXPECT_EQ(lookup_command("|"), U'\x2016');
  EXPECT_EQ(lookup_command("{"), U'{');
  EXPECT_EQ(lookup_command("cdot"), U'\x00B7');
  EXPECT_EQ(lookup_command("bullet"), U'\x2022');
  EXPECT_EQ(lookup_command("langle"), U'\x2329');
  // The relation, not the ASCII tilde, which office programs read as a space.
  EXPECT_EQ(lookup_command("sim"), U'\x223C');
  EXPECT_EQ(lookup_command("lvert"), U'|');
  EXPECT_EQ(lookup_command("rVert"), U'\x2016');
  EXPECT_EQ(lookup_command("times"), U'\x00D7');
  EXPECT_EQ(lookup_command("in"), U'\x2208');
  EXPECT_EQ(lookup_command("partial"), U'\x2202');
  EXPECT_EQ(lookup_command("varnothing"), U'\x2205');
  EXPECT_EQ(lookup_command("blacksquare"), U'\x220E');
  EXPECT_EQ(lookup_command("mathrm{A}"), U'A');
  EXPECT_EQ(lookup_command("A"), std::nullopt);
  // The search finds every key of the map: the map is in the order it assumes.
  for (const CommandKey& key : COMMANDS)
    EXPECT_EQ(lookup_command(key.name()), key.code_point) << key.name();
  EXPECT_EQ(lookup_command("+"), std::nullopt);
  EXPECT_EQ(lookup_command("Alpha"), std::nullopt);
}

// The build-time map follows the downward walk; 53 keys are spelled under
// several characters and resolve to the lowest one.
TEST(MathSymbols, GeneratedCommandsFollowTheWalkRule) {
  auto map = init_commands();
  ASSERT_EQ(map.size(), COMMANDS.size());
  for (const CommandKey& key : COMMANDS) {
    auto it = map.find(key.name());
    ASSERT_NE(it, map.end()) << key.name();
    EXPECT_EQ(it->second, key.code_point) << key.name();
  }
  std::map<std::string_view, int> owners;
  for (const SymbolRow& row : SYMBOL_TABLE) {
    std::vector<std::string_view> seen;
    for (auto s : row.spellings()) {
      if (s.starts_with('\\') && std::ranges::find(seen, s) == seen.end()) {
        seen.push_back(s);
        ++owners[s];
      }
    }
  }
  EXPECT_EQ(std::ranges::count_if(owners, [](auto& o) { return o.second > 1; }), 52);
}

TEST(MathSymbols, LookupsAgreeAcrossThreads) {
  auto sample = [] {
    std::vector<std::optional<char32_t>> out;
    for (const char* name : {"alpha", "leq", "Alpha", "rightarrow", "{"})
      out.push_back(lookup_command(name));
    return out;
  };
  decltype(sample()) first, second;
  std::thread a([&] { first = sample(); });
  std::thread b([&] { second = sample(); });
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, sample());
}

TEST(MathSymbols, UnicodeProperties) {
  struct Row {
    char32_t code_point;
    bool alphabetic;
    bool number;
  };
  const Row rows[] = {
      {U'a', true, false},       {U'1', false, true},         {U'\x03B1', true, false},
      {U'\x1D44E', true, false}, {U'\x00B2', false, true},    {U'\x0663', false, true},
      {U'\x2167', true, true},   {U'+', false, false},        {U'\x2211', false, false},
      {U'\x4E00', true, false},  {U'\x10FFFF', false, false}, {U'\0', false, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(is_alphabetic(row.code_point), row.alphabetic)
        << std::hex << static_cast<std::uint32_t>(row.code_point);
    EXPECT_EQ(is_number(row.code_point), row.number)
        << std::hex << static_cast<std::uint32_t>(row.code_point);
  }
}

}  // namespace

TEST(MathSymbols, NegatedCharacters) {
  const std::pair<char32_t, std::optional<char32_t>> rows[] = {
      {U'=', U'\x2260'},         {U'\x2208', U'\x2209'}, {U'<', U'\x226E'},
      {U'\x2282', U'\x2284'},    {U'\x2192', U'\x219B'}, {U'x', std::nullopt},
      {U'\x2209', std::nullopt},
  };
  for (const auto& [base, negation] : rows)
    EXPECT_EQ(negated(base), negation) << std::hex << static_cast<std::uint32_t>(base);
}
