#pragma once

#include <string>

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::insert {

// A tracked insertion. Its id is taken from the process-wide revision counter
// each time it is written.
struct Insert {
  run::Run run;
  std::string author = "unnamed";
  std::string date = "1970-01-01T00:00:00Z";

  Insert() = default;
  explicit Insert(run::Run run) : run(std::move(run)) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Insert&, const Insert&) = default;
};

}  // namespace ooxpack::documents::elements::insert
