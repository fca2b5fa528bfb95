#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/documents/elements/br.hpp"
#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::written_runs {

// Consecutive runs of one text, one break or one note reference each, laid out as their bytes
// when they are added, by the layout `run::Run` is written with. Most runs of
// a body are written once and never looked at again: laying one out costs
// a fraction of building it as a `Run` and writing that.
class WrittenRuns {
 public:
  WrittenRuns() = default;
  WrittenRuns(const WrittenRuns& other) { bytes_.append(other.bytes()); }
  WrittenRuns(WrittenRuns&&) noexcept = default;
  WrittenRuns& operator=(const WrittenRuns& other);
  WrittenRuns& operator=(WrittenRuns&&) noexcept = default;
  ~WrittenRuns() = default;

  // A run of the text, its space kept.
  void add_text(const run_property::RunFormat& format, std::string_view text);
  void add_break(const run_property::RunFormat& format, br::BreakType type);
  // A run of a reference to the footnote of the id.
  void add_footnote_reference(const run_property::RunFormat& format, std::uint64_t id);

  // Gives back the room the layout does not use, once no run follows.
  void shrink_to_fit() { bytes_.shrink_to_fit(); }

  std::string_view bytes() const { return bytes_.view(); }
  void write_into(xml_builder::Buffer& out) const { out.append(bytes()); }
  std::string build() const;
  friend bool operator==(const WrittenRuns& a, const WrittenRuns& b) {
    return a.bytes() == b.bytes();
  }

 private:
  xml_builder::Buffer bytes_;
};

}  // namespace ooxpack::documents::elements::written_runs
