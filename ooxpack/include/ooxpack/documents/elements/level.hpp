#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level {

// One level of an abstract list definition. `suffix` is read with its getter
// and set with the chained setter of the same name.
class Level {
 public:
  std::uint64_t ilvl = 0;
  std::uint64_t start = 1;
  std::string num_fmt;
  std::string lvl_text;
  std::string lvl_jc;
  paragraph_property::ParagraphProperty paragraph_property;
  std::optional<std::string> p_style;  // read from packages, never written

  Level() = default;
  Level(std::uint64_t ilvl, std::uint64_t start, std::string_view num_fmt,
        std::string_view lvl_text, std::string_view lvl_jc);

  const std::optional<std::string>& suffix() const { return suffix_; }
  Level suffix(std::string_view value) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Level&, const Level&) = default;

 private:
  std::optional<std::string> suffix_;
};

}  // namespace ooxpack::documents::elements::level
