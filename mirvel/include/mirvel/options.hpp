#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirvel {

// How Markdown text is parsed into a document.
struct ParseOptions {
  // Keep HTML blocks and inline HTML (other than line breaks) as raw "html";
  // otherwise they are dropped.
  bool preserve_html = false;

  bool operator==(const ParseOptions&) const = default;
};

// How a DOCX body is read into a document.
struct ReadOptions {
  std::string media_dir;  // the folder the pictures are written into
  std::string media_url;  // the prefix under which the document references them
  bool convert_math = true;
  // Whether a stretch of words is kept as one text with its single spaces,
  // for the Markdown formatter and the JSON text of "read", which write it
  // as they write the words and spaces apart; a document handed on as such
  // keeps them apart.
  bool join_words = false;

  bool operator==(const ReadOptions&) const = default;
};

// A media folder as written (`ReadOptions::media_url`, the application's
// media path) as the prefix of the URLs of the pictures in it: backslashes
// become slashes, leading and trailing slashes go.
std::string media_url_prefix(std::string_view media_url);

// How documents are written into a DOCX package.
struct WriteOptions {
  std::string directory;                     // the base folder of images and bibliographies
  std::optional<std::string> template_path;  // the reference document; the built-in one if absent
  bool convert_math = true;
  std::optional<std::string> citation_style;  // citations are rendered in this style when given

  bool operator==(const WriteOptions&) const = default;
};

// How a document is written as Markdown: the four style flags of one run.
struct FormatOptions {
  bool wrap = false;            // wrap paragraphs to the available width
  bool tight_lists = false;     // no blank line between the first lines of list items
  bool code_backticks = false;  // fence code with backquotes instead of tildes
  bool narrow_indents = false;  // "- " and "1. " instead of "-   " and "1.  "

  bool operator==(const FormatOptions&) const = default;
};

// One run's command line: four positional arguments and the long options.
// The flags that only one kind of job reads are held in that job's options,
// under their own names (`format.wrap`, `parse.preserve_html`); the values
// that the read and the write share are held once, and their options are
// made from them.
struct Opts {
  std::string command;
  std::string input;
  std::string output;
  std::string directory;
  std::optional<std::string> media;
  std::optional<std::string> template_path;  // the option "template"
  FormatOptions format;  // "wrap", "tight-lists", "narrow-indents", "code-backticks"
  ParseOptions parse;    // "preserve-html"
  std::optional<std::string> tools_path;
  // The option has the default value "true", so it always has a value and
  // math is converted whatever value is given.
  bool convert_math = true;
  std::optional<std::string> citation_style;

  bool operator==(const Opts&) const = default;

  // The options of a read and of a write that the command line gives.
  ReadOptions read_options() const;
  WriteOptions write_options() const;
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
