#include "mirvel/commands.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "mirvel/classifier.hpp"
#include "mirvel/encoding.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/io.hpp"
#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"
#include "velmora/error.hpp"

namespace mirvel::commands {
namespace {

constexpr std::string_view STANDARD_STREAM = "-";

// A failure whose message names no category of its own.
[[noreturn]] void fail(const std::string& message) {
  throw Failure(classifier::UNKNOWN, message);
}

// A failure with the file it concerns after its message, so that the user
// knows which one to look at; standard input and output name none.
[[noreturn]] void fail_naming(const Failure& failure, std::string_view path) {
  if (path == STANDARD_STREAM) throw failure;
  throw failure.naming(std::string(path));
}

// The failure of a step that has no message of its own: "Unexpected
// failure: " and the error's debug form, naming the file.
[[noreturn]] void fail_unexpected(const io::IoError& error, std::string_view path) {
  fail_naming(unchecked_io_failure(error), path);
}

template <typename T>
T value_or_unexpected_failure(std::variant<T, io::IoError> result, const std::string& path) {
  if (auto* error = std::get_if<io::IoError>(&result)) fail_unexpected(*error, path);
  return std::move(std::get<T>(result));
}

std::string read_bytes_or_unexpected_failure(const std::string& path) {
  return value_or_unexpected_failure(io::read_file(path), path);
}

// Standard input for "-", otherwise the file; text that is not valid UTF-8
// fails like a read error.
std::string read_utf8_or_unexpected_failure(const std::string& input) {
  std::string text = value_or_unexpected_failure(
      input == STANDARD_STREAM ? io::read_stdin() : io::read_file(input), input);
  if (!encoding::is_valid_utf8(text)) fail_unexpected(io::IoError::invalid_utf8(), input);
  return text;
}

std::optional<io::IoError> write_text(const std::string& output, std::string_view text) {
  if (output == STANDARD_STREAM) return io::write_stdout_line(text);
  return io::write_file(output, text);
}

void write_text_or_unexpected_failure(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) fail_unexpected(*error, output);
}

void write_text_or_io_failure(const std::string& output, std::string_view text) {
  if (auto error = write_text(output, text)) fail_naming(io_failure("write file", *error), output);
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
pipeline::DocxSource open_docx_file(
    const std::string& path, pipeline::DocxSource::Use use = pipeline::DocxSource::Use::Read) {
  auto file = io::InputFile::open(path);
  if (auto* error = std::get_if<io::IoError>(&file)) {
    fail_naming(io_failure("read file", *error), path);
  }
  return pipeline::DocxSource::open(std::move(std::get<io::InputFile>(file)), use);
}

void write_command(const Opts& opts) {
  const std::string text =
      opts.input == STANDARD_STREAM
          ? read_utf8_or_unexpected_failure(opts.input)
          : pipeline::markdown_input(read_bytes_or_unexpected_failure(opts.input), opts.input,
                                     pipeline::BinaryInput::Refused);
  pipeline::Package package = pipeline::write_markdown(text, opts.parse, opts.write_options());
  if (auto failure = pipeline::store(std::move(package), opts.output)) {
    if (failure->step != pipeline::StoreFailure::Step::Zip) {
      fail_unexpected(failure->error, opts.output);
    }
    fail_naming(
        zip_failure(velmora::UNCHECKED_FAILURE_PREFIX, failure->zip_message, failure->zip_code),
        opts.output);
  }
}

void format_command(const Opts& opts) {
  write_text_or_unexpected_failure(
      opts.output, pipeline::format_json(read_utf8_or_unexpected_failure(opts.input), opts.format));
}

// The bytes as text: as they are when they are valid UTF-8 (no second copy
// of a long input), else decoded.
std::string text_of_bytes(std::string bytes) {
  if (encoding::is_valid_utf8(bytes)) return bytes;
  return encoding::decode_lossy(bytes);
}

// The failure a command reports for an error writing its output.
using WriteFailure = Failure (*)(const io::IoError& error);

Failure write_file_failure(const io::IoError& error) {
  return io_failure("write file", error);
}

// A command's output written piece by piece. A named file is written whole
// or not at all: it is created at the first piece, so that a read that
// fails before any output leaves the output untouched and reports its own
// failure, and it takes the target's place once committed. Standard output
// takes the text as one unit, as every command's, once committed.
class StreamedOutput {
 public:
  StreamedOutput(std::string path, WriteFailure failure)
      : path_(std::move(path)), failure_(failure) {}

  void write(std::string_view piece) {
    if (path_ == STANDARD_STREAM) {
      text_ += piece;
      return;
    }
    if (!file_) {
      auto created = io::OutputFile::create(path_);
      if (auto* error = std::get_if<io::IoError>(&created)) fail_writing(*error);
      file_.emplace(std::move(std::get<io::OutputFile>(created)));
    }
    if (auto error = file_->write(piece)) fail_writing(*error);
  }

  // The sink that writes the pieces handed to it.
  pipeline::TextSink sink() {
    return [this](std::string_view piece) { write(piece); };
  }

  void commit() {
    if (path_ == STANDARD_STREAM) {
      if (auto error = write_text(path_, text_)) fail_writing(*error);
      return;
    }
    if (!file_) write({});
    if (auto error = file_->commit()) fail_writing(*error);
  }

 private:
  [[noreturn]] void fail_writing(const io::IoError& error) { fail_naming(failure_(error), path_); }

  std::string path_;
  WriteFailure failure_;
  std::optional<io::OutputFile> file_;
  std::string text_;  // for standard output
};

void reformat_command(const Opts& opts) {
  const std::string text = opts.input == STANDARD_STREAM
                               ? read_utf8_or_unexpected_failure(opts.input)
                               : text_of_bytes(read_bytes_or_unexpected_failure(opts.input));
  StreamedOutput output(opts.output, unchecked_io_failure);
  pipeline::reformat(text, opts.parse, opts.format, output.sink());
  output.commit();
}

void read_command(const Opts& opts) {
  pipeline::DocxSource source = open_docx_file(opts.input);
  StreamedOutput output(opts.output, write_file_failure);
  pipeline::read_json(std::move(source), opts.read_options(), output.sink());
  output.commit();
}

void read_format_command(const Opts& opts) {
  pipeline::DocxSource source = open_docx_file(opts.input);
  StreamedOutput output(opts.output, write_file_failure);
  pipeline::read_markdown(std::move(source), opts.read_options(), opts.format, output.sink());
  output.commit();
}

void read_images_command(const Opts& opts) {
  const auto images = pipeline::read_images_list(
      open_docx_file(opts.input, pipeline::DocxSource::Use::ImageNames), opts.read_options());
  write_text_or_io_failure(opts.output, join_lines(images));
}

void write_images_command(const Opts& opts) {
  const std::string text = text_of_bytes(read_bytes_or_unexpected_failure(opts.input));
  write_text_or_unexpected_failure(
      opts.output, join_lines(pipeline::write_images_list(text, opts.directory, opts.parse)));
}

void import_folder_command(const Opts& opts) {
  struct stat info {};
  // No folder at the path: the folder is not found, whatever stands there.
  if (::stat(opts.input.c_str(), &info) != 0) {
    throw Failure(classifier::FILE_NOT_FOUND, "Input folder does not exist: " + opts.input);
  }
  if (!S_ISDIR(info.st_mode)) {
    throw Failure(classifier::FILE_NOT_FOUND, "Input path is not a directory: " + opts.input);
  }
  pipeline::Package package = pipeline::write_folder(opts.input, opts.parse, opts.write_options());

  if (auto failure = pipeline::store(std::move(package), opts.output)) {
    const std::string lead = "Failed to write DOCX file " + opts.output + ": ";
    switch (failure->step) {
      case pipeline::StoreFailure::Step::Create:
        throw displayed_io_failure("Failed to create output file " + opts.output + ": ",
                                   failure->error);
      case pipeline::StoreFailure::Step::Zip:
        throw zip_failure(lead, failure->zip_message, failure->zip_code);
      case pipeline::StoreFailure::Step::Commit:
        throw displayed_io_failure(lead, failure->error);
    }
  }

  const std::string success = "Successfully created DOCX file: " + opts.output;
  if (auto error = io::write_stdout_line(success)) fail_unexpected(*error, STANDARD_STREAM);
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

}  // namespace

void run(const std::vector<std::string>& arguments) {
  if (forced_failure_requested()) fail(std::string(FORCED_FAILURE));
  auto parsed = options::parse(arguments);
  if (auto* help = std::get_if<options::HelpRequest>(&parsed)) {
    if (auto error = io::write_stdout_line(help->text)) fail_unexpected(*error, STANDARD_STREAM);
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
