#pragma once

// Opening a Markdown or DOCX document for the page: by the open dialog or by a path the page holds.
// The document reaches the page as Pandoc JSON with its local images inlined; every open records
// one usage event.

#include <cstdint>
#include <filesystem>
#include <functional>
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
  // The number under which the application holds the document for saving it, set by the command
  // that answers with it (0 when it is not held).
  std::uint64_t document = 0;

  bool operator==(const OpenResult&) const = default;

  // {"ast_json":…,"file_name":…,"file_path":…,"document":…}, in this order.
  std::string to_json() const;
  // The answer of an open whose blocks went to the page in runs: everything but the blocks, with
  // the page's number of the stream and the number of runs sent,
  // {"stream":…,"runs":…,"file_name":…,"file_path":…,"document":…}.
  std::string to_streamed_json(std::uint64_t stream, std::uint64_t runs) const;
};

// Receives the document's top-level blocks while an open converts them, a run at a time: the
// JSON text of an array of consecutive blocks, in document order, the first run as soon as its
// blocks are converted. Empty for an open that hands the document over whole.
using BlockRuns = std::function<void(std::string blocks_json)>;

// The filters of the open dialog.
const std::vector<FileFilter>& open_dialog_filters();

// The command "open_file": nothing when the user cancels the dialog.
Expected<std::optional<OpenResult>> open_file(Application& app, const BlockRuns& runs = {});

// The command "open_file_path". The page's first open of a path takes over the open that
// prepare_open began, when it was for that path under the same settings.
Expected<OpenResult> open_file_path(Application& app, const std::string& path,
                                    const BlockRuns& runs = {});

// Begins the open of a path on a task of its own, as "open_file_path" would open it, keeping what
// it converts for the page's open of that path to take over.
void prepare_open(Application& app, std::string path);

// Reads, converts and inlines the document at the path; source is "dialog" or "external". The
// blocks go to `runs` as they are converted, when it is given; a failure met after some of them
// have gone is the open's answer all the same.
Expected<OpenResult> open_file_by_path(Application& app, const std::filesystem::path& path,
                                       std::string_view source, const BlockRuns& runs = {});

}  // namespace tavlore_lib
