#include "ooxpack/documents/elements/table_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_elements {

using xml_builder::Buffer;
using xml_builder::written;

namespace {

// `<name w:w="value" w:type="dxa" />`.
void append_width(Buffer& out, std::string_view name, std::int32_t value) {
  out.push_back('<');
  out.append(name);
  out.append(R"( w:w=")");
  xml_builder::append_decimal(out, value);
  out.append(R"(" w:type="dxa" />)");
}

}  // namespace

void TableWidth::write_into(Buffer& out) const {
  append_width(out, "w:tblW", value);
}
std::string TableWidth::build() const {
  return written(*this);
}
void TableIndent::write_into(Buffer& out) const {
  append_width(out, "w:tblInd", value);
}
std::string TableIndent::build() const {
  return written(*this);
}
void TableCellWidth::write_into(Buffer& out) const {
  append_width(out, "w:tcW", value);
}
std::string TableCellWidth::build() const {
  return written(*this);
}
void TableLook::write_into(Buffer& out) const {
  out.append(first_row ? R"(<w:tblLook w:firstRow="1" />)" : R"(<w:tblLook w:firstRow="0" />)");
}
std::string TableLook::build() const {
  return written(*this);
}
void GridSpan::write_into(Buffer& out) const {
  xml_builder::append_number_element(out, "w:gridSpan", value);
}
std::string GridSpan::build() const {
  return written(*this);
}

}  // namespace ooxpack::documents::elements::table_elements
