// libFuzzer target: Markdown through "write" into a package in memory, every
// XML part of which expat must parse; a part it refuses aborts. The input is
// decoded as the "write" command decodes a file, and one with a null byte,
// which the command refuses, is skipped.
//
// The library builds with GCC only, whose coverage hooks (trace-pc) libFuzzer
// takes through fuzz/gcc_coverage.cpp. Build and run (a few minutes from the
// seed corpus):
//   cmake -S . -B build-fuzz-write -G Ninja -DMIRVEL_WRITE_FUZZ=ON -DMIRVEL_SANITIZE=ON
//   -DMIRVEL_BUILD_TESTS=OFF -DMIRVEL_BUILD_BENCH=OFF && cmake --build build-fuzz-write
//   --target write_fuzzer && mkdir -p build-fuzz-write/write_corpus
//   && build-fuzz-write/mirvel/write_fuzzer -max_total_time=300
//   -rss_limit_mb=2048 -max_len=4096 build-fuzz-write/write_corpus mirvel/fuzz/corpus/write
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mirvel/encoding.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/pipeline/package.hpp"

namespace {

// Parses one part, fed in pieces as they come; aborts naming the part when
// expat refuses it.
class PartCheck {
 public:
  explicit PartCheck(std::string_view name)
      : name_(name), parser_(XML_ParserCreateNS(nullptr, ' ')) {}
  ~PartCheck() { XML_ParserFree(parser_); }
  PartCheck(const PartCheck&) = delete;
  PartCheck& operator=(const PartCheck&) = delete;

  bool feed(std::string_view bytes, bool last = false) {
    if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), last) != XML_STATUS_OK) {
      std::fprintf(stderr, "%.*s is not well-formed: %s at line %lu, column %lu\n",
                   static_cast<int>(name_.size()), name_.data(),
                   XML_ErrorString(XML_GetErrorCode(parser_)),
                   static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_)),
                   static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser_)));
      std::abort();
    }
    return true;
  }

 private:
  std::string_view name_;
  XML_Parser parser_;
};

void check(std::string_view name, std::string_view xml) {
  PartCheck(name).feed(xml, true);
}

void check_package(const ooxpack::documents::xml_docx::XMLDocx& package) {
  check("[Content_Types].xml", package.content_type);
  check("_rels/.rels", package.rels);
  check("docProps/app.xml", package.doc_props.app);
  check("docProps/core.xml", package.doc_props.core);
  check("word/styles.xml", package.styles);
  if (package.document_spool) {
    PartCheck document("word/document.xml");
    if (package.document_spool->each_chunk(
            [&](std::string_view chunk) { return document.feed(chunk); })) {
      return;  // the scratch file could not be read back: nothing to check
    }
    document.feed({}, true);
  } else {
    check("word/document.xml", package.document);
  }
  check("word/comments.xml", package.comments);
  check("word/_rels/document.xml.rels", package.document_rels);
  check("word/settings.xml", package.settings);
  check("word/fontTable.xml", package.font_table);
  check("word/numbering.xml",
        package.numberings_spool ? package.numberings_spool->read() : package.numberings);
  check("word/footnotes.xml",
        package.footnotes_spool ? package.footnotes_spool->read() : package.footnotes);
  if (package.footnote_rels) check("word/_rels/footnotes.xml.rels", *package.footnote_rels);
  check("word/endnotes.xml", package.endnotes);
  if (package.theme) check("word/theme/theme1.xml", *package.theme);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.find('\0') != std::string::npos) return 0;
  const std::string markdown =
      mirvel::encoding::classify(bytes) == "utf-8" ? bytes : mirvel::encoding::decode_lossy(bytes);
  // No folder holds pictures or bibliographies: a picture stays its text.
  const mirvel::WriteOptions options{.directory = "/nonexistent"};
  try {
    check_package(mirvel::pipeline::write_markdown(markdown, {}, options).parts().docx);
  } catch (const velmora::Failure&) {
    // The library's own failure, with its message.
  }
  return 0;
}
