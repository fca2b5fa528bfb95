#pragma once

// DOCX writing that starts from Markdown files: a whole folder of them into
// one package, and the list of the images one Markdown text would embed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/documents.hpp"

namespace mirvel::writer {

// The Markdown files (extensions "md", "markdown", "mdx", letter case
// included) below the folder at any depth, ordered by their lower-cased full
// paths. Folders that cannot be listed contribute nothing; a folder reached
// again through a symbolic link is searched once. Never fails.
std::vector<std::string> find_markdown_files(const std::string& folder);

// The folder's Markdown files in one DOCX, each file after a page break but
// the first, its images resolved against its own folder. Throws
// velmora::Failure "Failed to read file " + path + ": " + the error for an
// unreadable file.
ooxpack::documents::Docx write_folder(const std::string& folder,
                                      const std::optional<std::string>& template_path,
                                      bool convert_math,
                                      const std::optional<std::string>& citation_style,
                                      bool preserve_html);

// The sources, as written, of the images of the text that name existing
// files below `base_dir`, in document order, one entry per occurrence.
std::vector<std::string> write_images_list(std::string_view text, const std::string& base_dir,
                                           bool preserve_html);

}  // namespace mirvel::writer
