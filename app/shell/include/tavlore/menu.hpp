#pragma once

// The application menu: a menu bar of three submenus ("Tavlore", "Edit",
// "Window") as a GMenuModel whose items name GActions. The application's own
// items, About and Settings, send their events to the page; the standard items
// (quitting, editing, window handling) are actions the shell carries out itself.

#include <gio/gio.h>

#include <span>
#include <string_view>

#include "tavlore_lib/shell.hpp"

namespace tavlore::menu {

// The menu bar; the caller owns the reference.
GMenuModel* build_menubar();

// A keyboard shortcut of a menu item's action ("app.settings", "<Primary>comma").
struct Accelerator {
  const char* action;
  const char* accelerator;
};
std::span<const Accelerator> accelerators();

// The menu-event handler, called with the identifier of every chosen item:
// "about" emits "show-about", "settings" emits "show-settings" (payload null);
// any other identifier does nothing. A failure to emit is ignored.
void handle_menu_event(tavlore_lib::Shell& shell, std::string_view identifier);

}  // namespace tavlore::menu
