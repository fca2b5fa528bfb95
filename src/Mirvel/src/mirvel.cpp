/*
 * Runs one command per call: the arguments are parsed into options, the command name is looked up
 * in a table, and the matching function reads its input, passes it to the conversions layer and
 * writes the result. Errors come back from the lower layers as values and are turned into
 * velmora::Failure exceptions here, some with a worded message, others with the unchecked prefix
 * and a debug string. Commands that produce a package finish the conversion first, then create the
 * output, zip into it and commit it, in that order.
 */
#include "mirvel/mirvel.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "mirvel/encoding.hpp"
#include "mirvel/md_scan.hpp"
#include "velmora/error.hpp"

namespace mirvel {
namespace {

namespace cv = conversions;

constexpr std::string_view STANDARD_STREAM = "-";

[[noreturn]] void fail(const std::string& message) {
  throw velmora::Failure(message);
}

// The failure of a step that has no message of its own.
[[noreturn]] void fail_unchecked(const std::string& debug) {
  fail(std::string(velmora::UNCHECKED_FAILURE_PREFIX) + debug);
}

// The value of a package read; an unreadable package fails with "Failed to
// parse DOCX: " and the reader's error.
template <typename T>
T parsed_docx(std::variant<T, cv::ReaderError> read) {
  // get_if gives null unless the error is held, and fail does not return, so the std::get below
  // cannot meet the wrong alternative.
  if (auto* error = std::get_if<cv::ReaderError>(&read)) {
    fail("Failed to parse DOCX: " + error->debug);
  }
  return std::move(std::get<T>(read));
}

template <typename T>
T value_or_unchecked(std::variant<T, io::IoError> result) {
  if (auto* error = std::get_if<io::IoError>(&result)) fail_unchecked(error->debug());
  // The value sits inside the by-value parameter, so a plain return would copy it, and would not
  // compile for a move-only type.
  return std::move(std::get<T>(result));
}

std::string read_bytes_unchecked(const std::string& path) {
  return value_or_unchecked(io::read_file(path));
}

// Standard input for "-", otherwise the file; text that is not valid UTF-8
// fails like a read error.
std::string read_utf8_unchecked(const std::string& input) {
  std::string text =
      value_or_unchecked(input == STANDARD_STREAM ? io::read_stdin() : io::read_file(input));
  // A true result means that invalid text was found, hence no negation.
  if (encoding::validate_utf8(text)) fail_unchecked(io::IoError::invalid_utf8().debug());
  return text;
}

// Returns the error instead of throwing, so that the two wrappers below can word it differently.
std::optional<io::IoError> write_text(const std::string& output, std::string_view text) {
  if (output == STANDARD_STREAM) return io::write_stdout_line(text);
  return io::write_file(output, text);
}

void write_text_unchecked(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) fail_unchecked(error->debug());
}

void write_text_or_io_failure(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) fail(io_failure("write", *error));
}

// Newlines go between entries, not after the last: "a" and "b" give "a\nb", and an empty list
// gives an empty string.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

formatter::Options format_options(const Opts& opts) {
  return {opts.wrap, opts.tight_lists, opts.code_backticks, opts.narrow_indents};
}

// Steps 1 to 3 of "read": the document of a DOCX file, its statistics recorded.
velmora::Pandoc read_docx_document(const Opts& opts) {
  velmora::Pandoc document = parsed_docx(cv::read_docx_document(
      open_docx_file(opts.input), opts.directory, opts.media.value_or(""), opts.convert_math));
  cv::record_pandoc(document);
  return document;
}

// The Markdown text of a "write" input file, after the checks and
// measurements that only a file gets.
std::string read_markdown_file(const std::string& input) {
  const std::string bytes = read_bytes_unchecked(input);
  // Recorded ahead of the checks, so input rejected below has its encoding recorded too.
  cv::record_analysis("encoding", encoding::classify(bytes));
  // These four bytes open a ZIP entry. The test precedes the null byte search because archives
  // usually contain null bytes as well and would then get the less specific message.
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) {
    fail(input + " is not a valid Markdown file (looks like a ZIP/DOCX archive)");
  }
  // UTF-16 text with ASCII characters also stops here, since each of them carries a null byte.
  if (bytes.find('\0') != std::string::npos) {
    fail(input + " is not a valid Markdown file (contains null bytes)");
  }
  std::string text = encoding::decode_lossy(bytes);
  // Measured on the decoded text, because invalid bytes become replacement characters only during
  // decoding.
  cv::record_analysis_number("replacement_char_count", encoding::count_replacement_chars(text));
  cv::record_analysis_number("b_task_list", md_scan::count_task_items(text));
  return text;
}

void write_command(const Opts& opts) {
  // Standard input is strict and fails on invalid UTF-8, while a file is decoded lossily after its
  // checks.
  const std::string text = opts.input == STANDARD_STREAM ? read_utf8_unchecked(opts.input)
                                                         : read_markdown_file(opts.input);
  cv::Package package =
      cv::write_markdown(text, opts.preserve_html, opts.directory, opts.template_path,
                         opts.convert_math, opts.citation_style);
  // Created only after the conversion, so an exception from write_markdown leaves before the
  // output is opened.
  io::OutputFile file = value_or_unchecked(io::OutputFile::create(opts.output));
  if (auto error = cv::zip_package(std::move(package), file)) fail_unchecked(error->debug);
  // Commit comes last: a failed zip step throws first, and the file is then never committed.
  if (auto error = file.commit()) fail_unchecked(error->debug());
}

void format_command(const Opts& opts) {
  velmora::Pandoc document = cv::pandoc_from_json(read_utf8_unchecked(opts.input));
  write_text_unchecked(opts.output, cv::format_markdown(std::move(document), format_options(opts)));
}

void reformat_command(const Opts& opts) {
  // The same strict and lossy split as in write_command, but without the ZIP and null byte checks
  // or the measurements.
  const std::string text = opts.input == STANDARD_STREAM
                               ? read_utf8_unchecked(opts.input)
                               : encoding::decode_lossy(read_bytes_unchecked(opts.input));
  write_text_unchecked(opts.output,
                       cv::reformat_markdown(text, opts.preserve_html, format_options(opts)));
}

// Adapts the command to the signature that the table needs by picking the fields out of the
// options.
void read_images_entry(const Opts& opts) {
  read_images_command(opts.input, opts.output, opts.directory, opts.media);
}

void write_images_entry(const Opts& opts) {
  write_images_command(opts.input, opts.output, opts.directory, opts.preserve_html);
}

void import_folder_entry(const Opts& opts) {
  import_folder_command(opts.input, opts.output, opts.directory, opts.template_path,
                        opts.convert_math, opts.citation_style, opts.preserve_html);
}

// A plain function pointer keeps the table constexpr, so each entry has to take the options and
// nothing else.
struct Command {
  std::string_view name;
  void (*run)(const Opts&);
};

// Matched exactly and case-sensitively.
constexpr auto COMMANDS = std::to_array<Command>({
    {"read", read_command},
    {"write", write_command},
    {"format", format_command},
    {"reformat", reformat_command},
    {"read-format", read_format_command},
    {"read-images", read_images_entry},
    {"write-images", write_images_entry},
    {"import-folder", import_folder_entry},
});

// Set to any valid UTF-8 value, the empty value included, the environment
// variable makes every run fail, so hosts can test their error handling.
bool diagnostics_failure_requested() {
  const char* value = std::getenv("TAVLORE_FORCE_ERROR");
  // The null test must come first, as an unset variable gives null, from which no string can be
  // built. A value that is not valid UTF-8 counts as unset.
  return value != nullptr && !encoding::validate_utf8(value);
}

}  // namespace

// With the action "read" the text is "Failed to read file: ", the error's display text, then its
// kind in parentheses.
std::string io_failure(std::string_view action, const io::IoError& error) {
  return "Failed to " + std::string(action) + " file: " + error.display() +
         " (kind: " + std::string(error.kind) + ")";
}

// Opening is separate from parsing, so a file that cannot be opened gets the io_failure wording
// and not the "Failed to parse DOCX: " one.
io::InputFile open_docx_file(const std::string& path) {
  auto file = io::InputFile::open(path);
  if (auto* error = std::get_if<io::IoError>(&file)) fail(io_failure("read", *error));
  return std::move(std::get<io::InputFile>(file));
}

void read_command(const Opts& opts) {
  const velmora::Pandoc document = read_docx_document(opts);
  write_text_or_io_failure(opts.output, cv::pandoc_to_json(document));
}

void read_format_command(const Opts& opts) {
  const std::string text = parsed_docx(
      cv::read_docx_markdown(open_docx_file(opts.input), opts.directory, opts.media.value_or(""),
                             opts.convert_math, format_options(opts)));
  write_text_or_io_failure(opts.output, text);
}

void read_images_command(const std::string& input, const std::string& output,
                         const std::string& directory, const std::optional<std::string>& media) {
  const auto images =
      parsed_docx(cv::read_docx_images(open_docx_file(input), directory, media.value_or("")));
  write_text_or_io_failure(output, join_lines(images));
}

void write_images_command(const std::string& input, const std::string& output,
                          const std::string& directory, bool preserve_html) {
  // The input goes to read_file without a test for "-"; only the output is compared with it.
  const std::string text = encoding::decode_lossy(read_bytes_unchecked(input));
  write_text_unchecked(output, join_lines(cv::write_images_list(text, directory, preserve_html)));
}

void import_folder_command(const std::string& input, const std::string& output,
                           const std::string& directory,
                           const std::optional<std::string>& template_path, bool convert_math,
                           const std::optional<std::string>& citation_style, bool preserve_html) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder passes both checks.
  if (::stat(input.c_str(), &info) != 0) fail("Input folder does not exist: " + input);
  if (!S_ISDIR(info.st_mode)) fail("Input path is not a directory: " + input);
  cv::Docx docx = cv::write_folder(input, directory, template_path, convert_math, citation_style,
                                   preserve_html);
  cv::Package package = cv::build_package(std::move(docx));

  auto created = io::OutputFile::create(output);
  if (auto* error = std::get_if<io::IoError>(&created)) {
    fail("Failed to create output file " + output + ": " + error->display());
  }
  // A reference into the variant, so created has to stay alive until the commit below.
  io::OutputFile& file = std::get<io::OutputFile>(created);
  const std::string zip_failure = "Failed to write DOCX file " + output + ": ";
  if (auto error = cv::zip_package(std::move(package), file)) fail(zip_failure + error->text);
  if (auto error = file.commit()) fail(zip_failure + error->display());

  const std::string success = "Successfully created DOCX file: " + output;
  // Printed only after the commit, so a failure here is reported although the DOCX file has
  // already been committed.
  if (auto error = io::write_stdout_line(success)) fail_unchecked(error->debug());
}

void run(const std::vector<std::string>& arguments) {
  // Tested before parsing, so even a help request or wrong arguments end in this failure.
  if (diagnostics_failure_requested()) {
    fail("Simulated conversion failure for diagnostics testing");
  }
  auto parsed = options::parse(arguments);
  if (auto* help = std::get_if<options::HelpRequest>(&parsed)) {
    if (auto error = io::write_stdout_line(help->text)) fail_unchecked(error->debug());
    return;
  }
  const Opts& opts = std::get<Opts>(parsed);
  for (const Command& command : COMMANDS) {
    if (command.name == opts.command) return command.run(opts);
  }
  // Reached when parsing accepted a command name that the table does not hold.
  fail("Wrong command");
}

}  // namespace mirvel
