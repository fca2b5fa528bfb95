#pragma once

// The application's fixed configuration as the window shell uses it: the one
// window, the page's origin, and the policy every served page carries.

#include <string_view>

namespace tavlore::config {

inline constexpr std::string_view PRODUCT_NAME = "Tavlore";

// The only window.
inline constexpr std::string_view WINDOW_LABEL = "main";
inline constexpr std::string_view WINDOW_TITLE = "Tavlore";
inline constexpr int WINDOW_WIDTH = 1024;
inline constexpr int WINDOW_HEIGHT = 768;
inline constexpr int WINDOW_MIN_WIDTH = 640;
inline constexpr int WINDOW_MIN_HEIGHT = 480;

// The embedded page is served under this scheme and origin; the window opens
// its root, which is the page's "index.html".
inline constexpr std::string_view PAGE_SCHEME = "tavlore";
inline constexpr std::string_view PAGE_ORIGIN = "tavlore://localhost";
inline constexpr std::string_view PAGE_URL = "tavlore://localhost/";

// Sent with every served file: the page shows untrusted documents, so nothing
// but its own files may load and nothing may be fetched from elsewhere.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' "
    "data:; "
    "connect-src 'none'; object-src 'none'; base-uri 'none'";

// Whether a URL lies on the embedded page's origin.
constexpr bool is_page_url(std::string_view url) {
  return url.starts_with(PAGE_ORIGIN) &&
         (url.size() == PAGE_ORIGIN.size() || url[PAGE_ORIGIN.size()] == '/');
}

}  // namespace tavlore::config
