#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/conversions.hpp"
#include "mirvel/io.hpp"
#include "mirvel/options.hpp"

namespace mirvel {

// Runs one command given as a command-line style argument vector (program
// name first). Returns when the command is done; every problem ends it with
// a velmora::Failure carrying the message for the host.
void run(const std::vector<std::string>& arguments);

// "Failed to " + action + " file: " + the error's display text +
// " (kind: " + kind + ")"; the action is "read" or "write".
std::string io_failure(std::string_view action, const io::IoError& error);

// A DOCX file opened for reading: a failure to open it, or a path that names
// no regular file, fails with the I/O failure message of a read.
io::InputFile open_docx_file(const std::string& path);

void read_command(const Opts& opts);
void read_format_command(const Opts& opts);
void read_images_command(const std::string& input, const std::string& output,
                         const std::string& directory, const std::optional<std::string>& media);
void write_images_command(const std::string& input, const std::string& output,
                          const std::string& directory, bool preserve_html);
void import_folder_command(const std::string& input, const std::string& output,
                           const std::string& directory,
                           const std::optional<std::string>& template_path, bool convert_math,
                           const std::optional<std::string>& citation_style, bool preserve_html);

}  // namespace mirvel
