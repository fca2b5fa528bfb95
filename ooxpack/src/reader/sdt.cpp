#include "ooxpack/reader/sdt.hpp"

#include "ooxpack/reader/run.hpp"

namespace ooxpack::reader::sdt {

namespace {

using documents::elements::structured_data_tag::CheckBox;
using documents::elements::structured_data_tag::StructuredDataTag;

bool unchecks(const std::string* value) {
  return value && (*value == "false" || *value == "off" || *value == "0");
}

// The runs of the control's content, up to the control's end tag.
StructuredDataTag read_check_box_content(xml_reader::ElementEvents& events,
                                         xml_reader::EventReader& reader, bool checked) {
  StructuredDataTag control;
  control.check_box = CheckBox{checked};
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.is_start("r")) control = std::move(control).add_run(run::read(reader, e.attributes));
  }
  return control;
}

}  // namespace

std::optional<StructuredDataTag> read_sdt(xml_reader::EventReader& reader) {
  bool is_check_box = false;
  bool checked = false;
  // The check box is Word 2010's (w14); its names are matched whatever the
  // namespace. The content is a sibling of the properties: the rest of the
  // control is read from there.
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement) continue;
    if (e.name.local == "checkbox") {
      is_check_box = true;
    } else if (e.name.local == "checked") {
      checked = !unchecks(xml_reader::first_named(e.attributes, "val"));
    } else if (e.is_start("sdtContent")) {
      if (!is_check_box) return std::nullopt;
      return read_check_box_content(events, reader, checked);
    }
  }
  if (!is_check_box) return std::nullopt;
  StructuredDataTag control;
  control.check_box = CheckBox{checked};
  return control;
}

}  // namespace ooxpack::reader::sdt
