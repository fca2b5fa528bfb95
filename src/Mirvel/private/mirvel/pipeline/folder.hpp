#pragma once

// The road of "import-folder": the Markdown files of a folder, parsed whole
// (their citations are numbered over all of them), written into one DOCX.

#include <optional>
#include <string>
#include <vector>

#include "mirvel/options.hpp"
#include "ooxpack/documents.hpp"

namespace mirvel::pipeline {

// The Markdown files (extensions "md", "markdown", "mdx", letter case
// included) below the folder at any depth, ordered by their lower-cased full
// paths. Folders that cannot be listed contribute nothing; a folder reached
// again through a symbolic link is searched once. Never fails.
std::vector<std::string> find_markdown_files(const std::string& folder);

// The folder's Markdown files in one DOCX model, each file after a page
// break but the first, its images resolved against its own folder, the
// citations of all of them rendered together in `options.citation_style`;
// the statistics of all of them recorded. Throws velmora::Failure
// "Failed to read file " + path + ": " + the error for an unreadable file.
ooxpack::documents::Docx folder_docx(const std::string& folder, bool preserve_html,
                                     const WriteOptions& options);

}  // namespace mirvel::pipeline
