#pragma once

// The road of "import-folder": the Markdown files of a folder, parsed whole
// (their citations are numbered over all of them), written into one package.

#include <optional>
#include <string>
#include <vector>

#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"

namespace mirvel::pipeline {

// The Markdown files (extensions "md", "markdown", "mdx", letter case
// included) below the folder at any depth, ordered by their lower-cased full
// paths. Folders that cannot be listed contribute nothing; a folder reached
// again through a symbolic link is searched once. Never fails.
std::vector<std::string> find_markdown_files(const std::string& folder);

// The folder's Markdown files in one package, written through the DocxSink
// one document after another, each after a page break but the first, its
// images resolved against its own folder, the citations of all of them
// rendered together in `options.citation_style`; the statistics of all of
// them recorded. Throws velmora::Failure "Failed to read file " + path + ": "
// + the error for an unreadable file.
Package folder_package(const std::string& folder, const ParseOptions& parse,
                       const WriteOptions& options);

}  // namespace mirvel::pipeline
