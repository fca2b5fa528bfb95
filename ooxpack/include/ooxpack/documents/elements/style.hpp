#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/documents/elements/run_fonts.hpp"
#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/types/style_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style {

using types::style_type::StyleType;

// A style definition. `name`, `based_on` and `next` are read with their
// getters and set with the chained setters of the same name.
class Style {
 public:
  std::string style_id;
  StyleType style_type = StyleType::Paragraph;
  run_property::RunProperty run_property;
  paragraph_property::ParagraphProperty paragraph_property;

  // The default style: empty id and name, next style "Normal", no parent.
  Style() = default;
  // The default style with the given id and kind.
  Style(std::string_view style_id, StyleType style_type);

  const std::string& name() const { return name_; }
  const std::optional<std::string>& based_on() const { return based_on_; }
  const std::string& next() const { return next_; }
  Style name(std::string_view value) &&;
  Style based_on(std::string_view id) &&;
  Style next(std::string_view id) &&;
  Style run_fonts(run_fonts::RunFonts fonts) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Style&, const Style&) = default;

 private:
  std::string name_;
  std::optional<std::string> based_on_;
  std::string next_ = "Normal";
};

}  // namespace ooxpack::documents::elements::style
