#include "mirvel/parser/pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace mirvel::parser::pattern {

Pattern::Pattern(std::string_view source) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                        PCRE2_UTF | PCRE2_UCP, &error, &error_offset, nullptr);
  if (code_ == nullptr) {
    std::fprintf(stderr, "fixed pattern does not compile at %zu\n", error_offset);
    std::abort();
  }
  // Without JIT support the interpreter gives the same results.
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() {
  pcre2_code_free(code_);
}

Scanner::Scanner(const Pattern& pattern, std::string_view subject)
    : pattern_(pattern),
      subject_(subject),
      match_(pcre2_match_data_create_from_pattern(pattern.code(), nullptr)) {}

Scanner::~Scanner() {
  pcre2_match_data_free(match_);
}

bool Scanner::find(std::size_t offset) {
  if (offset > subject_.size()) return false;
  int rc = pcre2_match(pattern_.code(), reinterpret_cast<PCRE2_SPTR>(subject_.data()),
                       subject_.size(), offset, PCRE2_NO_UTF_CHECK, match_, nullptr);
  return rc > 0;
}

std::size_t Scanner::start(int group) const {
  return pcre2_get_ovector_pointer(match_)[2 * group];
}

std::size_t Scanner::end(int group) const {
  return pcre2_get_ovector_pointer(match_)[2 * group + 1];
}

}  // namespace mirvel::parser::pattern
