/*
 * Makes raw UTF-8 text fit for XML content and attribute values. A first scan looks for anything
 * to change; text without it is copied as it is, other text is rebuilt byte by byte.
 */
#include "ooxpack/escape.hpp"

namespace ooxpack::escape {
namespace {

// U+FFFE and U+FFFF in UTF-8 are EF BF BE and EF BF BF.
bool is_noncharacter_at(std::string_view text, std::size_t i) {
  // The length test comes first, so a cut-off sequence at the end is never read past.
  return i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBF' &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// Must report whatever escape() would change, or that change is skipped.
bool needs_escaping(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') return true;
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return true;
    if (is_noncharacter_at(text, i)) return true;
  }
  return false;
}

}  // namespace

std::string escape(std::string_view text) {
  if (!needs_escaping(text)) return std::string(text);
  std::string out;
  // Leaves room for some growth: 80 bytes of text reserve 106.
  out.reserve(text.size() + text.size() / 8 + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      case '\n':
        // A bare line feed in an attribute value would be read back as a space; the reference
        // survives.
        out += "&#xA;";
        continue;
      case '\t':
        out += c;
        continue;
      default:
        break;
    }
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and
    // dropped here.
    if (static_cast<unsigned char>(c) < 0x20) continue;  // CR and forbidden controls
    if (is_noncharacter_at(text, i)) {
      // With the loop's own step this skips all three bytes.
      i += 2;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace ooxpack::escape
