#include "tavlore/gtk_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dialogs.hpp"
#include "heap_settling.hpp"
#include "main_thread.hpp"
#include "page_bridge.hpp"
#include "tavlore/context.hpp"
#include "tavlore_lib/application.hpp"
#include "tavlore_lib/identity.hpp"
#include "tavlore_lib/shell.hpp"
#include "web_view.hpp"
#include "window.hpp"

namespace tavlore {
namespace {

namespace fs = std::filesystem;
using tavlore_lib::DialogAnswer;
using tavlore_lib::FileFilter;

constexpr int START_FAILURE_STATUS = 101;

class GtkShell : public tavlore_lib::Shell {
 public:
  GtkShell(GtkApplication* app, Context context, std::vector<std::string> args, RunOptions options)
      : app_(app),
        context_(context),
        args_(std::move(args)),
        page_script_(std::move(options.page_script)),
        dialogs_(stopping_),
        bridge_(core_, window_, dialogs_, std::move(options.on_answer),
                std::move(options.on_event)),
        core_(*this) {
    g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_, "open", G_CALLBACK(on_open), this);
    g_signal_connect(app_, "shutdown", G_CALLBACK(on_shutdown), this);
    g_unix_signal_add(SIGTERM, on_stop_signal, app_);
    g_unix_signal_add(SIGINT, on_stop_signal, app_);
  }

  int status() const { return status_; }

  // ---- the shell interface ----

  bool emit(std::string_view event, std::string payload_json) override {
    if (stopping_) return false;
    main_thread::post(
        [this, event = std::string(event), payload = std::move(payload_json)]() mutable {
          bridge_.deliver(std::move(event), std::move(payload));
        });
    return true;
  }

  void run_on_main_thread(std::function<void()> work) override {
    main_thread::post(std::move(work));
  }

  DialogAnswer pick_file_to_open(const std::vector<FileFilter>& filters) override {
    return dialogs_.pick_file_to_open(filters);
  }

  DialogAnswer pick_file_to_save(const std::vector<FileFilter>& filters,
                                 const std::string& suggested_name) override {
    return dialogs_.pick_file_to_save(filters, suggested_name);
  }

  std::optional<std::string> clipboard_text() override {
    using Waiting = main_thread::Handover<std::optional<std::string>>;
    auto handover = std::make_shared<Waiting>();
    main_thread::post([handover] {
      gtk_clipboard_request_text(
          gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
          [](GtkClipboard*, const gchar* text, gpointer data) {
            auto* waiting = static_cast<std::shared_ptr<Waiting>*>(data);
            (*waiting)->give(text ? std::optional<std::string>(text) : std::nullopt);
            delete waiting;
          },
          new std::shared_ptr(handover));
    });
    return handover->wait(stopping_, std::nullopt);
  }

  bool open_url(const std::string& url) override { return web_view::open_externally(url); }

  fs::path resource_dir() override {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "resources";
  }

 private:
  // ---- application events ----

  static void on_activate(GtkApplication*, gpointer self) {
    static_cast<GtkShell*>(self)->activate();
  }

  static void on_open(GtkApplication*, GFile** files, gint count, const gchar*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->activate();
    std::vector<std::string> urls;
    for (gint i = 0; i < count; ++i) {
      gchar* uri = g_file_get_uri(files[i]);
      urls.emplace_back(uri);
      g_free(uri);
    }
    shell->core_.open_requested(urls);
  }

  static void on_shutdown(GtkApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->stopping_ = true;
    shell->dialogs_.cancel_open();
    shell->core_.exit();
  }

  static gboolean on_stop_signal(gpointer app) {
    g_application_quit(G_APPLICATION(app));
    return G_SOURCE_CONTINUE;
  }

  // The first activation creates the window and runs the set-up hook; later
  // ones (a second start) bring the window forward.
  void activate() {
    if (window_.gtk_window() != nullptr) {
      gtk_window_present(window_.gtk_window());
      return;
    }
    create_window();
    try {
      core_.set_up(args_, [this] { window_.install_menu(app_, *this); });
    } catch (const std::exception& e) {
      std::cerr << "tavlore: set-up failed: " << e.what() << "\n";
      status_ = START_FAILURE_STATUS;
      g_application_quit(G_APPLICATION(app_));
    }
  }

  void create_window() {
    WebKitUserContentManager* content = bridge_.content_manager(page_script_);
    WebKitWebView* view = web_view::create(*context_.page, content);
    g_object_unref(content);
    bridge_.watch(view);
    window_.create(app_, context_.window_icon, view);
    dialogs_.set_parent(window_.gtk_window());
  }

  GtkApplication* app_;
  Context context_;
  std::vector<std::string> args_;
  std::string page_script_;
  std::atomic<bool> stopping_ = false;
  MainWindow window_;
  Dialogs dialogs_;
  PageBridge bridge_;
  int status_ = 0;
  // Last: it waits for its tasks, which use the members above, when it dies.
  tavlore_lib::Application core_;
};

// A second start hands its document, by the command-line rule, to the
// running application, or only brings its window forward.
void hand_over_to_running(GtkApplication* app, const std::vector<std::string>& args) {
  if (args.size() >= 2 && !args[1].empty() && args[1].front() != '-') {
    GFile* file = g_file_new_for_commandline_arg(args[1].c_str());
    g_application_open(G_APPLICATION(app), &file, 1, "");
    g_object_unref(file);
  } else {
    g_application_activate(G_APPLICATION(app));
  }
}

// The page holds one long-lived document at a time and an open replaces it
// whole. Under generational collection the replaced document, by then in the
// old generation, waited for a full collection, which came only once the old
// generation had grown several times over: the web process grew by about
// 50 MB with every open of a 5 MB document. Collecting the whole heap each
// time keeps it at one document, at no cost seen in the time to show one.
// Set before any thread or web process starts, which inherits it; a value
// given in the environment stays.
void collect_whole_page_heap() {
  g_setenv("JSC_useGenerationalGC", "false", FALSE);
}

}  // namespace

int run(int argc, char** argv, const assets::AssetSet& page, RunOptions options) {
  collect_whole_page_heap();
  map_large_blocks_apart();
  std::vector<std::string> args(argv, argv + argc);
  Context context;
  try {
    context = create_context_on_thread(page);
  } catch (const StartFailure& failure) {
    std::cerr << "tavlore: " << failure.what() << "\n";
    return START_FAILURE_STATUS;
  }
  GtkApplication* app =
      gtk_application_new(tavlore_lib::APP_IDENTIFIER.data(), G_APPLICATION_HANDLES_OPEN);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::cerr << "tavlore: building the application failed: " << error->message << "\n";
    g_error_free(error);
    g_object_unref(app);
    return START_FAILURE_STATUS;
  }
  if (g_application_get_is_remote(G_APPLICATION(app))) {
    hand_over_to_running(app, args);
    g_object_unref(app);
    return 0;
  }
  int status;
  {
    GtkShell shell(app, context, args, std::move(options));
    // Only the program's path: the set-up hook reads the arguments itself.
    status = g_application_run(G_APPLICATION(app), 1, argv);
    if (shell.status() != 0) status = shell.status();
  }
  g_object_unref(app);
  return status;
}

void quit() {
  if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

}  // namespace tavlore
