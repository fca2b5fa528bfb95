#include "ooxpack/documents/elements/written_runs.hpp"

#include "ooxpack/documents/elements/footnote_reference.hpp"
#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/documents/elements/text.hpp"

namespace ooxpack::documents::elements::written_runs {

WrittenRuns& WrittenRuns::operator=(const WrittenRuns& other) {
  if (this != &other) {
    bytes_.clear();
    bytes_.append(other.bytes());
  }
  return *this;
}

void WrittenRuns::add_text(const run_property::RunFormat& format, std::string_view text) {
  run::write_run(bytes_, format,
                 [text](xml_builder::Buffer& out) { text::Text::write(out, text, true); });
}

void WrittenRuns::add_break(const run_property::RunFormat& format, br::BreakType type) {
  run::write_run(bytes_, format,
                 [type](xml_builder::Buffer& out) { br::Break{type}.write_into(out); });
}

void WrittenRuns::add_footnote_reference(const run_property::RunFormat& format, std::uint64_t id) {
  run::write_run(bytes_, format, [id](xml_builder::Buffer& out) {
    footnote_reference::FootnoteReference{id}.write_into(out);
  });
}

std::string WrittenRuns::build() const {
  return std::string(bytes());
}

}  // namespace ooxpack::documents::elements::written_runs
