#pragma once

// A pointer click on the page of the smoke builds, sent to the window through
// the X server as the pointer's own events are (the test run makes GTK take
// core pointer events), so that the page sees a user's gesture, which a
// script's own click is not. The page asks for it with the command
// "smoke_click" and the arguments {"x":X,"y":Y} in the page's pixels; the
// pointer's motion alone with "smoke_hover".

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

// Calls `act` with the window of the page's toplevel and the point named in
// the arguments ({"x":…,"y":…}, the page's coordinates) in that window's.
template <typename Act>
inline void at_page_point(const std::string& args_json, Act act) {
  int x = 0, y = 0;
  if (std::sscanf(args_json.c_str(), "{\"x\":%d,\"y\":%d}", &x, &y) != 2) return;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* view = find_web_view(GTK_WIDGET(w->data));
    if (view == nullptr) continue;
    GtkWidget* top = gtk_widget_get_toplevel(view);
    int at_x = 0, at_y = 0;
    gtk_widget_translate_coordinates(view, top, x, y, &at_x, &at_y);
    act(gtk_widget_get_window(top), at_x, at_y);
    break;
  }
  g_list_free(windows);
}

// Clicks the page at the point named in the arguments of "smoke_click".
inline void click_page(const std::string& args_json) {
  at_page_point(args_json, [](GdkWindow* window, int x, int y) {
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
  });
}

// Moves the pointer to the point named in the arguments of "smoke_hover", as
// the pointer's own motion does (a release of a key not held carries it).
inline void hover_page(const std::string& args_json) {
  at_page_point(args_json, [](GdkWindow* window, int x, int y) {
    gdk_test_simulate_key(window, x, y, GDK_KEY_Shift_L, GdkModifierType(0), GDK_KEY_RELEASE);
  });
}

// The number of tooltips on the screen, printed as a "tooltips" line on
// "smoke_tooltips".
inline void print_tooltips() {
  GList* windows = gtk_window_list_toplevels();
  int shown = 0;
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* window = GTK_WIDGET(w->data);
    if (g_strcmp0(G_OBJECT_TYPE_NAME(window), "GtkTooltipWindow") == 0 &&
        gtk_widget_get_mapped(window))
      ++shown;
  }
  g_list_free(windows);
  std::printf("tooltips %d\n", shown);
  std::fflush(stdout);
}

}  // namespace tavlore::smoke
