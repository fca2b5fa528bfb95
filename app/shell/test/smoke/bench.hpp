#pragma once

// What the page benchmark's probe asks of the page smoke build, beyond its
// clicks: a document handed to the running window as a second start hands it
// ("smoke_open"), the resident memory of the web view's processes printed as
// "rss" lines ("smoke_rss"), and the time from a click to the save chooser on
// the screen, printed as a "chooser" line, after which the chooser is
// cancelled (a "smoke_click" with "chooser": true).

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace tavlore::smoke {

// The text of a member "path" of a one-member object, as the probe sends it.
inline std::string path_argument(const std::string& args_json) {
  const std::string key = "{\"path\":\"";
  if (!args_json.starts_with(key) || !args_json.ends_with("\"}")) return {};
  return args_json.substr(key.size(), args_json.size() - key.size() - 2);
}

inline void open_in_running(const std::string& args_json) {
  GFile* file = g_file_new_for_path(path_argument(args_json).c_str());
  g_application_open(g_application_get_default(), &file, 1, "");
  g_object_unref(file);
}

inline long status_field_kb(const std::filesystem::path& process, const std::string& field) {
  std::ifstream in(process);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// This process ("rss self"), then every WebKit process whose parent is this
// one: its name, RSS and PSS in kB.
inline void print_rss() {
  const std::string parent = std::to_string(getpid());
  std::cout << "rss self " << status_field_kb("/proc/self/status", "VmRSS") << " "
            << status_field_kb("/proc/self/smaps_rollup", "Pss") << "\n";
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, ppid;
    if (!(stat >> pid >> name >> state >> ppid) || ppid != parent) continue;
    if (!name.starts_with("(WebKit")) continue;
    std::cout << "rss " << name << " " << status_field_kb(entry.path() / "status", "VmRSS") << " "
              << status_field_kb(entry.path() / "smaps_rollup", "Pss") << "\n";
  }
  std::cout.flush();
}

inline GtkWidget* shown_chooser() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w != nullptr && found == nullptr; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

// Polls for the save chooser from the moment of the click on.
inline void time_chooser() {
  using Clock = std::chrono::steady_clock;
  auto* clicked = new Clock::time_point(Clock::now());
  g_timeout_add(
      2,
      [](gpointer data) -> gboolean {
        auto* since = static_cast<Clock::time_point*>(data);
        GtkWidget* chooser = shown_chooser();
        if (chooser == nullptr) return G_SOURCE_CONTINUE;
        const auto waited = std::chrono::duration<double, std::milli>(Clock::now() - *since);
        std::cout << "chooser " << waited.count() << "\n";
        std::cout.flush();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        delete since;
        return G_SOURCE_REMOVE;
      },
      clicked);
}

}  // namespace tavlore::smoke
