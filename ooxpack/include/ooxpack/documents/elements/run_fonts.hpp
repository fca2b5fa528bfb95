#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_fonts {

// The fonts of a run: theme fonts and named fonts for the ASCII, high-ANSI,
// East Asian and complex-script ranges, each optional. Each field is read with
// its getter and set with the chained setter of the same name.
class RunFonts {
 public:
  const std::optional<std::string>& ascii_theme() const { return ascii_theme_; }
  const std::optional<std::string>& hansi_theme() const { return hansi_theme_; }
  const std::optional<std::string>& east_asia_theme() const { return east_asia_theme_; }
  const std::optional<std::string>& cs_theme() const { return cs_theme_; }
  const std::optional<std::string>& ascii() const { return ascii_; }
  const std::optional<std::string>& hansi() const { return hansi_; }
  const std::optional<std::string>& east_asia() const { return east_asia_; }
  const std::optional<std::string>& cs() const { return cs_; }

  RunFonts ascii_theme(std::string_view font) &&;
  RunFonts hansi_theme(std::string_view font) &&;
  RunFonts east_asia_theme(std::string_view font) &&;
  RunFonts cs_theme(std::string_view font) &&;
  RunFonts ascii(std::string_view font) &&;
  RunFonts hansi(std::string_view font) &&;
  RunFonts east_asia(std::string_view font) &&;
  RunFonts cs(std::string_view font) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const RunFonts&, const RunFonts&) = default;

 private:
  std::optional<std::string> ascii_theme_;
  std::optional<std::string> hansi_theme_;
  std::optional<std::string> east_asia_theme_;
  std::optional<std::string> cs_theme_;
  std::optional<std::string> ascii_;
  std::optional<std::string> hansi_;
  std::optional<std::string> east_asia_;
  std::optional<std::string> cs_;
};

}  // namespace ooxpack::documents::elements::run_fonts
