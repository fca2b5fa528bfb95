#include "ooxpack/documents/elements/run_property_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_elements {

using xml_builder::append_flag_element;
using xml_builder::append_number_element;
using xml_builder::append_value_element;
using xml_builder::Buffer;
using xml_builder::written;

void Bold::write_into(Buffer& out) const {
  append_flag_element(out, "w:b", value);
}
std::string Bold::build() const {
  return written(*this);
}
void Italic::write_into(Buffer& out) const {
  append_flag_element(out, "w:i", value);
}
std::string Italic::build() const {
  return written(*this);
}
void Strike::write_into(Buffer& out) const {
  append_flag_element(out, "w:strike", value);
}
std::string Strike::build() const {
  return written(*this);
}
void Rtl::write_into(Buffer& out) const {
  append_flag_element(out, "w:rtl", value);
}
std::string Rtl::build() const {
  return written(*this);
}
void BoldCs::write_into(Buffer& out) const {
  out.append("<w:bCs />");
}
std::string BoldCs::build() const {
  return written(*this);
}
void ItalicCs::write_into(Buffer& out) const {
  out.append("<w:iCs />");
}
std::string ItalicCs::build() const {
  return written(*this);
}
void Vanish::write_into(Buffer& out) const {
  out.append("<w:vanish />");
}
std::string Vanish::build() const {
  return written(*this);
}
void Sz::write_into(Buffer& out) const {
  append_number_element(out, "w:sz", value);
}
std::string Sz::build() const {
  return written(*this);
}
void SzCs::write_into(Buffer& out) const {
  append_number_element(out, "w:szCs", value);
}
std::string SzCs::build() const {
  return written(*this);
}
void Color::write_into(Buffer& out) const {
  write(out, value);
}
void Color::write(Buffer& out, std::string_view value) {
  append_value_element(out, "w:color", value);
}
std::string Color::build() const {
  return written(*this);
}
void Highlight::write_into(Buffer& out) const {
  write(out, value);
}
void Highlight::write(Buffer& out, std::string_view value) {
  append_value_element(out, "w:highlight", value);
}
std::string Highlight::build() const {
  return written(*this);
}
void Underline::write_into(Buffer& out) const {
  write(out, value);
}
void Underline::write(Buffer& out, std::string_view value) {
  append_value_element(out, "w:u", value);
}
std::string Underline::build() const {
  return written(*this);
}
void RunStyle::write_into(Buffer& out) const {
  write(out, value);
}
void RunStyle::write(Buffer& out, std::string_view value) {
  append_value_element(out, "w:rStyle", value);
}
std::string RunStyle::build() const {
  return written(*this);
}
void VertAlign::write_into(Buffer& out) const {
  write(out, value);
}
void VertAlign::write(Buffer& out, std::string_view value) {
  append_value_element(out, "w:vertAlign", value);
}
std::string VertAlign::build() const {
  return written(*this);
}

}  // namespace ooxpack::documents::elements::run_property_elements
