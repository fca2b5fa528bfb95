#pragma once

// Opening a Markdown or DOCX document for the page: by the open dialog or by a path the page holds.
// The document reaches the page as Pandoc JSON with its local images inlined; every open records
// one usage event.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tavlore_lib/application.hpp"
#include "tavlore_lib/errors.hpp"

namespace tavlore_lib {

struct OpenResult {
  std::string ast_json;
  std::string file_name;
  std::string file_path;
  // The number under which the application holds the document for saving it.
  std::uint64_t document = 0;

  bool operator==(const OpenResult&) const = default;

  // {"ast_json":…,"file_name":…,"file_path":…,"document":…}, in this order.
  std::string to_json() const;
};

// The filters of the open dialog.
const std::vector<FileFilter>& open_dialog_filters();

// The command "open_file": nothing when the user cancels the dialog.
Outcome<std::optional<OpenResult>> open_file(Application& app);

// The command "open_file_path".
Outcome<OpenResult> open_file_path(Application& app, const std::string& path);

// Reads, converts and inlines the document at the path; source is "dialog" or "external".
Outcome<OpenResult> open_file_by_path(Application& app, const std::filesystem::path& path,
                                      std::string_view source);

}  // namespace tavlore_lib
