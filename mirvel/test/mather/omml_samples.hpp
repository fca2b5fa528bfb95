#pragma once

// Office Math formulas covering every construct the reader knows, with their
// properties, and every character of the symbol and font tables in the places
// a character can stand (text, accent, operator, delimiter, separator, group
// character). The TeX written for them must parse again and render in the
// preview.

#include <string>
#include <vector>

#include "math_build.hpp"

namespace omml_samples {

using namespace math_build;

// Text content made safe for XML.
inline std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

inline std::string styled_run(const std::string& t, const std::string& props) {
  return "<m:r><m:rPr>" + props + "</m:rPr><m:t>" + xml_text(t) + "</m:t></m:r>";
}

// The constructs, one formula each.
inline std::vector<std::string> constructs() {
  const std::string x = el("e", run("x"));
  const std::string ab = el("e", run("a+b"));
  std::vector<std::string> inner = {
      run("x") + run("=") + run("1"),
      run("12") + run("1.5") + run("x12"),
      el("f", el("num", run("a")) + el("den", run("b"))),
      el("f", el("fPr", val("type", "noBar")) + el("num", run("n")) + el("den", run("k"))),
      el("f", el("fPr", val("type", "lin")) + el("num", run("a")) + el("den")),
      el("box", ab) + el("borderBox", ab) + el("borderBox", el("e")),
      el("sSup", x + el("sup", run("2"))) + el("sSub", x + el("sub", run("i"))),
      el("sSubSup", x + el("sub", run("i")) + el("sup", run("2"))),
      el("sSup", el("e", el("d", ab)) + el("sup", run("n"))),
      el("bar", x) + el("bar", el("barPr", val("pos", "top")) + ab),
      el("acc", x) + el("groupChr", ab) +
          el("groupChr", el("groupChrPr", val("chr", "\u23DE") + val("pos", "top")) + ab),
      el("limLow", el("e", styled_run("lim", val("sty", "p"))) + el("lim", run("n\u2192\u221E"))),
      el("limUpp", x + el("lim", run("def"))) + el("limLow", x + el("lim", run("k"))),
      el("func", el("fName", run("sin")) + x) + el("func", el("fName", run("sgn")) + x),
      el("func", el("fName", el("limLow", el("e", run("lim")) + el("lim", run("x\u21920")))) + x),
      el("phant", x) + el("rad", el("deg") + x) + el("rad", el("deg", run("3")) + ab),
      el("d", x) + el("d", el("dPr", val("begChr", "[") + val("endChr", "]")) + ab),
      el("d", el("dPr", val("begChr", "{") + val("endChr", "")) + x),
      el("d", el("dPr", val("begChr", "") + val("endChr", "|")) + x),
      el("d", el("dPr", val("begChr", "\u27E8") + val("endChr", "\u27E9")) + el("e", run("a")) +
                  el("e", run("b"))),
      el("d", el("e", run("a")) + el("e", run("b")) + el("e", run("c"))),
      el("d", el("dPr", val("sepChr", ",")) + el("e", run("a")) + el("e", run("b"))),
      el("d", el("dPr", val("sepChr", "")) + el("e", run("a")) + el("e", run("b"))),
      el("d", el("dPr", val("sepChr", "\u2016")) + el("e", run("a")) + el("e", run("b"))),
      el("d", el("e", el("f", el("fPr", val("type", "noBar")) + el("num", run("n")) +
                                  el("den", run("k"))))),
      el("d", el("dPr", val("begChr", "{") + val("endChr", "}")) +
                  el("e", el("f", el("fPr", val("type", "noBar")) + el("num", run("n")) +
                                      el("den", run("k"))))),
      el("d", el("dPr", val("begChr", "[") + val("endChr", "]")) +
                  el("e", el("f", el("fPr", val("type", "noBar")) + el("num", run("n")) +
                                      el("den", run("k"))))),
      el("nary", el("sub", run("0")) + el("sup", run("1")) + el("e", run("f(x)dx"))),
      el("nary", el("naryPr", val("chr", "\u2211") + val("limLoc", "undOvr")) +
                     el("sub", run("i=1")) + el("sup", run("n")) +
                     el("e", el("sSub", x + el("sub", run("i"))))),
      el("nary", el("naryPr", val("chr", "\u220F")) + el("sub") + el("sup") + el("e")),
      el("nary", el("sub", run("i")) + x) + el("nary", el("sup", run("n")) + x),
      el("nary",
         el("naryPr", val("chr", "\u2211") + val("limLoc", "undOvr")) +
             el("sub", el("m", el("mr", el("e", run("i&lt;n"))) + el("mr", el("e", run("j"))))) +
             el("sup") + el("e", run("a"))),
      el("m", el("mr", el("e", run("a")) + el("e", run("b"))) +
                  el("mr", el("e", run("c")) + el("e", run("\u200B")))),
      el("m", el("mPr", el("mcs", el("mc", el("mcPr", val("mcJc", "left"))) +
                                      el("mc", el("mcPr", val("mcJc", "right"))))) +
                  el("mr", el("e", run("a")) + el("e", run("b")))),
      el("m", el("mPr", el("mcs", el("mc", el("mcPr", val("mcJc", "right"))) +
                                      el("mc", el("mcPr", val("mcJc", "left"))))) +
                  el("mr", el("e", run("a")) + el("e", run("=b")))),
      el("eqArr", el("e", run("a&amp;=b")) + el("e", run("c&amp;=d"))),
      el("d",
         el("dPr", val("begChr", "{") + val("endChr", "")) +
             el("e", el("eqArr", el("e", run("1&amp;x&gt;0")) + el("e", run("0&amp;x\u22640"))))),
      el("d", el("dPr", val("begChr", "|") + val("endChr", "|")) +
                  el("e", el("m", el("mr", el("e", run("a")))))),
      el("d", el("dPr", val("begChr", "\u2225") + val("endChr", "\u2225")) +
                  el("e", el("m", el("mr", el("e", run("a")))))),
      el("d", el("dPr", val("begChr", "\u2223") + val("endChr", "\u2223")) +
                  el("e", el("m", el("mr", el("e", run("a")))))),
      el("d", el("dPr", val("begChr", "{") + val("endChr", "}")) +
                  el("e", el("m", el("mr", el("e", run("a")))))),
      styled_run("speed", "<m:nor/>") +
          styled_run(
              "a # $ % & _ { } \\ ^ ~ \u00A0\u2003\u2004\u2005\u2006\u200A\u200B\u2032\u2061",
              "<m:nor/>"),
      styled_run("bold", "<m:nor/>" + val("sty", "b")) +
          styled_run("it", "<m:nor/>" + val("sty", "i")) +
          styled_run("mono", "<m:nor/>" + val("scr", "monospace")) +
          styled_run("sans", "<m:nor/>" + val("scr", "sans-serif")),
      run("\\alpha") + run("\\unknowncommand"),
      run(" \u00A0\u2005\u205F\u2000\u2002\u2001\u2003\u2004\u2007\u2006\u2008\u2009\u202F\u200A"
          "\u200Bx"),
  };
  const char* scripts[] = {"",          "roman",      "script",       "fraktur",
                           "monospace", "sans-serif", "double-struck"};
  const char* styles[] = {"p", "b", "i", "bi"};
  for (const char* scr : scripts) {
    for (const char* sty : styles)
      inner.push_back(styled_run("xA1\u03B1", val("scr", scr) + val("sty", sty)));
  }
  for (const char* name :
       {"lg",   "ln",   "Pr",   "arg",    "cos",    "cot",    "csc",    "deg",
        "det",  "dim",  "exp",  "gcd",    "hom",    "inf",    "ker",    "lim",
        "log",  "max",  "min",  "sec",    "sin",    "sup",    "tan",    "cosh",
        "coth", "sinh", "tanh", "arccos", "arcsin", "arctan", "liminf", "limsup"}) {
    inner.push_back(el("func", el("fName", run(name)) + x));
  }
  std::vector<std::string> out;
  for (const std::string& i : inner) out.push_back(wrap(i));
  return out;
}

// One character in every place a character can stand.
inline std::vector<std::string> character_places(const std::string& c) {
  const std::string t = xml_text(c);
  const std::string x = el("e", run("x"));
  return {
      wrap(run(t)),
      wrap(run("a" + t + "b")),
      wrap(el("acc", el("accPr", val("chr", t)) + x)),
      wrap(el("groupChr", el("groupChrPr", val("chr", t)) + x)),
      wrap(el("groupChr", el("groupChrPr", val("chr", t) + val("pos", "top")) + x)),
      wrap(el("nary", el("naryPr", val("chr", t)) + el("sub", run("a")) + el("sup", run("b")) + x)),
      wrap(el("nary", el("naryPr", val("chr", t) + val("limLoc", "undOvr")) + el("sub", run("a")) +
                          el("sup", run("b")) + x)),
      wrap(el("d", el("dPr", val("begChr", t) + val("endChr", t)) + x)),
      wrap(el("d", el("dPr", val("begChr", t) + val("endChr", t)) +
                       el("e", el("f", el("num", run("a")) + el("den", run("b")))))),
      wrap(el("d", el("dPr", val("sepChr", t)) + x + x)),
      wrap(el("limUpp", el("e", run(t)) + el("lim", run("a")))),
      wrap(el("func", el("fName", run(t + "n")) + x)),
      wrap(styled_run(t, "<m:nor/>")),
  };
}

}  // namespace omml_samples
