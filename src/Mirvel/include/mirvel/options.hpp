#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirvel {

// One run's command line: four positional arguments and the long options.
struct Opts {
  std::string command;
  std::string input;
  std::string output;
  std::string directory;
  std::optional<std::string> media;
  std::optional<std::string> template_path;  // the option "template"
  bool wrap = false;
  bool tight_lists = false;
  bool narrow_indents = false;
  bool code_backticks = false;
  bool preserve_html = false;
  std::optional<std::string> tools_path;
  // The option has the default value "true", so it always has a value and
  // math is converted whatever value is given.
  bool convert_math = true;
  std::optional<std::string> citation_style;

  bool operator==(const Opts&) const = default;
};

}  // namespace mirvel

namespace mirvel::options {

// The answer to "--help": the usage line and the list of options.
struct HelpRequest {
  std::string text;
};

// Parses an argument vector (program name first) into the options record.
// A rejected vector fails with a text of three lines: the error, the usage
// line and a hint. Nothing is printed and the process never ends here.
std::variant<Opts, HelpRequest> parse(const std::vector<std::string>& arguments);

}  // namespace mirvel::options
