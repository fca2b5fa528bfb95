#include "window.hpp"

#include <string>
#include <string_view>

#include "tavlore/config.hpp"
#include "tavlore/context.hpp"
#include "tavlore/menu.hpp"

namespace tavlore {
namespace {

void on_menu_item(GSimpleAction* action, GVariant*, gpointer shell) {
  menu::handle_menu_event(*static_cast<tavlore_lib::Shell*>(shell),
                          g_action_get_name(G_ACTION(action)));
}

}  // namespace

void MainWindow::create(GtkApplication* app, std::span<const unsigned char> icon,
                        WebKitWebView* view) {
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, std::string(config::WINDOW_TITLE).c_str());
  gtk_window_set_default_size(window_, config::WINDOW_WIDTH, config::WINDOW_HEIGHT);
  GdkGeometry hints{};
  hints.min_width = config::WINDOW_MIN_WIDTH;
  hints.min_height = config::WINDOW_MIN_HEIGHT;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, WINDOW_ICON_SIZE,
                               WINDOW_ICON_SIZE, WINDOW_ICON_SIZE * 4, nullptr, nullptr);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
  add_window_actions();

  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
  content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), content_);
  view_ = view;
  gtk_box_pack_start(GTK_BOX(content_), GTK_WIDGET(view_), TRUE, TRUE, 0);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<MainWindow*>(self)->view_ = nullptr;
                   }),
                   this);
  webkit_web_view_load_uri(view_, std::string(config::PAGE_URL).c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::install_menu(GtkApplication* app, tavlore_lib::Shell& shell) {
  // The bar sits in the window above the page, whatever the desktop's
  // habit of showing application menus.
  GMenuModel* model = menu::build_menubar();
  GtkWidget* bar = gtk_menu_bar_new_from_model(model);
  g_object_unref(model);
  gtk_box_pack_start(GTK_BOX(content_), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(content_), bar, 0);
  gtk_widget_show_all(bar);
  const GActionEntry own[] = {
      {"about", on_menu_item, nullptr, nullptr, nullptr, {}},
      {"settings", on_menu_item, nullptr, nullptr, nullptr, {}},
      {"quit",
       +[](GSimpleAction*, GVariant*, gpointer app) { g_application_quit(G_APPLICATION(app)); },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), own, 2, &shell);
  g_action_map_add_action_entries(G_ACTION_MAP(app), own + 2, 1, app);
  for (const menu::Accelerator& a : menu::accelerators()) {
    const gchar* accels[] = {a.accelerator, nullptr};
    gtk_application_set_accels_for_action(app, a.action, accels);
  }
}

// The standard items of the Edit and Window menus.
void MainWindow::add_window_actions() {
  static const GActionEntry entries[] = {
      {"undo", on_editing, nullptr, nullptr, nullptr, {}},
      {"redo", on_editing, nullptr, nullptr, nullptr, {}},
      {"cut", on_editing, nullptr, nullptr, nullptr, {}},
      {"copy", on_editing, nullptr, nullptr, nullptr, {}},
      {"paste", on_editing, nullptr, nullptr, nullptr, {}},
      {"select-all", on_editing, nullptr, nullptr, nullptr, {}},
      {"minimize",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         gtk_window_iconify(static_cast<MainWindow*>(self)->window_);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"maximize",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         GtkWindow* window = static_cast<MainWindow*>(self)->window_;
         gtk_window_is_maximized(window) ? gtk_window_unmaximize(window)
                                         : gtk_window_maximize(window);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"close",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         gtk_window_close(static_cast<MainWindow*>(self)->window_);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window_), entries, G_N_ELEMENTS(entries), this);
}

void MainWindow::on_editing(GSimpleAction* action, GVariant*, gpointer self) {
  std::string_view name = g_action_get_name(G_ACTION(action));
  const char* command = name == "undo"    ? WEBKIT_EDITING_COMMAND_UNDO
                        : name == "redo"  ? WEBKIT_EDITING_COMMAND_REDO
                        : name == "cut"   ? WEBKIT_EDITING_COMMAND_CUT
                        : name == "copy"  ? WEBKIT_EDITING_COMMAND_COPY
                        : name == "paste" ? WEBKIT_EDITING_COMMAND_PASTE
                                          : WEBKIT_EDITING_COMMAND_SELECT_ALL;
  if (WebKitWebView* view = static_cast<MainWindow*>(self)->view_)
    webkit_web_view_execute_editing_command(view, command);
}

}  // namespace tavlore
