#pragma once

// The page's diagnostics: render failures of the preview as usage events, and the acknowledgments
// of the third-party components the application ships.

#include <cstdint>
#include <optional>
#include <string>

#include "tavlore_lib/errors.hpp"
#include "tavlore_lib/shell.hpp"

namespace tavlore_lib {

// Texts of a render failure are kept up to this many characters.
inline constexpr std::size_t MAX_RENDER_FAILURE_CHARS = 1024;

// Records "preview_render_failed"; an argument not given is recorded as null.
void track_render_failed(const std::string& error, const std::optional<std::string>& stack,
                         const std::optional<std::string>& file_extension,
                         std::optional<std::uint64_t> input_size_bytes);

// The text of "Acknowledgments.txt" in the resource folder, or the failure.
Expected<std::string> get_acknowledgments(Shell& shell);

}  // namespace tavlore_lib
