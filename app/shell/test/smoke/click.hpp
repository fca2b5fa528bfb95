#pragma once

// A pointer click on the page of the smoke builds, sent to the window through
// the X server as the pointer's own events are (the test run makes GTK take
// core pointer events), so that the page sees a user's gesture, which a
// script's own click is not. The page asks for it with the command
// "smoke_click" and the arguments {"x":X,"y":Y} in the page's pixels.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace tavlore::smoke {

inline GtkWidget* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = find_web_view(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// Clicks the page at the point named in the arguments of "smoke_click".
inline void click_page(const std::string& args_json) {
  int x = 0, y = 0;
  if (std::sscanf(args_json.c_str(), "{\"x\":%d,\"y\":%d}", &x, &y) != 2) return;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* view = find_web_view(GTK_WIDGET(w->data));
    if (view == nullptr) continue;
    GtkWidget* top = gtk_widget_get_toplevel(view);
    int at_x = 0, at_y = 0;
    gtk_widget_translate_coordinates(view, top, x, y, &at_x, &at_y);
    GdkWindow* window = gtk_widget_get_window(top);
    gdk_test_simulate_button(window, at_x, at_y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, at_x, at_y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
    break;
  }
  g_list_free(windows);
}

}  // namespace tavlore::smoke
