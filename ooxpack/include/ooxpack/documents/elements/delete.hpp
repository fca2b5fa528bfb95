#pragma once

#include <string>

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/xml_builder.hpp"

// "delete" is a C++ keyword, so this module's namespace carries a trailing underscore.
namespace ooxpack::documents::elements::delete_ {

// A tracked deletion; the run holds the deleted text as DeleteText children. Its id is taken from
// the process-wide revision counter each time it is written.
struct Delete {
  run::Run run;
  std::string author = "unnamed";
  std::string date = "1970-01-01T00:00:00Z";

  Delete() = default;
  explicit Delete(run::Run run) : run(std::move(run)) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Delete&, const Delete&) = default;
};

}  // namespace ooxpack::documents::elements::delete_
