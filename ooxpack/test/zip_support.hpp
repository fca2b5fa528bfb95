#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ooxpack/documents/xml_docx.hpp"
#include "ooxpack/zipper.hpp"

// A small package with every optional part present, so that every kind of
// entry appears.
inline ooxpack::documents::xml_docx::XMLDocx small_package() {
  ooxpack::documents::xml_docx::XMLDocx p;
  p.content_type = "<Types/>";
  p.rels = "<Relationships/>";
  p.doc_props.app = "<Properties/>";
  p.doc_props.core = "<cp:coreProperties/>";
  p.styles = "<w:styles/>";
  p.document = "<w:document>\xC3\xA9</w:document>";
  p.comments = "";
  p.document_rels = "<Relationships>rels</Relationships>";
  p.settings = "<w:settings/>";
  p.font_table = "<w:fonts/>";
  p.numberings = "<w:numbering/>";
  p.media = {{"image1.png", {0x89, 'P', 'N', 'G', 0, 1, 2}}, {"image2.gif", {'G', 'I', 'F'}}};
  p.footnotes = "<w:footnotes/>";
  p.footnote_rels = "<Relationships/>";
  p.endnotes = "<w:endnotes/>";
  p.theme = "<a:theme/>";
  return p;
}

// Zips `package` into a fresh temporary file and returns the file's bytes;
// `error` receives the writer's error text, if any.
inline std::string zip_to_bytes(ooxpack::documents::xml_docx::XMLDocx package, std::string* error,
                                std::string* path_out = nullptr) {
  char path[] = "/tmp/ooxpack_zip_test_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const auto result = ooxpack::zipper::zip(fd, std::move(package));
  if (error) *error = result ? result->message : "";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (path_out) {
    *path_out = path;
  } else {
    unlink(path);
  }
  return bytes.str();
}
