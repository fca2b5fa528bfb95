#pragma once

// The window's web view: it shows the embedded page, served with its content
// security policy from the page's own scheme, and never navigates anywhere
// else.

#include <webkit2/webkit2.h>

#include <string>

#include "tavlore/assets.hpp"

namespace tavlore::web_view {

// A web view on the page's scheme with the given content manager (the
// bridge's), not yet loading anything.
WebKitWebView* create(const assets::AssetSet& page, WebKitUserContentManager* content);

// Runs the script in the embedded page only, before any script of its own.
void add_page_script(WebKitUserContentManager* content, const std::string& script);

// Whether the view shows the embedded page; false for no view.
bool showing_page(WebKitWebView* view);

// Opens the URL with the system's default handler; false when none took it.
bool open_externally(const std::string& url);

}  // namespace tavlore::web_view
