#include "mirvel/commands.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "mirvel/encoding.hpp"
#include "mirvel/io.hpp"
#include "mirvel/md_scan.hpp"
#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/telemetry/properties.hpp"
#include "velmora/error.hpp"

namespace mirvel::commands {
namespace {

constexpr std::string_view STANDARD_STREAM = "-";

[[noreturn]] void fail(const std::string& message) {
  throw velmora::Failure(message);
}

// The failure of a step that has no message of its own.
[[noreturn]] void fail_unchecked(const std::string& debug) {
  fail(std::string(velmora::UNCHECKED_FAILURE_PREFIX) + debug);
}

// A failure message with the file it concerns after it, so that the user
// knows which one to look at; standard input and output name none.
std::string naming(std::string message, const std::string& path) {
  if (path == STANDARD_STREAM) return message;
  return message + " (path: " + path + ")";
}

template <typename T>
T value_or_unchecked(std::variant<T, io::IoError> result, const std::string& path) {
  if (auto* error = std::get_if<io::IoError>(&result)) fail_unchecked(naming(error->debug(), path));
  return std::move(std::get<T>(result));
}

std::string read_bytes_unchecked(const std::string& path) {
  return value_or_unchecked(io::read_file(path), path);
}

// Standard input for "-", otherwise the file; text that is not valid UTF-8
// fails like a read error.
std::string read_utf8_unchecked(const std::string& input) {
  std::string text =
      value_or_unchecked(input == STANDARD_STREAM ? io::read_stdin() : io::read_file(input), input);
  if (encoding::validate_utf8(text)) {
    fail_unchecked(naming(io::IoError::invalid_utf8().debug(), input));
  }
  return text;
}

std::optional<io::IoError> write_text(const std::string& output, std::string_view text) {
  if (output == STANDARD_STREAM) return io::write_stdout_line(text);
  return io::write_file(output, text);
}

void write_text_unchecked(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) fail_unchecked(naming(error->debug(), output));
}

void write_text_or_io_failure(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) {
    fail(naming(io::failure_text("write", *error), output));
  }
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// A DOCX file opened for reading: a failure to open it, or a path that names
// no regular file, fails with the I/O failure message of a read.
pipeline::DocxSource open_docx_file(const std::string& path) {
  auto file = io::InputFile::open(path);
  if (auto* error = std::get_if<io::IoError>(&file)) {
    fail(naming(io::failure_text("read", *error), path));
  }
  return pipeline::DocxSource::open(std::move(std::get<io::InputFile>(file)));
}

// The Markdown text of a "write" input file, after the checks and
// measurements that only a file gets.
std::string read_markdown_file(const std::string& input) {
  std::string bytes = read_bytes_unchecked(input);
  const std::string_view kind = encoding::classify(bytes);
  telemetry::record_analysis("encoding", kind);
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) {
    fail(input + " is not a valid Markdown file (looks like a ZIP/DOCX archive)");
  }
  if (bytes.find('\0') != std::string::npos) {
    fail(input + " is not a valid Markdown file (contains null bytes)");
  }
  // Valid UTF-8 without a byte-order mark, the usual input, is its own
  // decoding: taken as is, not copied.
  std::string text = kind == "utf-8" ? std::move(bytes) : encoding::decode_lossy(bytes);
  telemetry::record_analysis_number("replacement_char_count",
                                    encoding::count_replacement_chars(text));
  telemetry::record_analysis_number("b_task_list", md_scan::count_task_items(text));
  return text;
}

void write_command(const Opts& opts) {
  const std::string text = opts.input == STANDARD_STREAM ? read_utf8_unchecked(opts.input)
                                                         : read_markdown_file(opts.input);
  pipeline::Package package = pipeline::write_markdown(text, opts.parse, opts.write_options());
  io::OutputFile file = value_or_unchecked(io::OutputFile::create(opts.output), opts.output);
  if (auto error = pipeline::store(std::move(package), file)) {
    fail_unchecked(naming(error->message, opts.output));
  }
  if (auto error = file.commit()) fail_unchecked(naming(error->debug(), opts.output));
}

void format_command(const Opts& opts) {
  write_text_unchecked(opts.output,
                       pipeline::format_json(read_utf8_unchecked(opts.input), opts.format));
}

void reformat_command(const Opts& opts) {
  const std::string text = opts.input == STANDARD_STREAM
                               ? read_utf8_unchecked(opts.input)
                               : encoding::decode_lossy(read_bytes_unchecked(opts.input));
  write_text_unchecked(opts.output, pipeline::reformat(text, opts.parse, opts.format));
}

void read_command(const Opts& opts) {
  write_text_or_io_failure(opts.output,
                           pipeline::read_json(open_docx_file(opts.input), opts.read_options()));
}

void read_format_command(const Opts& opts) {
  write_text_or_io_failure(opts.output, pipeline::read_markdown(open_docx_file(opts.input),
                                                                opts.read_options(), opts.format));
}

void read_images_command(const Opts& opts) {
  const auto images = pipeline::read_images_list(open_docx_file(opts.input), opts.read_options());
  write_text_or_io_failure(opts.output, join_lines(images));
}

void write_images_command(const Opts& opts) {
  const std::string text = encoding::decode_lossy(read_bytes_unchecked(opts.input));
  write_text_unchecked(opts.output,
                       join_lines(pipeline::write_images_list(text, opts.directory, opts.parse)));
}

void import_folder_command(const Opts& opts) {
  struct stat info {};
  if (::stat(opts.input.c_str(), &info) != 0) fail("Input folder does not exist: " + opts.input);
  if (!S_ISDIR(info.st_mode)) fail("Input path is not a directory: " + opts.input);
  pipeline::Package package = pipeline::write_folder(opts.input, opts.parse, opts.write_options());

  auto created = io::OutputFile::create(opts.output);
  if (auto* error = std::get_if<io::IoError>(&created)) {
    fail("Failed to create output file " + opts.output + ": " + error->display());
  }
  io::OutputFile& file = std::get<io::OutputFile>(created);
  const std::string zip_failure = "Failed to write DOCX file " + opts.output + ": ";
  if (auto error = pipeline::store(std::move(package), file)) fail(zip_failure + error->message);
  if (auto error = file.commit()) fail(zip_failure + error->display());

  const std::string success = "Successfully created DOCX file: " + opts.output;
  if (auto error = io::write_stdout_line(success)) fail_unchecked(error->debug());
}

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
    {"read-images", read_images_command},
    {"write-images", write_images_command},
    {"import-folder", import_folder_command},
});

// Set to any valid UTF-8 value, the empty value included, the environment
// variable makes every run fail, so hosts can test their error handling.
bool diagnostics_failure_requested() {
  const char* value = std::getenv("TAVLORE_FORCE_ERROR");
  return value != nullptr && !encoding::validate_utf8(value);
}

}  // namespace

void run(const std::vector<std::string>& arguments) {
  if (diagnostics_failure_requested()) {
    fail("Simulated conversion failure for diagnostics testing");
  }
  auto parsed = options::parse(arguments);
  if (auto* help = std::get_if<options::HelpRequest>(&parsed)) {
    if (auto error = io::write_stdout_line(help->text)) fail_unchecked(error->debug());
    return;
  }
  const Opts& opts = std::get<Opts>(parsed);
  std::string names;
  for (const Command& command : COMMANDS) {
    if (command.name == opts.command) return command.run(opts);
    names += names.empty() ? "" : ", ";
    names += command.name;
  }
  fail("Wrong command: " + opts.command + " (the commands are " + names + ")");
}

}  // namespace mirvel::commands
