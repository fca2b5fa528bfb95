#include "ooxpack/documents/elements/run.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run {

void RunChild::write_into(xml_builder::Buffer& out) const {
  std::visit([&out](const auto& child) { child.write_into(out); }, *this);
}
std::string RunChild::build() const {
  return xml_builder::written(*this);
}

Run Run::add_text(std::string_view text) && {
  children.emplace_back(text::Text{std::string(text), true});
  return std::move(*this);
}

Run Run::add_drawing(drawing::Drawing drawing) && {
  children.emplace_back(std::move(drawing));
  return std::move(*this);
}

Run Run::add_break(br::BreakType type) && {
  children.emplace_back(br::Break{type});
  return std::move(*this);
}

Run Run::add_footnote_reference(std::uint64_t id) && {
  children.emplace_back(footnote_reference::FootnoteReference{id});
  return std::move(*this);
}

Run Run::style(std::string_view id) && {
  run_property = std::move(run_property).style(id);
  return std::move(*this);
}

Run Run::vert_align(std::string_view alignment) && {
  run_property.vert_align = std::string(alignment);
  return std::move(*this);
}

Run Run::run_fonts(run_fonts::RunFonts fonts) && {
  run_property.run_fonts = std::move(fonts);
  return std::move(*this);
}

void Run::write_into(xml_builder::Buffer& out) const {
  write_run(out, run_property.format(), [this](xml_builder::Buffer& content) {
    for (const RunChild& child : children) child.write_into(content);
  });
}
std::string Run::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::run
