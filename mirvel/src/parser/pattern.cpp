#include "mirvel/parser/pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace mirvel::parser::pattern {
namespace {

// Subjects from this size on are matched by machine code: below it the
// interpreter's whole scan is cheaper than the JIT compilation (tens of
// microseconds and a fresh executable mapping per pattern).
constexpr std::size_t JIT_SUBJECT_BYTES = 16 * 1024;

}  // namespace

Pattern::Pattern(std::string_view source) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                        PCRE2_UTF | PCRE2_UCP, &error, &error_offset, nullptr);
  if (code_ == nullptr) {
    std::fprintf(stderr, "fixed pattern does not compile at %zu\n", error_offset);
    std::abort();
  }
}

Pattern::~Pattern() {
  pcre2_code_free(jit_);
  pcre2_code_free(code_);
}

// The JIT-compiled copy is made once and never changed: threads matching
// with the interpreted form meanwhile never see a pattern being compiled.
// Without JIT support (or memory for the copy) the interpreter gives the
// same results.
pcre2_real_code_8* Pattern::code_for(std::size_t subject_size) const {
  if (subject_size < JIT_SUBJECT_BYTES) return code_;
  std::call_once(jit_once_, [this] {
    jit_ = pcre2_code_copy(code_);
    if (jit_ != nullptr) pcre2_jit_compile(jit_, PCRE2_JIT_COMPLETE);
  });
  return jit_ != nullptr ? jit_ : code_;
}

Scanner::Scanner(const Pattern& pattern, std::string_view subject)
    : subject_(subject),
      code_(pattern.code_for(subject.size())),
      match_(pcre2_match_data_create_from_pattern(code_, nullptr)) {}

Scanner::~Scanner() {
  pcre2_match_data_free(match_);
}

bool Scanner::find(std::size_t offset) {
  if (offset > subject_.size()) return false;
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(),
                       offset, PCRE2_NO_UTF_CHECK, match_, nullptr);
  return rc > 0;
}

std::size_t Scanner::start(int group) const {
  return pcre2_get_ovector_pointer(match_)[2 * group];
}

std::size_t Scanner::end(int group) const {
  return pcre2_get_ovector_pointer(match_)[2 * group + 1];
}

}  // namespace mirvel::parser::pattern
