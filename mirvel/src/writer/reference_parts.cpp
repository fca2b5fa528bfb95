#include "mirvel/writer/reference_parts.hpp"

#include <string>

#include "ooxpack/reader/document.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "ooxpack/reader/styles.hpp"

namespace mirvel::writer::reference_parts {

ooxpack::documents::Docx read() {
  namespace reader = ooxpack::reader;
  ooxpack::documents::Docx docx = ooxpack::documents::Docx()
                                      .document(reader::document::from_xml(section()))
                                      .styles(reader::styles::from_xml(styles()))
                                      .numberings(reader::numberings::from_xml(numbering()));
  docx.theme = std::string(theme());
  return docx;
}

}  // namespace mirvel::writer::reference_parts
