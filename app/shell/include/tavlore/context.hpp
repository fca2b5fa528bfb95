#pragma once

// The generated application context: everything the shell needs to know about
// the application, fixed when the program is built. Created once at start, on
// a thread of its own with an 8 MiB stack, while the main thread waits.

#include <span>
#include <stdexcept>
#include <string_view>

#include "tavlore/assets.hpp"

namespace tavlore {

struct Context {
  const assets::AssetSet* page = nullptr;
  // The default window icon: 32 x 32 pixels, 8-bit RGBA, rows top to bottom.
  std::span<const unsigned char> window_icon;
};

inline constexpr int WINDOW_ICON_SIZE = 32;
inline constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

// A failure that ends the start with exit status 101; what() is the message.
class StartFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the context from constants.
Context create_context(const assets::AssetSet& page);

// Builds the context on the context thread and waits for it. Throws
// StartFailure when the thread cannot be started or the context not created.
Context create_context_on_thread(const assets::AssetSet& page);

// The compiled-in window icon's pixels (icons/window-32x32.rgba).
std::string_view window_icon_rgba();

}  // namespace tavlore
