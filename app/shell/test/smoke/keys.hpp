#pragma once

// A path typed into the open chooser as a quick typist types it, for the page
// smoke build: once the page's click has brought the chooser up, Ctrl+L and
// the path go to it as key events through the X server, all at once, so that
// they reach it before it has drawn its location bar; Return follows once the
// bar shows. The page asks for it with "smoke_type_path" and the arguments
// {"path":"…"} (relative to the folder the build runs in).

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "bench.hpp"

namespace tavlore::smoke {

inline void press_key(GdkWindow* window, guint keyval, GdkModifierType modifiers) {
  gdk_test_simulate_key(window, -1, -1, keyval, modifiers, GDK_KEY_PRESS);
  gdk_test_simulate_key(window, -1, -1, keyval, modifiers, GDK_KEY_RELEASE);
}

struct Typing {
  std::string path;
  int polls = 0;
};

// Presses Return while the chooser's location entry holds the typed path,
// on every 20th poll until the chooser closes: a Return that comes as soon
// as the path is in, while the chooser is still looking it up, is let pass
// by the chooser, as a user who sees nothing happen presses it again.
inline gboolean press_return_when_typed(gpointer data) {
  auto* typing = static_cast<Typing*>(data);
  GtkWidget* chooser = shown_chooser();
  if (chooser == nullptr) {
    delete typing;
    return G_SOURCE_REMOVE;
  }
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
  if (GTK_IS_ENTRY(focus) && typing->path == gtk_entry_get_text(GTK_ENTRY(focus)) &&
      typing->polls++ % 20 == 0)
    press_key(gtk_widget_get_window(chooser), GDK_KEY_Return, GdkModifierType(0));
  return G_SOURCE_CONTINUE;
}

inline void type_path(const std::string& args_json) {
  auto* typing = new Typing{std::filesystem::absolute(path_argument(args_json)).string()};
  // Polls for the chooser that the page's click opens.
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        GtkWidget* chooser = shown_chooser();
        if (chooser == nullptr) return G_SOURCE_CONTINUE;
        auto* typing = static_cast<Typing*>(data);
        GdkWindow* window = gtk_widget_get_window(chooser);
        press_key(window, GDK_KEY_l, GDK_CONTROL_MASK);
        for (unsigned char c : typing->path)
          press_key(window, gdk_unicode_to_keyval(c), GdkModifierType(0));
        g_timeout_add(10, press_return_when_typed, typing);
        return G_SOURCE_REMOVE;
      },
      typing);
}

}  // namespace tavlore::smoke
