#include "mirvel/mather/ast.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

using mirvel::mather::ast::Either;
using mirvel::mather::ast::Exp;
using mirvel::mather::ast::Exps;
using mirvel::mather::ast::FracKind;
using mirvel::mather::ast::MathFont;

Exp id(std::string text) {
  return Exp::Identifier{std::move(text)};
}

TEST(MathTree, OrdinalsFollowTheVariantOrder) {
  EXPECT_EQ(Exp(Exp::Number{"1"}).index(), 0u);
  EXPECT_EQ(Exp(Exp::Identifier{"x"}).index(), 3u);
  EXPECT_EQ(Exp(Exp::Space{2, 9}).index(), 9u);
  EXPECT_EQ(Exp(Exp::Frac{id("a"), id("b"), FracKind::Normal}).index(), 18u);
  EXPECT_EQ(Exp(Exp::Styled{{}, MathFont::Bold}).index(), 24u);
  EXPECT_EQ(std::variant_size_v<mirvel::mather::ast::ExpVariant>, 25u);
  EXPECT_EQ(Either(Either::Right{id("x")}).index(), 1u);
}

TEST(MathTree, EqualityIsStructuralWithoutNormalisation) {
  EXPECT_NE(Exp(Exp::Space{2, 9}), Exp(Exp::Space{4, 18}));
  EXPECT_EQ(Exp(Exp::Group{}), Exp(Exp::Group{}));
  EXPECT_NE(Exp(Exp::Group{}), Exp(Exp::Number{""}));
  EXPECT_NE(Exp(Exp::Group{}), Exp(Exp::Styled{{}, MathFont::Normal}));
  EXPECT_NE(Exp(Exp::Group{Exps{id("x")}}), id("x"));
  EXPECT_NE(Exp(Exp::Identifier{"x"}), Exp(Exp::Operator{"x"}));
  EXPECT_NE(Exp(Exp::Over{id("x"), id("y"), 0}), Exp(Exp::Over{id("x"), id("y"), 1}));
  EXPECT_EQ(Exp(Exp::Over{id("x"), id("y"), 1}), Exp(Exp::Over{id("x"), id("y"), 1}));
  EXPECT_NE(Exp(Exp::Text{"t", MathFont::Normal}), Exp(Exp::Text{"t", MathFont::Bold}));
  EXPECT_NE(Exp(Exp::Frac{id("a"), id("b"), FracKind::Normal}),
            Exp(Exp::Frac{id("a"), id("b"), FracKind::NoLine}));
  EXPECT_NE(Exp(Exp::Frac{id("a"), id("b"), FracKind::Normal}),
            Exp(Exp::Frac{id("b"), id("a"), FracKind::Normal}));
}

TEST(MathTree, MatricesCompareAlignmentsAndCells) {
  std::vector<std::vector<Exps>> rows = {{Exps{id("a")}, Exps{id("b")}}};
  Exp left = Exp::Matrix{{'c', 'c'}, rows};
  EXPECT_EQ(left, Exp(Exp::Matrix{{'c', 'c'}, rows}));
  EXPECT_NE(left, Exp(Exp::Matrix{{'l', 'c'}, rows}));
  EXPECT_NE(left, Exp(Exp::Matrix{{'c', 'c'}, {{Exps{id("a")}, Exps{id("c")}}}}));
  EXPECT_NE(left, Exp(Exp::Matrix{{'c', 'c'}, {{Exps{id("a")}}, {Exps{id("b")}}}}));
}

TEST(MathTree, SeparatorIsNotAnItem) {
  Exp separator = Exp::Delimited{"(", ")", {Either::Left{"|"}}};
  Exp item = Exp::Delimited{"(", ")", {Either::Right{Exp::Operator{"|"}}}};
  EXPECT_NE(separator, item);
  EXPECT_EQ(separator, Exp(Exp::Delimited{"(", ")", {Either::Left{"|"}}}));
  EXPECT_NE(separator, Exp(Exp::Delimited{"[", ")", {Either::Left{"|"}}}));
}

TEST(MathTree, CopiesAreDeep) {
  Exp source = Exp::SubSup{Exp(Exp::Group{Exps{id("x"), Exp::Sqrt{Exp(Exp::Number{"2"})}}}),
                           id("i"), Exp(Exp::Frac{id("a"), id("b"), FracKind::Display})};
  Exp copy = source;
  EXPECT_EQ(copy, source);
  auto& frac = std::get<Exp::Frac>(*std::get<Exp::SubSup>(copy).sup);
  *frac.numerator = Exp::Number{"7"};
  EXPECT_NE(copy, source);
  const auto& original = std::get<Exp::Frac>(*std::get<Exp::SubSup>(source).sup);
  EXPECT_EQ(*original.numerator, id("a"));
}

TEST(MathTree, ValueNamesAreTheDebugNames) {
  EXPECT_EQ(mirvel::mather::ast::font_name(MathFont::Normal), "Normal");
  EXPECT_EQ(mirvel::mather::ast::font_name(MathFont::SansSerifBoldItalic), "SansSerifBoldItalic");
  EXPECT_EQ(mirvel::mather::ast::font_name(MathFont::SansSerifItalic), "SansSerifItalic");
  EXPECT_EQ(mirvel::mather::ast::frac_kind_name(FracKind::Display), "Display");
  EXPECT_EQ(mirvel::mather::ast::frac_kind_name(FracKind::NoLine), "NoLine");
  EXPECT_EQ(static_cast<int>(MathFont::BoldFraktur), 12);
}

}  // namespace
