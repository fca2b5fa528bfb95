#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "velmora/xml_text.hpp"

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

  // The appends are inlined everywhere: most calls append a few bytes, for
  // which a call costs about as much as the copy. Forced, since the compiler
  // stops inlining them in a source that holds many writers (the elements
  // are compiled together), hot ones included.
  [[gnu::always_inline]] void append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > capacity_ - size_) grow(bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // A literal's length is known where it is written, so its copy is a few
  // moves instead of a call.
  template <std::size_t N>
  [[gnu::always_inline]] void append(const char (&literal)[N]) {
    constexpr std::size_t length = N - 1;
    if (length > capacity_ - size_) grow(length);
    std::memcpy(data_ + size_, literal, length);
    size_ += length;
  }
  [[gnu::always_inline]] void push_back(char byte) {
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
  // Gives back the room past the bytes written: a buffer grows by doubling,
  // and one that is kept once it is whole need not keep its spare half.
  void shrink_to_fit();
  // Drops the bytes from `size` on.
  void truncate(std::size_t size) { size_ = std::min(size, size_); }

 private:
  void grow(std::size_t more);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A value that writes its own XML straight into a buffer, in the package's
// one layout: a line feed and two spaces per level before nested markup,
// empty elements closed as " />". Every element and part is such a value, so
// the bytes of a part are written once, not once per enclosing element.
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
// ` name="value"` in a start tag, the value escaped; inlined everywhere, as
// the buffer's appends.
[[gnu::always_inline]] inline void append_attribute(Buffer& out, std::string_view name,
                                                    std::string_view value) {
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
// The bytes of a value that writes itself, as `build` gives them.
template <WriteXML T>
std::string written(const T& value) {
  Buffer out;
  value.write_into(out);
  return std::string(out.view());
}

}  // namespace ooxpack::xml_builder
