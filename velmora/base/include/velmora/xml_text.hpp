#pragma once

// The project's one escaper of text for XML element content and double-quoted
// attribute values.

#include <string>
#include <string_view>

namespace velmora::xml_text {

// What becomes of the white space that a parser would change, and of quotes.
// `Package`, the rule of the package's word-processing text: a line feed
// becomes "&#xA;", carriage returns are dropped, tabs kept. `ExactText` and
// `ExactAttribute` keep the text exactly through a later parse, as element
// content (a carriage return as a reference) or as an attribute value (line
// feeds, carriage returns and tabs as references, which attribute
// normalisation would otherwise turn into spaces). `MathText` is `ExactText`
// with quotes and apostrophes kept as they are, which element content needs
// no reference for: the layout of the Office Math writer's text.
enum class WhiteSpace { Package, ExactText, ExactAttribute, MathText };

namespace detail {

// U+FFFE and U+FFFF in UTF-8 are EF BF BE and EF BF BF.
inline bool is_noncharacter_at(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBF' &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

inline bool needs_escaping(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') return true;
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return true;
    if (is_noncharacter_at(text, i)) return true;
  }
  return false;
}

// The reference a character needs, or an empty text when it stays as it is.
inline std::string_view reference_for(char c, WhiteSpace white_space) {
  const bool attribute = white_space == WhiteSpace::ExactAttribute;
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return white_space == WhiteSpace::MathText ? "" : "&quot;";
    case '\'':
      return white_space == WhiteSpace::MathText ? "" : "&apos;";
    case '\n':
      return white_space == WhiteSpace::ExactText || white_space == WhiteSpace::MathText ? ""
                                                                                         : "&#xA;";
    case '\r':
      return white_space == WhiteSpace::Package ? "" : "&#xD;";
    case '\t':
      return attribute ? "&#x9;" : "";
    default:
      return "";
  }
}

// A byte that stays as it is under every rule: no markup character, no
// control, not the first byte of U+FFFE or U+FFFF.
inline bool is_plain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && u != 0xEF;
}

}  // namespace detail

// Appends the text with "&", "<", ">", '"' and "'" as entities (the quotes
// kept under `MathText`), white space as `white_space` says, and the characters XML 1.0 forbids (C0
// controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) dropped, so that the
// markup is always well-formed. `Out` is a std::string or any buffer with the same `append` and
// `push_back`.
template <typename Out>
void append_escaped(Out& out, std::string_view text, WhiteSpace white_space = WhiteSpace::Package) {
  // Runs of plain bytes are appended whole.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (detail::is_plain(c)) continue;
    out.append(text.substr(plain, i - plain));
    if (const std::string_view reference = detail::reference_for(c, white_space);
        !reference.empty()) {
      out.append(reference);
    } else if (c == '\t' || c == '\n') {
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Carriage returns under the package rule, and the forbidden controls.
    } else if (detail::is_noncharacter_at(text, i)) {
      i += 2;
    } else {
      out.push_back(c);
    }
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

// The text escaped under the package rule; a text that needs none of it comes
// back byte-identical.
inline std::string escape(std::string_view text) {
  if (!detail::needs_escaping(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 16);
  append_escaped(out, text);
  return out;
}

}  // namespace velmora::xml_text
