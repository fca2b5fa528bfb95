/*
 * Builds the menu bar from constant tables and turns two menu choices into events sent through the
 * shell. Menu rows and accelerators refer to actions by the same strings, so renaming an action
 * means changing both tables. Nothing here registers the actions or binds the keys.
 */
#include "tavlore/menu.hpp"

#include <array>

namespace tavlore::menu {
namespace {

struct Entry {
  const char* label;  // nullptr: a separator, which starts a new section
  const char* action;
};

// The size must match the rows: a spare one would be zero-filled and, with its null label, read as
// a separator.
constexpr std::array<Entry, 4> APPLICATION_MENU = {{
    {"About Tavlore", "app.about"},
    {"Settings...", "app.settings"},
    {nullptr, nullptr},
    {"Quit", "app.quit"},
}};

constexpr std::array<Entry, 7> EDIT_MENU = {{
    {"Undo", "win.undo"},
    {"Redo", "win.redo"},
    {nullptr, nullptr},
    {"Cut", "win.cut"},
    {"Copy", "win.copy"},
    {"Paste", "win.paste"},
    {"Select All", "win.select-all"},
}};

constexpr std::array<Entry, 4> WINDOW_MENU = {{
    {"Minimize", "win.minimize"},
    {"Maximize", "win.maximize"},
    {nullptr, nullptr},
    {"Close Window", "win.close"},
}};

constexpr std::array<Accelerator, 10> ACCELERATORS = {{
    {"app.settings", "<Primary>comma"},
    {"app.quit", "<Primary>q"},
    {"win.undo", "<Primary>z"},
    {"win.redo", "<Primary><Shift>z"},
    {"win.cut", "<Primary>x"},
    {"win.copy", "<Primary>c"},
    {"win.paste", "<Primary>v"},
    {"win.select-all", "<Primary>a"},
    {"win.minimize", "<Primary>m"},
    {"win.close", "<Primary>w"},
}};

// A submenu whose separators split it into sections, as GMenu draws them.
GMenu* submenu(std::span<const Entry> entries) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  for (const Entry& entry : entries) {
    if (entry.label == nullptr) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
      // The menu holds its own reference to the appended section, so ours is dropped before the
      // pointer is reused.
      g_object_unref(section);
      section = g_menu_new();
    } else {
      g_menu_append(section, entry.label, entry.action);
    }
  }
  // No separator follows the last group, so it is appended here: the seven Edit rows give sections
  // of two and four items.
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  g_object_unref(section);
  return menu;
}

void append_submenu(GMenu* bar, const char* label, std::span<const Entry> entries) {
  GMenu* menu = submenu(entries);
  g_menu_append_submenu(bar, label, G_MENU_MODEL(menu));
  g_object_unref(menu);
}

}  // namespace

GMenuModel* build_menubar() {
  GMenu* bar = g_menu_new();
  append_submenu(bar, "Tavlore", APPLICATION_MENU);
  append_submenu(bar, "Edit", EDIT_MENU);
  append_submenu(bar, "Window", WINDOW_MENU);
  // The caller owns the returned reference.
  return G_MENU_MODEL(bar);
}

std::span<const Accelerator> accelerators() {
  return ACCELERATORS;
}

void handle_menu_event(tavlore_lib::Shell& shell, std::string_view identifier) {
  // Identifiers come without the "app." prefix; others are ignored. The payload is JSON text,
  // hence "null".
  if (identifier == "about") {
    shell.emit("show-about", "null");
  } else if (identifier == "settings") {
    shell.emit("show-settings", "null");
  }
}

}  // namespace tavlore::menu
