#include "ooxpack/xml_builder.hpp"

#include <string>

#include "velmora/error.hpp"
#include "velmora/utf8.hpp"

namespace ooxpack::xml_builder {
namespace {

constexpr std::string_view INDENT_UNIT = "  ";

[[noreturn]] void fail(std::string_view text, std::string_view description) {
  throw velmora::Failure(std::string(text) + ": " + std::string(description));
}

}  // namespace

XMLBuilder XMLBuilder::declaration(std::optional<bool> standalone) && {
  if (fragment_.declared) {
    fail("should write to buf", "the XML declaration has already been written");
  }
  line_break_before_markup();
  buf_ += R"(<?xml version="1.0" encoding="UTF-8")";
  if (standalone) buf_ += *standalone ? R"( standalone="yes")" : R"( standalone="no")";
  buf_ += "?>";
  fragment_.declared = true;
  marks_.back() = Mark::Markup;
  return std::move(*this);
}

XMLBuilder XMLBuilder::close() && {
  end_tag();
  return std::move(*this);
}

std::string XMLBuilder::into_bytes() && {
  return std::move(buf_);
}

void XMLBuilder::drain_into(spool::Spool& spool) {
  if (!enclosing_.empty()) fail("should drain", "a child is being written");
  spool.append(buf_);
  buf_.clear();
}

XMLBuilder XMLBuilder::open(std::string_view name, std::initializer_list<Attribute> attributes) && {
  start_tag(name, std::span<const Attribute>(attributes.begin(), attributes.size()));
  return std::move(*this);
}

XMLBuilder XMLBuilder::open(std::string_view name, std::span<const Attribute> attributes) && {
  start_tag(name, attributes);
  return std::move(*this);
}

XMLBuilder XMLBuilder::element(std::string_view name,
                               std::initializer_list<Attribute> attributes) && {
  start_tag(name, std::span<const Attribute>(attributes.begin(), attributes.size()));
  end_tag();
  return std::move(*this);
}

XMLBuilder XMLBuilder::text_element(std::string_view name,
                                    std::initializer_list<Attribute> attributes,
                                    std::string_view text) && {
  start_tag(name, std::span<const Attribute>(attributes.begin(), attributes.size()));
  characters(text);
  end_tag();
  return std::move(*this);
}

XMLBuilder XMLBuilder::insert_fragment(const std::string& bytes) && {
  insert_fragment_in_place(bytes);
  return std::move(*this);
}

void XMLBuilder::insert_fragment_in_place(const std::string& bytes) {
  check_utf8(bytes);
  characters(bytes);
}

void XMLBuilder::check_utf8(std::string_view bytes) const {
  const std::size_t valid = velmora::utf8::valid_up_to(bytes);
  if (valid < bytes.size()) {
    const std::size_t bad_length = velmora::utf8::step_at(bytes, valid).length;
    throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) +
                           "invalid UTF-8 sequence of " + std::to_string(bad_length) +
                           " bytes after " + std::to_string(valid) + " valid bytes");
  }
}

// The pending start tag is completed before the child starts, as inserting
// the child's bytes would; the child then starts on the fresh builder's
// stacks, above this builder's.
void XMLBuilder::begin_fragment() {
  finish_pending_start();
  enclosing_.push_back(fragment_);
  fragment_ = Fragment{buf_.size(), marks_.size(), names_.size(), false};
  marks_.push_back(Mark::Nothing);
}

// What a child leaves open is dropped with its builder; its bytes, checked
// once by the outermost child that holds them, count as inserted text.
void XMLBuilder::end_fragment() {
  if (enclosing_.size() == 1) check_utf8(std::string_view(buf_).substr(fragment_.bytes));
  start_pending_ = false;
  marks_.resize(fragment_.marks);
  names_.resize(fragment_.names);
  fragment_ = enclosing_.back();
  enclosing_.pop_back();
  marks_.back() = Mark::Text;
}

// Rule for markup: unless text was just written at this level, a start tag
// (or the declaration) goes on a new line indented by the depth, except as the
// very first thing of the document.
void XMLBuilder::line_break_before_markup() {
  const std::size_t depth = this->depth();
  if (marks_.back() == Mark::Text) return;
  if (depth == 0 && marks_.back() != Mark::Markup) return;
  buf_ += '\n';
  for (std::size_t level = 0; level < depth; ++level) buf_ += INDENT_UNIT;
  if (depth > 0) marks_.back() = Mark::Markup;
}

void XMLBuilder::finish_pending_start() {
  if (!start_pending_) return;
  buf_ += '>';
  start_pending_ = false;
}

void XMLBuilder::start_tag(std::string_view name, std::span<const Attribute> attributes) {
  finish_pending_start();
  line_break_before_markup();
  marks_.push_back(Mark::Nothing);
  names_.emplace_back(name);
  buf_ += '<';
  buf_ += name;
  for (const Attribute& attribute : attributes) {
    buf_ += ' ';
    buf_ += attribute.name;
    buf_ += "=\"";
    buf_ += attribute.value;
    buf_ += '"';
  }
  marks_.back() = Mark::Markup;
  start_pending_ = true;
}

void XMLBuilder::characters(std::string_view text) {
  finish_pending_start();
  buf_ += text;
  marks_.back() = Mark::Text;
}

void XMLBuilder::end_tag() {
  if (depth() == 0) fail("should end", "no element is open");
  if (start_pending_) {
    buf_ += " />";
    start_pending_ = false;
  } else {
    const std::size_t depth = this->depth();
    if (marks_.back() == Mark::Markup) {
      buf_ += '\n';
      for (std::size_t level = 0; level + 1 < depth; ++level) buf_ += INDENT_UNIT;
    }
    buf_ += "</";
    buf_ += names_.back();
    buf_ += '>';
  }
  names_.pop_back();
  marks_.pop_back();
  marks_.back() = Mark::Markup;
}

// ---- content types: these writers belong to the builder itself ----

XMLBuilder XMLBuilder::open_types(std::string_view ns) && {
  return std::move(*this).open("Types", {{"xmlns", ns}});
}

XMLBuilder XMLBuilder::add_default(std::string_view extension, std::string_view content_type) && {
  return std::move(*this).element("Default",
                                  {{"ContentType", content_type}, {"Extension", extension}});
}

XMLBuilder XMLBuilder::add_override(std::string_view part_name, std::string_view content_type) && {
  return std::move(*this).element("Override",
                                  {{"PartName", part_name}, {"ContentType", content_type}});
}

}  // namespace ooxpack::xml_builder
