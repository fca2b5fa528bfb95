#pragma once

// The application's one window: the web view below the menu bar, the window
// icon and size limits, and the actions of the Edit and Window menus.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <span>

#include "tavlore_lib/shell.hpp"

namespace tavlore {

class MainWindow {
 public:
  // Creates and shows the window around the view and loads the page into it.
  void create(GtkApplication* app, std::span<const unsigned char> icon, WebKitWebView* view);

  // Puts the menu bar above the page and binds the application's menu items;
  // About and Settings go to the menu-event handler with the shell.
  void install_menu(GtkApplication* app, tavlore_lib::Shell& shell);

  // Null before creation.
  GtkWindow* gtk_window() const { return window_; }
  // Null before creation and once the window is gone.
  WebKitWebView* view() const { return view_; }

 private:
  void add_window_actions();
  static void on_editing(GSimpleAction* action, GVariant*, gpointer self);

  GtkWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;  // the menu bar above the web view
  WebKitWebView* view_ = nullptr;
};

}  // namespace tavlore
