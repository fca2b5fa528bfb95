#pragma once

#include <string>

#include "ooxpack/documents/doc_props/core.hpp"

namespace ooxpack::documents::doc_props {

// The two built document-property parts.
struct XMLDocProps {
  std::string app;   // docProps/app.xml
  std::string core;  // docProps/core.xml
};

// The document properties: the extended part carries no data.
struct DocProps {
  core::CoreProps core;

  XMLDocProps build() const;
  friend bool operator==(const DocProps&, const DocProps&) = default;
};

}  // namespace ooxpack::documents::doc_props
