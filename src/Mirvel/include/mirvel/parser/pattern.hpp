#pragma once

// PCRE2 patterns in Unicode mode (UTF and UCP), JIT-compiled once and shared
// between threads; each scan keeps its own match data.

#include <cstddef>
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

  pcre2_real_code_8* code() const { return code_; }

 private:
  pcre2_real_code_8* code_;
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
  const Pattern& pattern_;
  std::string_view subject_;
  pcre2_real_match_data_8* match_;
};

}  // namespace mirvel::parser::pattern
