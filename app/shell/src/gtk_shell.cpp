#include "tavlore/gtk_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tavlore/bridge.hpp"
#include "tavlore/config.hpp"
#include "tavlore/context.hpp"
#include "tavlore/file_types.hpp"
#include "tavlore/menu.hpp"
#include "tavlore/permissions.hpp"
#include "tavlore_lib/application.hpp"
#include "tavlore_lib/args.hpp"
#include "tavlore_lib/commands.hpp"
#include "tavlore_lib/identity.hpp"
#include "tavlore_lib/shell.hpp"

namespace tavlore {
namespace {

namespace fs = std::filesystem;
using tavlore_lib::DialogAnswer;
using tavlore_lib::FileFilter;

constexpr int START_FAILURE_STATUS = 101;
constexpr const char* MESSAGE_CHANNEL = "tavlore";

// A value that the main thread hands to a waiting thread; the waiter gives up
// (with the fallback) once the shell stops, as the main loop may then never
// run the work that would have answered.
template <typename T>
class Handover {
 public:
  void give(T value) {
    std::lock_guard lock(lock_);
    if (!value_) value_ = std::move(value);
    ready_.notify_all();
  }
  T wait(const std::atomic<bool>& stopping, T fallback) {
    std::unique_lock lock(lock_);
    while (!value_ && !stopping) ready_.wait_for(lock, std::chrono::milliseconds(100));
    return value_ ? std::move(*value_) : std::move(fallback);
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::optional<T> value_;
};

// One message of the page waiting for its answer. The answer goes back on the
// main thread, once; later answers are dropped.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  // The last holder may be a task thread: WebKit's objects are let go on the main thread.
  ~PendingReply() {
    auto* held = new std::pair<WebKitScriptMessageReply*, JSCContext*>(reply_, context_);
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* objects = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(data);
          webkit_script_message_reply_unref(objects->first);
          g_object_unref(objects->second);
          delete objects;
          return G_SOURCE_REMOVE;
        },
        held);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread only.
  void send(const std::string& text) {
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

class GtkShell;

struct DialogRequest {
  GtkShell* shell;
  GtkFileChooserNative* chooser;
  std::vector<FileFilter> filters;
  std::vector<GtkFileFilter*> gtk_filters;
  std::function<void(DialogAnswer, std::size_t)> done;
};

class GtkShell : public tavlore_lib::Shell {
 public:
  GtkShell(GtkApplication* app, Context context, std::vector<std::string> args, RunOptions options)
      : app_(app),
        context_(context),
        args_(std::move(args)),
        options_(std::move(options)),
        core_(*this) {
    g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_, "open", G_CALLBACK(on_open), this);
    g_signal_connect(app_, "shutdown", G_CALLBACK(on_shutdown), this);
    g_unix_signal_add(SIGTERM, on_stop_signal, app_);
    g_unix_signal_add(SIGINT, on_stop_signal, app_);
    gchar* token = g_uuid_string_random();
    token_ = token;
    g_free(token);
  }

  int status() const { return status_; }

  // ---- the shell interface ----

  bool emit(std::string_view event, std::string payload_json) override {
    if (stopping_) return false;
    run_on_main_thread([this, event = std::string(event), payload = std::move(payload_json)] {
      if (view_ == nullptr || !showing_page()) return;
      for (const auto& [id, subscription] : subscriptions_) {
        if (subscription.event != event) continue;
        std::string script = bridge::event_script(subscription.callback, event, id, payload);
        webkit_web_view_evaluate_javascript(view_, script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
      }
    });
    return true;
  }

  void run_on_main_thread(std::function<void()> work) override {
    auto* job = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  DialogAnswer pick_file_to_open(const std::vector<FileFilter>& filters) override {
    return file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, filters, "").first;
  }

  // The chooser confirms overwriting the name it was given; when the name
  // lacks the extension of the chosen type, the extension is added and, if
  // that names an existing file, the user is asked again.
  DialogAnswer pick_file_to_save(const std::vector<FileFilter>& filters,
                                 const std::string& suggested_name) override {
    std::string name = suggested_name;
    for (;;) {
      auto [answer, filter] = file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, filters, name);
      if (!answer.path()) return answer;
      fs::path path = *answer.path();
      if (!file_types::add_missing_extension(path, filters, filter)) return answer;
      std::error_code error;
      if (!fs::exists(path, error) || confirm_replace(path)) return DialogAnswer::chosen(path);
      name = path.filename().string();
    }
  }

  std::optional<std::string> clipboard_text() override {
    auto handover = std::make_shared<Handover<std::optional<std::string>>>();
    run_on_main_thread([handover] {
      gtk_clipboard_request_text(
          gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
          [](GtkClipboard*, const gchar* text, gpointer data) {
            auto* waiting =
                static_cast<std::shared_ptr<Handover<std::optional<std::string>>>*>(data);
            (*waiting)->give(text ? std::optional<std::string>(text) : std::nullopt);
            delete waiting;
          },
          new std::shared_ptr(handover));
    });
    return handover->wait(stopping_, std::nullopt);
  }

  bool open_url(const std::string& url) override {
    return g_app_info_launch_default_for_uri(url.c_str(), nullptr, nullptr);
  }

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
    shell->cancel_open_dialogs();
    shell->core_.exit();
  }

  static gboolean on_stop_signal(gpointer app) {
    g_application_quit(G_APPLICATION(app));
    return G_SOURCE_CONTINUE;
  }

  // The first activation creates the window and runs the set-up hook; later
  // ones (a second start) bring the window forward.
  void activate() {
    if (window_ != nullptr) {
      gtk_window_present(window_);
      return;
    }
    create_window();
    try {
      core_.set_up(args_, [this] { install_menu(); });
    } catch (const std::exception& e) {
      std::cerr << "tavlore: set-up failed: " << e.what() << "\n";
      status_ = START_FAILURE_STATUS;
      g_application_quit(G_APPLICATION(app_));
    }
  }

  // ---- the window ----

  void create_window() {
    window_ = GTK_WINDOW(gtk_application_window_new(app_));
    gtk_window_set_title(window_, std::string(config::WINDOW_TITLE).c_str());
    gtk_window_set_default_size(window_, config::WINDOW_WIDTH, config::WINDOW_HEIGHT);
    GdkGeometry hints{};
    hints.min_width = config::WINDOW_MIN_WIDTH;
    hints.min_height = config::WINDOW_MIN_HEIGHT;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.window_icon.data(), GDK_COLORSPACE_RGB,
                                               TRUE, 8, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE,
                                               WINDOW_ICON_SIZE * 4, nullptr, nullptr);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
    add_window_actions();

    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
    content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), content_);
    view_ = create_web_view();
    gtk_box_pack_start(GTK_BOX(content_), GTK_WIDGET(view_), TRUE, TRUE, 0);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkShell*>(self)->view_ = nullptr;
                     }),
                     this);
    webkit_web_view_load_uri(view_, std::string(config::PAGE_URL).c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  WebKitWebView* create_web_view() {
    WebKitWebContext* web = webkit_web_context_get_default();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, config::PAGE_SCHEME.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                config::PAGE_SCHEME.data());
    webkit_web_context_register_uri_scheme(web, config::PAGE_SCHEME.data(), on_page_request, this,
                                           nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, MESSAGE_CHANNEL,
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::tavlore", G_CALLBACK(on_message),
                     this);
    add_page_script(content, bridge::script(token_));
    if (!options_.page_script.empty()) add_page_script(content, options_.page_script);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    // A new page session starts without subscriptions: the old callbacks are gone.
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_COMMITTED)
                         static_cast<GtkShell*>(self)->subscriptions_.clear();
                     }),
                     this);
    return view;
  }

  // Runs the script in the embedded page only, before any script of its own.
  static void add_page_script(WebKitUserContentManager* content, const std::string& script) {
    const gchar* page_only[] = {"tavlore://localhost/*", nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_only, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  bool showing_page() const {
    const gchar* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri != nullptr && config::is_page_url(uri);
  }

  // Serves the embedded page with its content security policy.
  static void on_page_request(WebKitURISchemeRequest* request, gpointer self) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<assets::Served> served;
    if (config::is_page_url(uri)) {
      served = assets::resolve(*static_cast<GtkShell*>(self)->context_.page,
                               uri.substr(config::PAGE_ORIGIN.size()));
    }
    if (!served) {
      GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                  "Not part of the embedded page: %s", uri.data());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* bytes = new std::string(std::move(served->bytes));
    GBytes* data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                config::CONTENT_SECURITY_POLICY.data());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
  }

  // The page never navigates away: every other address is refused, and a
  // clicked http, https or mailto link goes to the system's opener.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && config::is_page_url(uri)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    bool link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (link &&
        (uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:"))) {
      static_cast<GtkShell*>(self)->open_url(std::string(uri));
    }
    return TRUE;
  }

  // Alerts reach the page's own handler (a native message dialog); the web
  // view shows no dialog of its own, and a confirmation is declined.
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    }
    return TRUE;
  }

  // ---- the menu ----

  void install_menu() {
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
    g_action_map_add_action_entries(G_ACTION_MAP(app_), own, 2, this);
    g_action_map_add_action_entries(G_ACTION_MAP(app_), own + 2, 1, app_);
    for (const menu::Accelerator& a : menu::accelerators()) {
      const gchar* accels[] = {a.accelerator, nullptr};
      gtk_application_set_accels_for_action(app_, a.action, accels);
    }
  }

  static void on_menu_item(GSimpleAction* action, GVariant*, gpointer self) {
    menu::handle_menu_event(*static_cast<GtkShell*>(self), g_action_get_name(G_ACTION(action)));
  }

  // The standard items of the Edit and Window menus.
  void add_window_actions() {
    static const GActionEntry entries[] = {
        {"undo", on_editing, nullptr, nullptr, nullptr, {}},
        {"redo", on_editing, nullptr, nullptr, nullptr, {}},
        {"cut", on_editing, nullptr, nullptr, nullptr, {}},
        {"copy", on_editing, nullptr, nullptr, nullptr, {}},
        {"paste", on_editing, nullptr, nullptr, nullptr, {}},
        {"select-all", on_editing, nullptr, nullptr, nullptr, {}},
        {"minimize",
         +[](GSimpleAction*, GVariant*, gpointer self) {
           gtk_window_iconify(static_cast<GtkShell*>(self)->window_);
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"maximize",
         +[](GSimpleAction*, GVariant*, gpointer self) {
           GtkWindow* window = static_cast<GtkShell*>(self)->window_;
           gtk_window_is_maximized(window) ? gtk_window_unmaximize(window)
                                           : gtk_window_maximize(window);
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {"close",
         +[](GSimpleAction*, GVariant*, gpointer self) {
           gtk_window_close(static_cast<GtkShell*>(self)->window_);
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(window_), entries, G_N_ELEMENTS(entries), this);
  }

  static void on_editing(GSimpleAction* action, GVariant*, gpointer self) {
    std::string_view name = g_action_get_name(G_ACTION(action));
    const char* command = name == "undo"    ? WEBKIT_EDITING_COMMAND_UNDO
                          : name == "redo"  ? WEBKIT_EDITING_COMMAND_REDO
                          : name == "cut"   ? WEBKIT_EDITING_COMMAND_CUT
                          : name == "copy"  ? WEBKIT_EDITING_COMMAND_COPY
                          : name == "paste" ? WEBKIT_EDITING_COMMAND_PASTE
                                            : WEBKIT_EDITING_COMMAND_SELECT_ALL;
    if (WebKitWebView* view = static_cast<GtkShell*>(self)->view_)
      webkit_web_view_execute_editing_command(view, command);
  }

  // ---- the command bridge ----

  static std::string text_property(JSCValue* message, const char* name) {
    JSCValue* value = jsc_value_object_get_property(message, name);
    std::string text;
    if (jsc_value_is_string(value)) {
      gchar* chars = jsc_value_to_string(value);
      text = chars;
      g_free(chars);
    }
    g_object_unref(value);
    return text;
  }

  static bool flag_property(JSCValue* message, const char* name) {
    JSCValue* value = jsc_value_object_get_property(message, name);
    bool flag = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    g_object_unref(value);
    return flag;
  }

  // One call of the page: {token, command, args, bytes}. It is answered
  // exactly once, on the main thread.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    bool is_object = jsc_value_is_object(message);
    std::string command = is_object ? text_property(message, "command") : std::string();
    std::string args = is_object ? text_property(message, "args") : std::string();
    bool bytes = is_object && flag_property(message, "bytes");
    bool from_page =
        is_object && text_property(message, "token") == shell->token_ && shell->showing_page();
    shell->handle(tavlore_lib::Invocation{command, args.empty() && !bytes ? "{}" : args, bytes,
                                          shell->responder(pending, command, args)},
                  from_page);
    return TRUE;
  }

  tavlore_lib::Responder responder(std::shared_ptr<PendingReply> pending, std::string command,
                                   std::string args) {
    return tavlore_lib::Responder([this, pending, command, args](bool ok, std::string json) {
      run_on_main_thread([this, pending, command, args, ok, json] {
        if (options_.on_answer) options_.on_answer(AnsweredCall{command, args, ok, json});
        pending->send(bridge::answer(ok, json));
      });
    });
  }

  void handle(tavlore_lib::Invocation call, bool from_page) {
    if (auto refused = permissions::refusal(call.command, {config::WINDOW_LABEL, from_page})) {
      call.responder.fail(bridge::json_string(*refused));
    } else if (permissions::is_builtin(call.command)) {
      run_builtin(std::move(call));
    } else {
      // The dispatcher answers what it takes; a name it does not know comes back unanswered.
      auto unknown = std::make_shared<tavlore_lib::Responder>(std::move(call.responder));
      std::string command = call.command;
      call.responder = tavlore_lib::Responder([unknown](bool ok, std::string json) {
        ok ? unknown->succeed(std::move(json)) : unknown->fail(std::move(json));
      });
      if (!tavlore_lib::dispatch(core_, std::move(call))) {
        unknown->fail(bridge::json_string(tavlore_lib::command_not_found(command)));
      }
    }
  }

  // The granted built-in commands.
  void run_builtin(tavlore_lib::Invocation call) {
    std::string_view key = call.command;
    std::string name(key.substr(key.find('|') + 1));
    try {
      tavlore_lib::args::Arguments args(name, call.args_json, call.bytes_payload);
      if (key == "plugin:app|version") {
        call.responder.succeed(bridge::json_string(tavlore_lib::APP_VERSION));
      } else if (key == "plugin:window|title") {
        call.responder.succeed(bridge::json_string(gtk_window_get_title(window_)));
      } else if (key == "plugin:event|listen") {
        std::string event = args.required_string("event");
        std::uint64_t callback = required_id(args, "handler");
        subscriptions_.emplace(next_subscription_, Subscription{std::move(event), callback});
        call.responder.succeed(std::to_string(next_subscription_++));
      } else if (key == "plugin:event|unlisten") {
        args.required_string("event");
        subscriptions_.erase(required_id(args, "eventId"));
        call.responder.succeed("null");
      } else if (key == "plugin:opener|open_url") {
        std::string url = args.required_string("url");
        if (auto refused = permissions::open_url_refusal(url, args.optional_string("with"))) {
          call.responder.fail(bridge::json_string(*refused));
        } else {
          open_url_for(std::move(url), std::move(call.responder));
        }
      } else if (key == "plugin:clipboard-manager|read_text") {
        read_clipboard_for(std::move(call.responder));
      } else if (key == "plugin:dialog|message") {
        show_message_for(args.required_string("message"), args.optional_string("title"),
                         std::move(call.responder));
      } else {
        call.responder.fail(bridge::json_string(tavlore_lib::command_not_found(key)));
      }
    } catch (const tavlore_lib::args::ArgsError& e) {
      call.responder.fail(bridge::json_string(e.what()));
    }
  }

  static std::uint64_t required_id(const tavlore_lib::args::Arguments& args, std::string_view key) {
    const velmora::json::Value& value = args.required(key);
    const std::uint64_t* id = value.get_if<std::uint64_t>();
    if (id == nullptr) args.reject(key, tavlore_lib::args::invalid_type(value, "u64"));
    return *id;
  }

  void open_url_for(std::string url, tavlore_lib::Responder responder) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      responder.succeed("null");
    } else {
      responder.fail(bridge::json_string(error->message));
      g_error_free(error);
    }
  }

  void read_clipboard_for(tavlore_lib::Responder responder) {
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<tavlore_lib::Responder> waiting(
              static_cast<tavlore_lib::Responder*>(data));
          if (text != nullptr) {
            waiting->succeed(bridge::json_string(text));
          } else {
            waiting->fail(bridge::json_string("The clipboard holds no text."));
          }
        },
        new tavlore_lib::Responder(std::move(responder)));
  }

  // A native message box; the call is answered once the user closes it.
  void show_message_for(const std::string& message, const std::optional<std::string>& title,
                        tavlore_lib::Responder responder) {
    GtkWidget* dialog = gtk_message_dialog_new(
        window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog),
                         title ? title->c_str() : std::string(config::PRODUCT_NAME).c_str());
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
          static_cast<tavlore_lib::Responder*>(data)->succeed("null");
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new tavlore_lib::Responder(std::move(responder)),
        [](gpointer data, GClosure*) { delete static_cast<tavlore_lib::Responder*>(data); },
        GConnectFlags{});
    gtk_widget_show(dialog);
  }

  // ---- file dialogs ----

  // Shows the chooser on the main thread and waits for the answer, with the
  // index of the type the user chose (or filters.size()).
  std::pair<DialogAnswer, std::size_t> file_dialog(GtkFileChooserAction action,
                                                   const std::vector<FileFilter>& filters,
                                                   const std::string& name) {
    using Result = std::pair<DialogAnswer, std::size_t>;
    if (stopping_ || g_main_context_is_owner(g_main_context_default()))
      return {DialogAnswer::cancelled(), 0};
    auto handover = std::make_shared<Handover<Result>>();
    run_on_main_thread([this, action, filters, name, handover] {
      open_chooser(action, filters, name, [handover](DialogAnswer answer, std::size_t filter) {
        handover->give(Result{std::move(answer), filter});
      });
    });
    return handover->wait(stopping_, Result{DialogAnswer::cancelled(), 0});
  }

  void open_chooser(GtkFileChooserAction action, const std::vector<FileFilter>& filters,
                    const std::string& name, std::function<void(DialogAnswer, std::size_t)> done) {
    if (stopping_) return done(DialogAnswer::cancelled(), 0);
    bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, window_, action, save ? "_Save" : "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* request = new DialogRequest{this, chooser, filters, {}, std::move(done)};
    for (const FileFilter& filter : filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const std::string& ext : filter.extensions)
        gtk_file_filter_add_pattern(gtk_filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), gtk_filter);
      request->gtk_filters.push_back(gtk_filter);
    }
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
      if (!name.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    }
    g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), request);
    open_dialogs_.insert(request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  static void on_chooser_response(GtkNativeDialog*, gint response, gpointer data) {
    auto* request = static_cast<DialogRequest*>(data);
    DialogAnswer answer = DialogAnswer::cancelled();
    std::size_t filter = request->filters.size();
    if (response == GTK_RESPONSE_ACCEPT) {
      answer = chosen_file(GTK_FILE_CHOOSER(request->chooser));
      GtkFileFilter* selected = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(request->chooser));
      for (std::size_t i = 0; i < request->gtk_filters.size(); ++i) {
        if (request->gtk_filters[i] == selected) filter = i;
      }
    }
    request->shell->finish_dialog(request, std::move(answer), filter);
  }

  static DialogAnswer chosen_file(GtkFileChooser* chooser) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    if (file == nullptr) return DialogAnswer::cancelled();
    gchar* path = g_file_get_path(file);
    DialogAnswer answer = DialogAnswer::cancelled();
    if (path != nullptr) {
      answer = DialogAnswer::chosen(path);
    } else {
      gchar* uri = g_file_get_uri(file);
      answer =
          DialogAnswer::unusable(std::string("The chosen file is not on this computer: ") + uri);
      g_free(uri);
    }
    g_free(path);
    g_object_unref(file);
    return answer;
  }

  void finish_dialog(DialogRequest* request, DialogAnswer answer, std::size_t filter) {
    if (open_dialogs_.erase(request) == 0) return;
    request->done(std::move(answer), filter);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(request->chooser));
    g_object_unref(request->chooser);
    delete request;
  }

  void cancel_open_dialogs() {
    while (!open_dialogs_.empty())
      finish_dialog(*open_dialogs_.begin(), DialogAnswer::cancelled(), 0);
  }

  // Asks, on the main thread, whether to replace an existing file.
  bool confirm_replace(const fs::path& path) {
    auto handover = std::make_shared<Handover<bool>>();
    run_on_main_thread([this, path, handover] {
      GtkWidget* dialog = gtk_message_dialog_new(
          window_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
          "A file named \u201c%s\u201d already exists. Do you want to replace it?",
          path.filename().c_str());
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace",
                             GTK_RESPONSE_ACCEPT, nullptr);
      g_signal_connect_data(
          dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            (*static_cast<std::shared_ptr<Handover<bool>>*>(data))
                ->give(response == GTK_RESPONSE_ACCEPT);
            gtk_widget_destroy(GTK_WIDGET(d));
          }),
          new std::shared_ptr(handover),
          [](gpointer data, GClosure*) {
            delete static_cast<std::shared_ptr<Handover<bool>>*>(data);
          },
          GConnectFlags{});
      gtk_widget_show(dialog);
    });
    return handover->wait(stopping_, false);
  }

  GtkApplication* app_;
  Context context_;
  std::vector<std::string> args_;
  RunOptions options_;
  std::string token_;
  GtkWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;  // the menu bar above the web view
  WebKitWebView* view_ = nullptr;
  std::set<DialogRequest*> open_dialogs_;
  // The page's event subscriptions by id: the event and the page's callback.
  struct Subscription {
    std::string event;
    std::uint64_t callback;
  };
  std::map<std::uint64_t, Subscription> subscriptions_;
  std::uint64_t next_subscription_ = 1;
  std::atomic<bool> stopping_ = false;
  int status_ = 0;
  // Last: it waits for its tasks, which use the members above, when it dies.
  tavlore_lib::Application core_;
};

// A second start hands its document, by the command-line rule, to the
// running application, or only brings its window forward.
void hand_over_to_running(GtkApplication* app, const std::vector<std::string>& args) {
  std::error_code error;
  if (args.size() >= 2 && !args[1].empty() && args[1].front() != '-' &&
      fs::exists(args[1], error)) {
    GFile* file = g_file_new_for_commandline_arg(args[1].c_str());
    g_application_open(G_APPLICATION(app), &file, 1, "");
    g_object_unref(file);
  } else {
    g_application_activate(G_APPLICATION(app));
  }
}

}  // namespace

int run(int argc, char** argv, const assets::AssetSet& page, RunOptions options) {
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
