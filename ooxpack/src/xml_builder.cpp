#include "ooxpack/xml_builder.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace ooxpack::xml_builder {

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

void Buffer::shrink_to_fit() {
  if (size_ == capacity_) return;
  if (size_ == 0) {
    std::free(std::exchange(data_, nullptr));
    capacity_ = 0;
    return;
  }
  // Should the allocator refuse, the buffer stays as it was.
  if (char* data = static_cast<char*>(std::realloc(data_, size_))) {
    data_ = data;
    capacity_ = size_;
  }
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

}  // namespace ooxpack::xml_builder
