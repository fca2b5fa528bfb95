#pragma once

// The shell's native dialogs: the file choosers that task threads wait for,
// the question before a file is replaced, and the page's alert box.

#include <gtk/gtk.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavlore_lib/shell.hpp"

namespace tavlore {

class Dialogs {
 public:
  // Dialogs stop answering (cancelled) once `stopping` is set.
  explicit Dialogs(const std::atomic<bool>& stopping) : stopping_(stopping) {}
  Dialogs(const Dialogs&) = delete;
  Dialogs& operator=(const Dialogs&) = delete;

  // The window the dialogs belong to.
  void set_parent(GtkWindow* window) { parent_ = window; }

  // Task thread: shows a chooser on the main thread and waits for its answer.
  tavlore_lib::DialogAnswer pick_file_to_open(const std::vector<tavlore_lib::FileFilter>& filters);
  tavlore_lib::DialogAnswer pick_file_to_save(const std::vector<tavlore_lib::FileFilter>& filters,
                                              const std::string& suggested_name);

  // Main thread: a native message box; the call is answered once the user closes it.
  void show_message(const std::string& message, const std::optional<std::string>& title,
                    tavlore_lib::Responder responder);

  // Main thread: answers every chooser still open as cancelled.
  void cancel_open();

 private:
  struct Request {
    Dialogs* dialogs;
    GtkFileChooserNative* chooser;
    std::vector<tavlore_lib::FileFilter> filters;
    std::vector<GtkFileFilter*> gtk_filters;
    std::function<void(tavlore_lib::DialogAnswer, std::size_t)> done;
  };

  std::pair<tavlore_lib::DialogAnswer, std::size_t> file_dialog(
      GtkFileChooserAction action, const std::vector<tavlore_lib::FileFilter>& filters,
      const std::string& name);
  void open_chooser(GtkFileChooserAction action,
                    const std::vector<tavlore_lib::FileFilter>& filters, const std::string& name,
                    std::function<void(tavlore_lib::DialogAnswer, std::size_t)> done);
  static void on_chooser_response(GtkNativeDialog*, gint response, gpointer data);
  static tavlore_lib::DialogAnswer chosen_file(GtkFileChooser* chooser);
  void finish(Request* request, tavlore_lib::DialogAnswer answer, std::size_t filter);
  bool confirm_replace(const std::filesystem::path& path);

  const std::atomic<bool>& stopping_;
  GtkWindow* parent_ = nullptr;
  std::set<Request*> open_;
};

}  // namespace tavlore
