#pragma once

// Saving the page's document (Pandoc JSON) as Markdown, its data-URL images written to the media
// folder beside it, or as DOCX, with citations when a citation style is set. The file is written
// to a temporary file beside the target and renamed over it only when complete, so a failed save
// never leaves a partial file or destroys an existing one. Every save that was not cancelled
// records one usage event.

#include <optional>
#include <string>
#include <string_view>

#include "tavlore_lib/application.hpp"
#include "tavlore_lib/errors.hpp"

namespace tavlore_lib {

// The name the save dialog offers: the stem of the suggested name's last component ("document"
// when it has none, or when no name is suggested) and the extension.
std::string default_file_name(const std::optional<std::string>& suggested_name,
                              std::string_view extension);

// The command "save_markdown": the written path, or nothing when the dialog was cancelled.
Expected<std::optional<std::string>> save_markdown(
    Application& app, const std::string& ast_json,
    const std::optional<std::string>& suggested_name);

// The command "save_docx": bibliographies and relative images are looked for in source_dir when
// given, otherwise in the folder of the chosen file.
Expected<std::optional<std::string>> save_docx(Application& app, const std::string& ast_json,
                                               const std::optional<std::string>& source_dir,
                                               const std::optional<std::string>& suggested_name);

}  // namespace tavlore_lib
