#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ooxpack/spool.hpp"
#include "ooxpack/types/style_type.hpp"
#include "velmora/xml_text.hpp"

namespace ooxpack::documents::build_xml {

// A value that serialises itself: `build` returns its XML as UTF-8 bytes.
template <typename T>
concept BuildXML = requires(const T& value) {
  { value.build() } -> std::convertible_to<std::string>;
};

}  // namespace ooxpack::documents::build_xml

namespace ooxpack::xml_builder {

// Bytes of XML as they are written. Most writes are a few bytes (a bracket,
// a name, an attribute), for which an inlined copy costs less than
// std::string's out-of-line append.
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer(Buffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Buffer& operator=(Buffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~Buffer() { std::free(data_); }

  // Inlined everywhere: most calls append a few bytes, for which a call
  // costs about as much as the copy.
  [[gnu::always_inline]] void append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) grow(bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // A literal's length is known where it is written, so its copy is a few
  // moves instead of a call.
  template <std::size_t N>
  void append(const char (&literal)[N]) {
    constexpr std::size_t length = N - 1;
    if (length > capacity_ - size_) grow(length);
    std::memcpy(data_ + size_, literal, length);
    size_ += length;
  }
  void push_back(char byte) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = byte;
  }
  // A line feed and two spaces per nesting level, the indentation of nested
  // markup. Most lines are indented less than the constant line below, which
  // is copied whole, in one fixed-size move: the bytes past the indentation
  // are room the next write takes over.
  [[gnu::always_inline]] void new_line(std::size_t level) {
    static constexpr std::string_view LINE = "\n                               ";
    const std::size_t length = 1 + level * 2;
    const std::size_t room = std::max(length, LINE.size());
    if (room > capacity_ - size_) grow(room);
    if (length <= LINE.size()) {
      std::memcpy(data_ + size_, LINE.data(), LINE.size());
    } else {
      data_[size_] = '\n';
      std::memset(data_ + size_ + 1, ' ', length - 1);
    }
    size_ += length;
  }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  void clear() { size_ = 0; }
  // Drops the bytes from `size` on.
  void truncate(std::size_t size) { size_ = std::min(size, size_); }

 private:
  void grow(std::size_t more);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A value that writes its own XML straight into a buffer, in the layout a
// fresh builder would give it. The elements written for every run and
// paragraph of a body are such values: they skip the builder's bookkeeping
// of levels and fragments, which costs more than their few bytes.
template <typename T>
concept WriteXML = requires(const T& value, Buffer& out) {
  value.write_into(out);
};

namespace detail {

// The bytes the escaper keeps as they are (`is_plain` of the project's
// escaper: no control, no markup character, not the first byte of U+FFFE or
// U+FFFF), looked up rather than tested one condition after another, since
// most text is made of them only. A constant, as the library builds nothing
// when it loads.
inline constexpr std::array<bool, 256> PLAIN_BYTES = [] {
  std::array<bool, 256> bytes{};
  for (std::size_t byte = 0x20; byte < bytes.size(); ++byte) bytes[byte] = true;
  for (const char markup : {'&', '<', '>', '"', '\''}) {
    bytes[static_cast<unsigned char>(markup)] = false;
  }
  bytes[0xEF] = false;
  return bytes;
}();

}  // namespace detail

// The writers that values which write themselves share. `append_escaped`
// escapes `text` for element content or a double-quoted attribute: the
// plain bytes it starts with are copied at once, the escaper takes the rest.
inline void append_escaped(Buffer& out, std::string_view text) {
  std::size_t plain = 0;
  while (plain < text.size() && detail::PLAIN_BYTES[static_cast<unsigned char>(text[plain])]) {
    ++plain;
  }
  out.append(text.substr(0, plain));
  if (plain < text.size()) velmora::xml_text::append_escaped(out, text.substr(plain));
}
template <std::integral Integer>
void append_decimal(Buffer& out, Integer value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}
// ` name="value"` in a start tag, the value escaped.
inline void append_attribute(Buffer& out, std::string_view name, std::string_view value) {
  out.push_back(' ');
  out.append(name);
  out.append("=\"");
  append_escaped(out, value);
  out.push_back('"');
}
// ` name="value"` of a number.
template <std::integral Integer>
void append_number_attribute(Buffer& out, std::string_view name, Integer value) {
  out.push_back(' ');
  out.append(name);
  out.append("=\"");
  append_decimal(out, value);
  out.push_back('"');
}
// `<name w:val="value" />`, the value escaped. Inline, as the writers below,
// so that a name given as a literal is copied as one.
inline void append_value_element(Buffer& out, std::string_view name, std::string_view value) {
  out.push_back('<');
  out.append(name);
  append_attribute(out, "w:val", value);
  out.append(" />");
}
// `<name w:val="value" />` of a number.
template <std::integral Integer>
void append_number_element(Buffer& out, std::string_view name, Integer value) {
  out.push_back('<');
  out.append(name);
  append_number_attribute(out, "w:val", value);
  out.append(" />");
}
// `<name />` for true, `<name w:val="false" />` for false: the two forms of a
// flag that is present.
inline void append_flag_element(Buffer& out, std::string_view name, bool on) {
  out.push_back('<');
  out.append(name);
  out.append(on ? " />" : " w:val=\"false\" />");
}
// A border line, `<name w:val="style" w:sz="size" w:space="space"
// w:color="color" />`: the same element for paragraphs, tables and cells.
void append_border_element(Buffer& out, std::string_view name, std::string_view style,
                           std::uint64_t size, std::uint64_t space, std::string_view color);
// The end of an element whose start tag (`<name` and its attributes, then
// `>`) ends at `content`: `</name>`, or the start tag closed as an empty
// element (" />") when nothing was written after it.
inline void append_end(Buffer& out, std::size_t content, std::string_view name) {
  if (out.size() == content) {
    out.truncate(content - 1);
    out.append(" />");
    return;
  }
  out.append("</");
  out.append(name);
  out.push_back('>');
}
// Writes a child as `add_child` does: the child writes itself when it can,
// any other is built by a builder of its own.
template <documents::build_xml::BuildXML T>
void append_child(Buffer& out, const T& child) {
  if constexpr (WriteXML<T>) {
    child.write_into(out);
  } else {
    out.append(child.build());
  }
}
// The bytes of a value that writes itself, as `build` gives them.
template <WriteXML T>
std::string written(const T& value) {
  Buffer out;
  value.write_into(out);
  return std::string(out.view());
}

// One attribute of a start tag, written as ` name="value"` with the value
// verbatim. The strings must outlive the call that takes the attribute.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Writes the XML of one element into its own buffer, with one fixed
// layout: a line feed and two spaces per level before nested markup,
// self-closing empty elements ending in " />", and nothing escaped. A child
// is written as a fragment of its own, laid out as if by a fresh builder and
// inserted verbatim with `add_child`. A child that writes itself (`WriteXML`)
// or has `build_into` writes that fragment straight into this builder's
// buffer, so the bytes of a part are written once instead of once per
// enclosing element; any other child is built into a buffer of its own and
// copied in.
//
// Every operation takes the builder by value (call it on an rvalue) and returns
// it, so a build reads as one chain ending in `into_bytes`.
//
// The core operations are defined in src/xml_builder.cpp (a child's bytes
// are checked with `check_utf8` of ooxpack/xml_builder/parts.hpp), the
// WordprocessingML element writers in src/xml_builder/elements.cpp, the
// drawing frame in src/xml_builder/drawing.cpp and the picture in
// src/xml_builder/pic.cpp.
class XMLBuilder {
 public:
  XMLBuilder() : state_(std::make_unique<State>()) {}
  XMLBuilder(XMLBuilder&&) noexcept = default;
  XMLBuilder& operator=(XMLBuilder&&) noexcept = default;
  XMLBuilder(const XMLBuilder&) = delete;
  XMLBuilder& operator=(const XMLBuilder&) = delete;

  // ---- core ----
  XMLBuilder close() &&;
  template <documents::build_xml::BuildXML T>
  XMLBuilder add_child(const T& child) && {
    if constexpr (WriteXML<T>) {
      finish_pending_start();
      const std::size_t start = state_->buf.size();
      child.write_into(state_->buf);
      end_written_child(start);
      return std::move(*this);
    } else if constexpr (requires { child.build_into(XMLBuilder()); }) {
      begin_fragment();
      XMLBuilder b = child.build_into(std::move(*this));
      b.end_fragment();
      return b;
    } else {
      return std::move(*this).insert_fragment(child.build());
    }
  }
  template <documents::build_xml::BuildXML T>
  XMLBuilder add_children(const std::vector<T>& children) && {
    XMLBuilder b = std::move(*this);
    for (const T& child : children) b = std::move(b).add_child(child);
    return b;
  }
  std::string into_bytes() &&;

  // ---- body, runs, styles, document defaults ----
  XMLBuilder open_body() &&;
  XMLBuilder open_run() &&;
  XMLBuilder open_style(types::style_type::StyleType type, std::string_view id) &&;
  XMLBuilder open_doc_defaults() &&;
  XMLBuilder open_run_property_default() &&;
  XMLBuilder open_paragraph_property_default() &&;

  // ---- sections, settings, fonts ----
  XMLBuilder open_section_property() &&;
  XMLBuilder columns(std::string_view space) &&;
  XMLBuilder document_grid(std::string_view type, std::string_view line_pitch) &&;
  XMLBuilder open_font(std::string_view name) &&;
  XMLBuilder charset(std::string_view value) &&;
  XMLBuilder family(std::string_view value) &&;
  XMLBuilder pitch(std::string_view value) &&;

  // ---- revisions, comments, notes ----
  XMLBuilder open_insert(std::string_view id, std::string_view author, std::string_view date) &&;
  XMLBuilder open_delete(std::string_view id, std::string_view author, std::string_view date) &&;
  XMLBuilder comment_range_end(std::string_view id) &&;
  XMLBuilder comment_reference(std::string_view id) &&;
  XMLBuilder open_comment(std::string_view id, std::string_view author, std::string_view date,
                          std::string_view initials) &&;
  XMLBuilder open_drawing() &&;
  XMLBuilder open_endnote(std::string_view id) &&;

  // ---- numbering ----
  XMLBuilder open_abstract_num(std::string_view id) &&;
  XMLBuilder multilevel_type(std::string_view value) &&;
  XMLBuilder open_level(std::string_view level) &&;
  XMLBuilder level_suffix(std::string_view value) &&;

  // ---- drawing frame ----
  XMLBuilder open_wp_inline(std::string_view dist_t, std::string_view dist_b,
                            std::string_view dist_l, std::string_view dist_r) &&;
  XMLBuilder wp_extent(std::string_view cx, std::string_view cy) &&;
  XMLBuilder wp_effect_extent(std::string_view b, std::string_view l, std::string_view r,
                              std::string_view t) &&;
  // Leaves `wp:docPr` open for an optional `a:hlinkClick`; the caller closes it.
  XMLBuilder wp_doc_pr(std::string_view id, std::string_view name, std::string_view descr,
                       std::string_view title) &&;
  XMLBuilder a_hlink_click(std::string_view ns, std::string_view rid) &&;
  XMLBuilder open_wp_c_nv_graphic_frame_pr() &&;
  XMLBuilder a_graphic_frame_locks(std::string_view ns, std::string_view no_change_aspect) &&;
  XMLBuilder open_a_graphic(std::string_view ns) &&;
  XMLBuilder open_a_graphic_data(std::string_view uri) &&;

  // ---- picture ----
  XMLBuilder open_pic(std::string_view ns) &&;
  XMLBuilder open_pic_nv_pic_pr() &&;
  XMLBuilder pic_c_nv_pr(std::string_view id, std::string_view name) &&;
  XMLBuilder open_pic_c_nv_pic_pr() &&;
  XMLBuilder a_pic_locks(std::string_view no_change_aspect,
                         std::string_view no_change_arrowheads) &&;
  XMLBuilder open_blip_fill() &&;
  XMLBuilder a_blip(std::string_view rid) &&;
  XMLBuilder a_src_rect() &&;
  XMLBuilder open_a_stretch() &&;
  XMLBuilder a_fill_rect() &&;
  XMLBuilder open_pic_sp_pr(std::string_view mode) &&;
  XMLBuilder open_a_xfrm() &&;
  XMLBuilder a_off(std::string_view x, std::string_view y) &&;
  XMLBuilder a_ext(std::string_view cx, std::string_view cy) &&;
  XMLBuilder open_a_prst_geom(std::string_view preset) &&;
  XMLBuilder a_av_lst() &&;

 private:
  // What was last written at one level: decides where line breaks go.
  enum class Mark : std::uint8_t { Nothing, Markup, Text };

  // The writer's primitives; the public writers are built from them.
  XMLBuilder open(std::string_view name, std::initializer_list<Attribute> attributes = {}) &&;
  XMLBuilder element(std::string_view name, std::initializer_list<Attribute> attributes = {}) &&;
  XMLBuilder insert_fragment(const std::string& bytes) &&;

  void start_tag(std::string_view name, std::span<const Attribute> attributes);
  void characters(std::string_view text);
  void end_tag();
  void line_break_before_markup();
  void finish_pending_start();
  void insert_fragment_in_place(const std::string& bytes);
  // The number of elements open in the fragment being written.
  std::size_t depth() const { return state_->names.size() - state_->fragment.names; }
  // Around a child written into this buffer: the child starts as a fresh
  // builder would, and once it ends its bytes count as inserted text.
  void begin_fragment();
  void end_fragment();
  // After a child that wrote itself from `start` on: as `end_fragment`.
  void end_written_child(std::size_t start);

  // Where the fragment being written starts: its bytes in the buffer, its
  // level marks and open names on the stacks below.
  struct Fragment {
    std::size_t bytes = 0;
    std::size_t marks = 0;
    std::size_t names = 0;
  };

  // Everything a build writes lives behind one pointer, so that passing the
  // builder along a chain (every operation takes and returns it by value)
  // moves a pointer, not the buffer and its stacks.
  struct State {
    Buffer buf;
    std::vector<Mark> marks{Mark::Nothing};  // per fragment: one for its top level, one per open
                                             // element
    std::vector<std::string_view> names;     // names of the open elements: the writers' literals
    Fragment fragment;
    std::vector<Fragment> enclosing;  // the fragments the current one is written in
    bool start_pending = false;
  };
  std::unique_ptr<State> state_;
};

}  // namespace ooxpack::xml_builder
