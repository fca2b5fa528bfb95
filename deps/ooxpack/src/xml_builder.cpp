#include "ooxpack/xml_builder.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "ooxpack/xml_builder/parts.hpp"
#include "velmora/error.hpp"

namespace ooxpack::xml_builder {
namespace {

[[noreturn]] void fail(std::string_view text, std::string_view description) {
  throw velmora::Failure(std::string(text) + ": " + std::string(description));
}

}  // namespace

// Doubles the capacity, so that appending is amortised constant time. The
// first block, 512 bytes, holds most paragraphs' runs whole (256 bytes cost a
// copy for most of them); a larger one would cost more memory than it saves
// time, as the footnotes hold their paragraphs to the end.
void Buffer::grow(std::size_t more) {
  const std::size_t wanted = std::max({capacity_ * 2, size_ + more, std::size_t{512}});
  char* data = static_cast<char*>(std::realloc(data_, wanted));
  if (data == nullptr) throw std::bad_alloc();
  data_ = data;
  capacity_ = wanted;
}

void append_border_element(Buffer& out, std::string_view name, std::string_view style,
                           std::uint64_t size, std::uint64_t space, std::string_view color) {
  out.push_back('<');
  out.append(name);
  out.append(" w:val=\"");
  out.append(style);  // a word of the format, nothing to escape
  out.push_back('"');
  append_number_attribute(out, "w:sz", size);
  append_number_attribute(out, "w:space", space);
  append_attribute(out, "w:color", color);
  out.append(" />");
}

XMLBuilder XMLBuilder::close() && {
  end_tag();
  return std::move(*this);
}

std::string XMLBuilder::into_bytes() && {
  return std::string(state_->buf.view());
}

XMLBuilder XMLBuilder::open(std::string_view name, std::initializer_list<Attribute> attributes) && {
  start_tag(name, std::span<const Attribute>(attributes.begin(), attributes.size()));
  return std::move(*this);
}

XMLBuilder XMLBuilder::element(std::string_view name,
                               std::initializer_list<Attribute> attributes) && {
  start_tag(name, std::span<const Attribute>(attributes.begin(), attributes.size()));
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

// The pending start tag is completed before the child starts, as inserting
// the child's bytes would; the child then starts on the fresh builder's
// stacks, above this builder's.
void XMLBuilder::begin_fragment() {
  finish_pending_start();
  state_->enclosing.push_back(state_->fragment);
  state_->fragment = Fragment{state_->buf.size(), state_->marks.size(), state_->names.size()};
  state_->marks.push_back(Mark::Nothing);
}

// What a child leaves open is dropped with its builder; its bytes, checked
// once by the outermost child that holds them, count as inserted text.
void XMLBuilder::end_fragment() {
  if (state_->enclosing.size() == 1) check_utf8(state_->buf.view().substr(state_->fragment.bytes));
  state_->start_pending = false;
  state_->marks.resize(state_->fragment.marks);
  state_->names.resize(state_->fragment.names);
  state_->fragment = state_->enclosing.back();
  state_->enclosing.pop_back();
  state_->marks.back() = Mark::Text;
}

void XMLBuilder::end_written_child(std::size_t start) {
  if (state_->enclosing.empty()) check_utf8(state_->buf.view().substr(start));
  state_->marks.back() = Mark::Text;
}

// Rule for markup: unless text was just written at this level, a start tag
// (or the declaration) goes on a new line indented by the depth, except as the
// very first thing of the document.
void XMLBuilder::line_break_before_markup() {
  const std::size_t depth = this->depth();
  if (state_->marks.back() == Mark::Text) return;
  if (depth == 0 && state_->marks.back() != Mark::Markup) return;
  state_->buf.new_line(depth);
  if (depth > 0) state_->marks.back() = Mark::Markup;
}

void XMLBuilder::finish_pending_start() {
  if (!state_->start_pending) return;
  state_->buf.push_back('>');
  state_->start_pending = false;
}

void XMLBuilder::start_tag(std::string_view name, std::span<const Attribute> attributes) {
  finish_pending_start();
  line_break_before_markup();
  state_->marks.push_back(Mark::Nothing);
  state_->names.emplace_back(name);
  state_->buf.push_back('<');
  state_->buf.append(name);
  for (const Attribute& attribute : attributes) {
    state_->buf.push_back(' ');
    state_->buf.append(attribute.name);
    state_->buf.append("=\"");
    state_->buf.append(attribute.value);
    state_->buf.push_back('"');
  }
  state_->marks.back() = Mark::Markup;
  state_->start_pending = true;
}

void XMLBuilder::characters(std::string_view text) {
  finish_pending_start();
  state_->buf.append(text);
  state_->marks.back() = Mark::Text;
}

void XMLBuilder::end_tag() {
  if (depth() == 0) fail("should end", "no element is open");
  if (state_->start_pending) {
    state_->buf.append(" />");
    state_->start_pending = false;
  } else {
    const std::size_t depth = this->depth();
    if (state_->marks.back() == Mark::Markup) {
      state_->buf.new_line(depth - 1);
    }
    state_->buf.append("</");
    state_->buf.append(state_->names.back());
    state_->buf.push_back('>');
  }
  state_->names.pop_back();
  state_->marks.pop_back();
  state_->marks.back() = Mark::Markup;
}

}  // namespace ooxpack::xml_builder
