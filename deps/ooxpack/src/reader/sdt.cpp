#include "ooxpack/reader/sdt.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::sdt {

namespace {

using documents::elements::structured_data_tag::CheckBox;
using documents::elements::structured_data_tag::StructuredDataTag;

bool unchecks(const std::string* value) {
  return value && (*value == "false" || *value == "off" || *value == "0");
}

StructuredDataTag read_check_box_content(xml_reader::EventReader& reader, bool checked) {
  StructuredDataTag control;
  control.check_box = CheckBox{checked};
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("sdt")) return control;
    if (e.is_start("r")) control = std::move(control).add_run(run::read(reader, e.attributes));
  }
}

}  // namespace

std::optional<StructuredDataTag> read_sdt(xml_reader::EventReader& reader) {
  bool is_check_box = false;
  bool checked = false;
  for (;;) {
    xml_reader::Event e = reader.next_inside();
    if (e.is_end("sdt")) {
      if (!is_check_box) return std::nullopt;
      StructuredDataTag control;
      control.check_box = CheckBox{checked};
      return control;
    }
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    if (e.name.local == "checkbox") {
      is_check_box = true;
    } else if (e.name.local == "checked") {
      checked = !unchecks(xml_reader::first_named(e.attributes, "val"));
    } else if (e.name.local == "sdtContent") {
      if (!is_check_box) return std::nullopt;
      return read_check_box_content(reader, checked);
    }
  }
}

}  // namespace ooxpack::reader::sdt
