#include "mirvel/options.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"

namespace mirvel::options {
namespace {

constexpr std::string_view COMMAND_NAME = "mirvel";

constexpr auto POSITIONALS =
    std::to_array<std::string_view>({"COMMAND", "INPUT", "OUTPUT", "DIRECTORY"});

struct Option {
  std::string_view name;
  // Shown after the option in texts; empty for a flag, which takes no value.
  std::string_view value_name;
  // The field that the option's value goes to, or that its presence sets.
  std::optional<std::string> Opts::*text = nullptr;
  bool& (*flag)(Opts&) = nullptr;
};

// "convert-math" takes a value but only ever sets its field: its default
// value "true" means every run has one.
constexpr auto OPTIONS = std::to_array<Option>({
    {.name = "media", .value_name = "MEDIA", .text = &Opts::media},
    {.name = "template", .value_name = "TEMPLATE", .text = &Opts::template_path},
    {.name = "wrap", .flag = [](Opts& opts) -> bool& { return opts.format.wrap; }},
    {.name = "tight-lists", .flag = [](Opts& opts) -> bool& { return opts.format.tight_lists; }},
    {.name = "narrow-indents",
     .flag = [](Opts& opts) -> bool& { return opts.format.narrow_indents; }},
    {.name = "code-backticks",
     .flag = [](Opts& opts) -> bool& { return opts.format.code_backticks; }},
    {.name = "preserve-html", .flag = [](Opts& opts) -> bool& { return opts.parse.preserve_html; }},
    {.name = "tools-path", .value_name = "TOOLS_PATH", .text = &Opts::tools_path},
    {.name = "convert-math",
     .value_name = "convert-math",
     .flag = [](Opts& opts) -> bool& { return opts.convert_math; }},
    {.name = "citation-style", .value_name = "CITATION_STYLE", .text = &Opts::citation_style},
});

std::string program_name(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front().empty()) return std::string(COMMAND_NAME);
  const std::string& path = arguments.front();
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return base.empty() ? std::string(COMMAND_NAME) : base;
}

std::string usage_line(const std::string& program) {
  std::string line = "usage: " + program + " [OPTIONS]";
  for (std::string_view name : POSITIONALS) line += " <" + std::string(name) + ">";
  return line;
}

std::string spelled(const Option& option) {
  std::string text = "--" + std::string(option.name);
  if (!option.value_name.empty()) text += " <" + std::string(option.value_name) + ">";
  return text;
}

std::string help_text(const std::string& program) {
  std::string text = usage_line(program) + "\n\ncommands: read, write, format, reformat, " +
                     "read-format, read-images, write-images, import-folder\n\noptions:\n";
  for (const Option& option : OPTIONS) text += "  " + spelled(option) + "\n";
  return text + "  --help";
}

[[noreturn]] void reject(const std::string& program, const std::string& problem) {
  throw Failure(classifier::UNKNOWN, "error: " + problem + "\n" + usage_line(program) +
                                         "\nhint: run '" + program +
                                         " --help' to see the arguments and options");
}

const Option* find_option(std::string_view name) {
  for (const Option& option : OPTIONS) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

void store(Opts& opts, const Option& option, const std::string& value) {
  if (option.text) opts.*option.text = value;
  if (option.flag) option.flag(opts) = true;
}

void store_positional(Opts& opts, std::size_t index, const std::string& value) {
  std::array<std::string*, POSITIONALS.size()> fields = {&opts.command, &opts.input, &opts.output,
                                                         &opts.directory};
  *fields[index] = value;
}

bool is_option_like(std::string_view token) {
  return token.size() > 1 && token.front() == '-';
}

bool asks_for_help(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") return false;
    if (arguments[i] == "--help") return true;
  }
  return false;
}

}  // namespace

std::variant<Opts, HelpRequest> parse(const std::vector<std::string>& arguments) {
  const std::string program = program_name(arguments);
  if (asks_for_help(arguments)) return HelpRequest{help_text(program)};

  Opts opts;
  std::array<bool, OPTIONS.size()> seen{};
  std::size_t positionals = 0;
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& token = arguments[i];
    if (!options_ended && token == "--") {
      options_ended = true;
      continue;
    }
    if (options_ended || !is_option_like(token)) {
      if (positionals == POSITIONALS.size()) reject(program, "unexpected argument '" + token + "'");
      store_positional(opts, positionals++, token);
      continue;
    }

    const std::size_t equals = token.find('=');
    const std::string_view name = std::string_view(token).substr(0, equals).substr(2);
    const Option* option = token.starts_with("--") ? find_option(name) : nullptr;
    if (!option) reject(program, "unknown option '" + token.substr(0, equals) + "'");
    bool& given = seen[static_cast<std::size_t>(option - OPTIONS.data())];
    if (given) reject(program, "the option '" + spelled(*option) + "' was given more than once");
    given = true;

    std::string value;
    if (option->value_name.empty()) {
      if (equals != std::string::npos) {
        reject(program, "the option '" + spelled(*option) + "' takes no value");
      }
    } else if (equals != std::string::npos) {
      value = token.substr(equals + 1);
    } else if (i + 1 < arguments.size() && !is_option_like(arguments[i + 1])) {
      value = arguments[++i];
    } else {
      reject(program, "the option '" + spelled(*option) + "' needs a value");
    }
    store(opts, *option, value);
  }

  if (positionals < POSITIONALS.size()) {
    std::string missing;
    for (std::size_t i = positionals; i < POSITIONALS.size(); ++i) {
      missing += " <" + std::string(POSITIONALS[i]) + ">";
    }
    const bool several = POSITIONALS.size() - positionals > 1;
    reject(program,
           std::string(several ? "missing required arguments:" : "missing required argument:") +
               missing);
  }
  return opts;
}

}  // namespace mirvel::options

namespace mirvel {

std::string media_url_prefix(std::string_view media_url) {
  std::string prefix(media_url);
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  const std::size_t first = prefix.find_first_not_of('/');
  if (first == std::string::npos) return {};
  const std::size_t last = prefix.find_last_not_of('/');
  return prefix.substr(first, last - first + 1);
}

ReadOptions Opts::read_options() const {
  return {.media_dir = directory, .media_url = media.value_or(""), .convert_math = convert_math};
}

WriteOptions Opts::write_options() const {
  return {.directory = directory,
          .template_path = template_path,
          .convert_math = convert_math,
          .citation_style = citation_style};
}

}  // namespace mirvel
