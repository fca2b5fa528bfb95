#include "mirvel/md_scan.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <new>

#include "velmora/error.hpp"

namespace mirvel::md_scan {
namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// Compiles the expression with Unicode classes (so \d takes every decimal
// digit) and line feed as the only line end, and JIT-compiles it when the
// platform allows.
Code compile_task_list_re() {
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(TASK_LIST_RE.data()), TASK_LIST_RE.size(),
                          PCRE2_UTF | PCRE2_UCP, &error, &offset, context.get()));
  if (!code) throw velmora::Failure("The task-list expression does not compile");
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

// Compiled on first use by whichever thread comes first; read-only afterwards.
const pcre2_code* task_list_re() {
  static const Code code = compile_task_list_re();
  return code.get();
}

}  // namespace

std::uint64_t count_task_items(std::string_view text) {
  const pcre2_code* code = task_list_re();
  MatchData match(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!match) throw std::bad_alloc();
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::uint64_t count = 0;
  PCRE2_SIZE start = 0;
  // The text is checked as UTF-8 once; later searches over the same subject
  // skip that check, which would otherwise rescan the whole text each time.
  std::uint32_t options = 0;
  while (start <= text.size()) {
    const int result =
        pcre2_match(code, subject, text.size(), start, options, match.get(), nullptr);
    if (result < 0) break;
    ++count;
    start = pcre2_get_ovector_pointer(match.get())[1];
    options = PCRE2_NO_UTF_CHECK;
  }
  return count;
}

}  // namespace mirvel::md_scan
