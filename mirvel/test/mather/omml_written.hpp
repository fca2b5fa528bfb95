#pragma once

// The Office Math the writer makes of a TeX formula, in the form the DOCX
// reader hands a formula over: the content of its m:oMath element in the
// "<m:oMathPara>" wrapper; "" when the TeX does not parse.

#include <string>
#include <string_view>
#include <variant>

#include "mirvel/mather.hpp"

inline std::string omml_of(const std::string& tex) {
  auto written = mirvel::mather::tex_omml(tex);
  const std::string* omml = std::get_if<std::string>(&written);
  if (omml == nullptr) return "";
  const std::size_t open = omml->find("<m:oMath>");
  const std::size_t close = omml->rfind("</m:oMath>");
  if (open == std::string::npos || close == std::string::npos) return "<m:oMathPara></m:oMathPara>";
  const std::size_t start = open + std::string_view("<m:oMath>").size();
  return "<m:oMathPara>" + omml->substr(start, close - start) + "</m:oMathPara>";
}
