#include "mirvel/pipeline/folder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "mirvel/analysis.hpp"
#include "mirvel/encoding.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/io.hpp"
#include "mirvel/pipeline/sinks.hpp"
#include "mirvel/pipeline/sources.hpp"
#include "mirvel/unicode_text.hpp"
#include "mirvel/writer.hpp"
#include "velmora/error.hpp"

namespace mirvel::pipeline {
namespace {

namespace fs = std::filesystem;

// The folders being searched or searched already, by device and inode.
using Visited = std::set<std::pair<dev_t, ino_t>>;

std::string sort_key(const std::string& path) {
  return unicode_text::lower_case(encoding::decode_lossy(path));
}

void sort_by_key(std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(paths.size());
  for (std::string& path : paths) keyed.emplace_back(sort_key(path), std::move(path));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  paths.clear();
  for (auto& [key, path] : keyed) paths.push_back(std::move(path));
}

bool is_markdown_name(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "md" || extension == "markdown" || extension == "mdx";
}

void search(const std::string& folder, Visited& visited, std::vector<std::string>& found) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !visited.emplace(info.st_dev, info.st_ino).second) {
    return;
  }
  std::error_code error;
  std::vector<std::string> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path().string());
  }
  sort_by_key(entries);
  for (const std::string& entry : entries) {
    struct stat entry_info {};
    if (::stat(entry.c_str(), &entry_info) != 0) continue;
    if (S_ISDIR(entry_info.st_mode)) {
      search(entry, visited, found);
    } else if (S_ISREG(entry_info.st_mode) && is_markdown_name(entry)) {
      found.push_back(entry);
    }
  }
}

std::string read_markdown(const std::string& path) {
  auto bytes = io::read_file(path);
  if (auto* error = std::get_if<io::IoError>(&bytes)) {
    throw io_failure("read file " + path, *error);
  }
  return encoding::decode_lossy(std::get<std::string>(bytes));
}

std::string base_folder_of(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? path : parent.string();
}

}  // namespace

std::vector<std::string> find_markdown_files(const std::string& folder) {
  Visited visited;
  std::vector<std::string> found;
  search(folder, visited, found);
  sort_by_key(found);
  return found;
}

Package folder_package(const std::string& folder, const ParseOptions& parse,
                       const WriteOptions& options) {
  std::vector<velmora::Pandoc> parsed;
  std::vector<std::string> folders;
  for (const std::string& file : find_markdown_files(folder)) {
    parsed.push_back(markdown_document(read_markdown(file), parse));
    folders.push_back(base_folder_of(file));
  }
  analysis::record_pandocs(parsed);
  writer::DocumentList documents;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    documents.emplace_back(std::move(parsed[i]), std::move(folders[i]));
  }
  citer::render::CitationResults citations;
  if (options.citation_style)
    citations = writer::render_citations(documents, *options.citation_style);
  DocxSink sink(options, std::move(citations));
  for (auto& [document, base_dir] : documents) {
    sink.start_document(base_dir);
    document_source(std::move(document), [&sink](velmora::Block block) { sink.add(block); });
  }
  return std::move(sink).finish();
}

}  // namespace mirvel::pipeline
