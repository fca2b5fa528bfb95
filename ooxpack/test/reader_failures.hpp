#pragma once

// Runs a reader on its own, as the package read would, and gives its failure
// back as a value or as its text form.

#include <string>
#include <string_view>
#include <variant>

#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/xml_reader.hpp"
#include "reader_support.hpp"

namespace reader_support {

// Reads the first element named `local` of the snippet with `read`; the
// reader's failure, if any, is returned instead.
template <class T, class Read>
std::variant<T, ooxpack::reader::errors::ReaderError> read_first(std::string_view snippet,
                                                                 std::string_view local,
                                                                 Read read) {
  const std::string xml =
      "<w:root" + std::string(NAMESPACES) + ">" + std::string(snippet) + "</w:root>";
  ooxpack::reader::xml_reader::EventReader reader(xml);
  try {
    for (;;) {
      auto e = reader.next_inside();
      if (e.kind == ooxpack::reader::xml_reader::EventKind::StartElement && e.name.local == local) {
        return read(reader, e.attributes);
      }
    }
  } catch (const ooxpack::reader::failure::ReaderFailure& failure) {
    return failure.error();
  }
}

// The failure's text form, or "ok" when the call succeeded.
template <class Call>
std::string failure_text(Call call) {
  try {
    call();
    return "ok";
  } catch (const ooxpack::reader::failure::ReaderFailure& failure) {
    return ooxpack::reader::errors::debug_text(failure.error());
  }
}

}  // namespace reader_support
