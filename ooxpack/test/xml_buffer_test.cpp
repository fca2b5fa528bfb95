#include <gtest/gtest.h>

#include <string>

#include "ooxpack/xml_builder.hpp"
#include "velmora/xml_text.hpp"

namespace {

// The buffer's escaper copies the plain bytes a text starts with at once:
// it must give the project's escaper's bytes for every text, plain or not.
TEST(XmlBuffer, EscapingIsTheProjectEscaping) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte.push_back(static_cast<char>(byte));
    EXPECT_EQ(ooxpack::xml_builder::detail::PLAIN_BYTES[byte],
              velmora::xml_text::detail::is_plain(static_cast<char>(byte)))
        << byte;
  }
  const std::string texts[] = {"",
                               "plain words only",
                               "&starts with markup",
                               "ends with markup<",
                               std::string("nul\0in the middle", 17),
                               std::string(1, '\0'),
                               "bad \xFF\xFE utf-8 \xC3",
                               "\xEF\xBF\xBE at the start",
                               "at the end \xEF\xBF\xBF",
                               "split \xEF\xBF",
                               "\xEF",
                               "tab\tline\nfeed\rreturn\x01\x1F",
                               "\u05D0\u05D1 \u2018quoted\u2019",
                               every_byte,
                               std::string(100000, 'x') + "&"};
  for (const std::string& text : texts) {
    ooxpack::xml_builder::Buffer out;
    ooxpack::xml_builder::append_escaped(out, text);
    EXPECT_EQ(out.view(), velmora::xml_text::escape(text)) << text.substr(0, 20);
  }
}

}  // namespace
