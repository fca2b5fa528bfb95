#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::structured_data_tag {

// The check box of a content control; the visible glyph is the control's run
// text.
struct CheckBox {
  bool checked = false;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const CheckBox&, const CheckBox&) = default;
};

// A content control around runs.
struct StructuredDataTag {
  std::optional<std::uint64_t> id;
  std::vector<run::Run> children;
  std::optional<CheckBox> check_box;

  StructuredDataTag add_run(run::Run run) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const StructuredDataTag&, const StructuredDataTag&) = default;
};

}  // namespace ooxpack::documents::elements::structured_data_tag
