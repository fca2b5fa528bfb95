#include "ooxpack/reader/run_property.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/xml_element.hpp"

namespace ooxpack::reader::run_property {

namespace {

using documents::elements::run_fonts::RunFonts;
using documents::elements::run_property::RunProperty;
using xml_element::XMLElement;

// "false", "0" and "off" switch a flag off; no value switches it on.
bool flag_on(const std::string* value) {
  return !value || (*value != "false" && *value != "0" && *value != "off");
}

RunFonts read_fonts(const xml_reader::Attributes& attributes) {
  RunFonts fonts;
  for (const xml_reader::Attribute& a : attributes) {
    const std::string_view name = a.name.local;
    if (name == "ascii") {
      fonts = std::move(fonts).ascii(a.value);
    } else if (name == "hAnsi") {
      fonts = std::move(fonts).hansi(a.value);
    } else if (name == "eastAsia") {
      fonts = std::move(fonts).east_asia(a.value);
    } else if (name == "cs") {
      fonts = std::move(fonts).cs(a.value);
    } else if (name == "asciiTheme") {
      fonts = std::move(fonts).ascii_theme(a.value);
    } else if (name == "hAnsiTheme") {
      fonts = std::move(fonts).hansi_theme(a.value);
    } else if (name == "eastAsiaTheme") {
      fonts = std::move(fonts).east_asia_theme(a.value);
    } else if (name == "cstheme") {
      fonts = std::move(fonts).cs_theme(a.value);
    }
  }
  return fonts;
}

void apply(RunProperty& p, const xml_reader::Event& e) {
  const std::string* first = xml_reader::first_value(e.attributes);
  switch (xml_element::from_name(e.name)) {
    case XMLElement::Bold:
      if (flag_on(first)) {
        p.bold = true;
        p.bold_cs = true;
      } else {
        p.bold = false;
      }
      break;
    case XMLElement::Italic:
      if (flag_on(first)) {
        p.italic = true;
        p.italic_cs = true;
      } else {
        p.italic = false;
      }
      break;
    case XMLElement::BoldCs:
      p.bold_cs = flag_on(first);
      break;
    case XMLElement::ItalicCs:
      p.italic_cs = flag_on(first);
      break;
    case XMLElement::Strike:
      p.strike = flag_on(first);
      break;
    case XMLElement::Vanish:
      p.vanish = flag_on(first);
      break;
    case XMLElement::WebHidden:
      p.web_hidden = flag_on(first);
      break;
    case XMLElement::RunFonts:
      p.run_fonts = read_fonts(e.attributes);
      break;
    case XMLElement::Unsupported:
      if (e.name.ns != xml_reader::Namespace::Word) break;
      if (e.name.local == "rtl") p.rtl = flag_on(first);
      if (e.name.local == "cs") p.complex_script = flag_on(first);
      break;
    default:
      if (first == nullptr) return;
      switch (xml_element::from_name(e.name)) {
        case XMLElement::Size:
          if (const auto size =
                  lenient::measure_u64(*first, number::Unit::HalfPoints, {"sz", "val"})) {
            p.sz = size;
          }
          break;
        case XMLElement::Color:
          p = std::move(p).color(*first);
          break;
        case XMLElement::Highlight:
          p.highlight = *first;
          break;
        case XMLElement::Underline:
          p.underline = *first;
          break;
        case XMLElement::VertAlign:
          p.vert_align = *first;
          break;
        case XMLElement::RunStyle:
          p = std::move(p).style(*first);
          break;
        default:
          break;
      }
  }
}

}  // namespace

RunProperty read(xml_reader::EventReader& reader, const xml_reader::Attributes&) {
  RunProperty property;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind == xml_reader::EventKind::StartElement) apply(property, e);
  }
  return property;
}

}  // namespace ooxpack::reader::run_property
