#pragma once

// PCRE2 patterns in Unicode mode (UTF and UCP), compiled once and shared
// between threads; each scan keeps its own match data. A pattern is
// JIT-compiled only when it first meets a long subject: on the short texts
// of most runs, compiling it to machine code costs more than it saves.

#include <cstddef>
#include <mutex>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace mirvel::parser::pattern {

class Pattern {
 public:
  // Compiles the pattern; a fixed pattern that does not compile is a
  // programming error and aborts.
  explicit Pattern(std::string_view source);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The compiled form that matches a subject of this many bytes: the
  // interpreted one for a short subject, for a long one a JIT-compiled copy,
  // made on the first such subject.
  pcre2_real_code_8* code_for(std::size_t subject_size) const;

 private:
  pcre2_real_code_8* code_;
  mutable std::once_flag jit_once_;
  mutable pcre2_real_code_8* jit_ = nullptr;
};

// Successive matches of one pattern over one subject. The subject must be
// valid UTF-8: it is not checked again on each match.
class Scanner {
 public:
  Scanner(const Pattern& pattern, std::string_view subject);
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Finds the next match at or after `offset`; false when there is none.
  bool find(std::size_t offset);
  // Start and end of the whole match (group 0) or of a capture group.
  std::size_t start(int group = 0) const;
  std::size_t end(int group = 0) const;

 private:
  std::string_view subject_;
  pcre2_real_code_8* code_;
  pcre2_real_match_data_8* match_;
};

}  // namespace mirvel::parser::pattern
