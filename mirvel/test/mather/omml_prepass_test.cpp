#include <gtest/gtest.h>

#include <string>

#include "exp_show.hpp"
#include "mirvel/mather/writers/omml.hpp"

namespace {

using mather_test::show;
using mirvel::mather::ast::Either;
using mirvel::mather::ast::Exp;
using mirvel::mather::ast::Exps;
using mirvel::mather::writers::omml::nary_symbol;
using mirvel::mather::writers::omml::process_delim;
using mirvel::mather::writers::omml::process_vec;

Exp id(std::string t) {
  return Exp::Identifier{std::move(t)};
}
Exp op(std::string t) {
  return Exp::Operator{std::move(t)};
}
Exp subsup(std::string o, Exp a, Exp b) {
  return Exp::SubSup{op(std::move(o)), std::move(a), std::move(b)};
}

std::string delim(std::vector<Either> items) {
  return show(Exp(Exp::Delimited{"(", ")", process_delim(std::move(items))}));
}

TEST(BigOperatorPass, PairsOperatorsWithTheirBodies) {
  struct Row {
    Exps input;
    std::string expected;
  };
  const Row rows[] = {
      {{subsup("∫", Exp::Number{"0"}, Exp::Number{"1"}), id("f"), id("x")},
       "Group[SubSup(Op ∫, Num 0, Num 1), Id f], Id x"},
      {{subsup("∑", id("i"), id("n"))}, "Group[SubSup(Op ∑, Id i, Id n), Group[]]"},
      {{subsup("∫", id("a"), id("b")), subsup("∫", id("c"), id("d")), id("f")},
       "Group[SubSup(Op ∫, Id a, Id b), Group[SubSup(Op ∫, Id c, Id d), Id f]]"},
      {{Exp::Under{op("∑"), id("i"), 1}, id("x")},
       "Group[UnderOver(Op ∑, Id i, Group[], 1), Id x]"},
      // An operator with one limit is paired like one with two.
      {{Exp::Subscript{op("∫"), Exp(Exp::Number{"0"})}, id("f")},
       "Group[SubSup(Op ∫, Num 0, Group[]), Id f]"},
      {{Exp::Superscript{op("∫"), Exp(Exp::Number{"1"})}, id("f")},
       "Group[SubSup(Op ∫, Group[], Num 1), Id f]"},
      {{Exp::Over{op("∑"), id("n"), 1}, id("x")}, "Group[UnderOver(Op ∑, Group[], Id n, 1), Id x]"},
      {{Exp::Subscript{id("x"), id("i")}, id("f")}, "Sub(Id x, Id i), Id f"},
      {{op("∑"), id("x")}, "Op ∑, Id x"},
      {{subsup("⋃", id("a"), id("b")), id("x")}, "SubSup(Op ⋃, Id a, Id b), Id x"},
      {{Exp::Frac{Exp(Exp::Group{{subsup("∑", id("i"), id("n")), id("x")}}), id("y"),
                  mirvel::mather::ast::FracKind::Normal}},
       "Frac(Group[Group[SubSup(Op ∑, Id i, Id n), Id x]], Id y, Normal)"},
  };
  for (const Row& row : rows) EXPECT_EQ(show(process_vec(row.input)), row.expected);
}

TEST(BigOperatorPass, DelimiterItems) {
  EXPECT_EQ(delim({Either::Right{subsup("⋃", id("a"), id("b"))}, Either::Right{id("x")}}),
            "Delim(\"(\" \")\" [Group[SubSup(Op ⋃, Id a, Id b), Id x]])");
  EXPECT_EQ(delim({Either::Right{subsup("∑", id("i"), id("n"))}, Either::Left{"|"},
                   Either::Right{id("x")}}),
            "Delim(\"(\" \")\" [Group[SubSup(Op ∑, Id i, Id n), Group[]], |\"|\"|, Id x])");
  EXPECT_EQ(delim({Either::Right{Exp::Under{op("∑"), id("i"), 1}}, Either::Right{id("x")}}),
            "Delim(\"(\" \")\" [Group[UnderOver(Op ∑, Id i, Group[], 1), Id x]])");
}

TEST(BigOperatorPass, BigOperatorCharacters) {
  EXPECT_EQ(nary_symbol(op("∑")), "∑");
  EXPECT_EQ(nary_symbol(op("∰")), "∰");
  EXPECT_EQ(nary_symbol(op("∫∫")), std::nullopt);
  EXPECT_EQ(nary_symbol(op("∫x")), std::nullopt);
  EXPECT_EQ(nary_symbol(op("⋃")), std::nullopt);
  EXPECT_EQ(nary_symbol(id("∑")), std::nullopt);
}

}  // namespace
