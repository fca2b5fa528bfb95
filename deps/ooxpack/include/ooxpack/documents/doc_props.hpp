#pragma once

#include <string>

namespace ooxpack::documents::doc_props {

// The two built document-property parts.
struct XMLDocProps {
  std::string app;   // docProps/app.xml
  std::string core;  // docProps/core.xml
};

}  // namespace ooxpack::documents::doc_props
