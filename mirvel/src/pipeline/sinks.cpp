#include "mirvel/pipeline/sinks.hpp"

#include <utility>

#include "mirvel/pipeline/package.hpp"

namespace mirvel::pipeline {

DocxSink::DocxSink(const WriteOptions& options, citer::render::CitationResults citations)
    : package_(ooxpack::documents::PackageWriter::DocumentPart::Spooled),
      writer_(
          options, std::move(citations),
          [this](ooxpack::documents::document::DocumentChild& child) { package_.add(child); },
          {.paragraphs = {
               .open = [this](const auto& property) { package_.open_paragraph(property); },
               .add = [this](auto& children) { package_.add_to_paragraph(children); },
               .close = [this] { package_.close_paragraph(); }},
           .tables = {.open = [this](const auto& table) { package_.open_table(table); },
                      .add = [this](auto& row) { package_.add_table_row(row); },
                      .close = [this] { package_.close_table(); }}},
          &package_) {}

void DocxSink::start_document(const std::string& base_dir) {
  writer_.start_document(base_dir);
}

void DocxSink::add(const velmora::Block& block) {
  writer_.add(block);
}

namespace {

// The JSON text of a document is handed on once this much has gathered.
constexpr std::size_t JSON_PIECE = 1 << 20;

}  // namespace

JsonSink::JsonSink(TextSink write) : write_(std::move(write)) {
  // The text of a document without blocks, parted where its blocks go.
  const std::string empty = velmora::Pandoc{}.to_json();
  constexpr std::string_view BLOCKS = "\"blocks\":[";
  const std::size_t at = empty.find(BLOCKS) + BLOCKS.size();
  pending_ = empty.substr(0, at);
  tail_ = empty.substr(at);
}

void JsonSink::add(const velmora::Block& block) {
  if (!first_) pending_ += ',';
  first_ = false;
  // A block's text goes in pieces too, so that a large table is not held
  // whole in text beside its blocks.
  const velmora::JsonSpill spill = [this](std::string& text) {
    write_(text);
    text.clear();
  };
  velmora::append_json(pending_, block, JSON_PIECE, spill, velmora::JsonWords::SplitAtSpaces);
  if (pending_.size() >= JSON_PIECE) spill(pending_);
}

void JsonSink::finish() {
  pending_ += tail_;
  write_(pending_);
  pending_.clear();
}

Package DocxSink::finish() && {
  ooxpack::documents::Docx docx = std::move(writer_).finish();
  return package_of(std::move(package_).finish(docx));
}

}  // namespace mirvel::pipeline
