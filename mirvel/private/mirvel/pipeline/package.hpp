#pragma once

// What a pipeline::Package holds: ooxpack's built package, for the library's
// sinks that build one, the road that stores it and the tests that look into
// it.

#include <memory>
#include <utility>

#include "mirvel/pipeline.hpp"
#include "ooxpack/documents/xml_docx.hpp"

namespace mirvel::pipeline {

struct Package::Parts {
  ooxpack::documents::xml_docx::XMLDocx docx;
};

// The package of a built DOCX model.
inline Package package_of(ooxpack::documents::xml_docx::XMLDocx docx) {
  return Package(std::make_unique<Package::Parts>(Package::Parts{std::move(docx)}));
}

}  // namespace mirvel::pipeline
