#pragma once

// expat, the XML parser of the package reader and of the Office Math reader:
// loaded when the first parser is created rather than at start-up, so that a
// run that parses no XML never maps it. The functions of its interface that
// this project calls are defined here and forward to the loaded library (only
// its header is used at build time); creating a parser fails with the reason
// when the library cannot be used.

#include <string>

namespace ooxpack::reader::expat_library {

// Loads the named library and looks up the functions the stubs forward to;
// empty when it can be used, otherwise why not (it cannot be loaded, or lacks
// one of the functions).
std::string check(const char* library);

}  // namespace ooxpack::reader::expat_library
