#include "page_bridge.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "main_thread.hpp"
#include "tavlore/bridge.hpp"
#include "tavlore/config.hpp"
#include "tavlore/permissions.hpp"
#include "tavlore_lib/commands.hpp"
#include "tavlore_lib/identity.hpp"
#include "velmora/json.hpp"
#include "web_view.hpp"

namespace tavlore {
namespace {

constexpr const char* MESSAGE_CHANNEL = "tavlore";

std::string text_property(JSCValue* message, const char* name) {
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

bool flag_property(JSCValue* message, const char* name) {
  JSCValue* value = jsc_value_object_get_property(message, name);
  bool flag = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  g_object_unref(value);
  return flag;
}

}  // namespace

// One call of the page handing it an event, and the page session it belongs to.
struct PageBridge::PageCall {
  PageBridge* bridge;
  GCancellable* session;
};

// One message of the page waiting for its answer. The answer goes back on the
// main thread, once; later answers are dropped.
class PageBridge::PendingReply {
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

PageBridge::PageBridge(tavlore_lib::Application& core, const MainWindow& window, Dialogs& dialogs,
                       std::function<void(const AnsweredCall&)> on_answer,
                       std::function<void(std::string_view, std::uint64_t)> on_event)
    : core_(core),
      window_(window),
      dialogs_(dialogs),
      on_answer_(std::move(on_answer)),
      on_event_(std::move(on_event)) {
  gchar* token = g_uuid_string_random();
  token_ = token;
  g_free(token);
}

PageBridge::~PageBridge() {
  g_cancellable_cancel(calls_);
  g_object_unref(calls_);
}

WebKitUserContentManager* PageBridge::content_manager(const std::string& extra_script) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, MESSAGE_CHANNEL,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tavlore", G_CALLBACK(on_message),
                   this);
  web_view::add_page_script(content, bridge::script(token_));
  if (!extra_script.empty()) web_view::add_page_script(content, extra_script);
  return content;
}

void PageBridge::watch(WebKitWebView* view) {
  // A new page session starts without subscriptions: the old callbacks are gone.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED)
                       static_cast<PageBridge*>(self)->forget_page_session();
                   }),
                   this);
}

void PageBridge::forget_page_session() {
  subscriptions_.clear();
  held_.clear();
  calling_ = false;
  g_cancellable_cancel(calls_);
  g_object_unref(calls_);
  calls_ = g_cancellable_new();
}

void PageBridge::deliver(std::string event, std::string payload_json) {
  held_.push_back(Event{std::move(event), std::move(payload_json)});
  hand_on_held();
}

// Hands the held events to the page in one call, unless a call is still
// running: the JSON text of an array of {"callback":…,"event":…,"id":…,
// "payload":…} for each of the events' subscriptions in order, which the page
// takes in order, waiting on a callback's promise before the rest. A call
// takes events up to HAND_ON_CHARS of their payloads (one at least): a call
// for each of a long document's runs kept it from showing whole for seconds
// longer, and one call of all those held during the first run's paint (some
// megabytes of text) left the web process holding more after each open.
void PageBridge::hand_on_held() {
  constexpr std::size_t HAND_ON_CHARS = 1 << 20;
  WebKitWebView* view = window_.view();
  if (calling_ || held_.empty()) return;
  if (view == nullptr || !web_view::showing_page(view)) {
    held_.clear();
    return;
  }
  std::string events = "[";
  std::size_t taken = 0;
  ++event_calls_;
  for (std::size_t chars = 0; taken < held_.size() && (taken == 0 || chars < HAND_ON_CHARS);) {
    const Event& event = held_[taken++];
    chars += event.payload_json.size();
    if (on_event_) on_event_(event.name, event_calls_);
    for (const auto& [id, subscription] : subscriptions_) {
      if (subscription.event != event.name) continue;
      if (events.size() > 1) events += ',';
      events += "{\"callback\":" + std::to_string(subscription.callback) + ",\"event\":";
      velmora::json::append_string(events, event.name);
      // Appended piece by piece: a payload can be megabytes of text.
      events += ",\"id\":" + std::to_string(id) + ",\"payload\":";
      events += event.payload_json;
      events += '}';
    }
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
  events += ']';
  // A string argument must be UTF-8; the payloads' bytes are JSON text from the core.
  gchar* text = g_utf8_make_valid(events.data(), static_cast<gssize>(events.size()));
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "events", g_variant_new_take_string(text));
  // Held by a reference of our own: WebKit only adds one to the floating
  // variant, which then kept every call's events, the whole of each
  // document's text open after open.
  GVariant* call_arguments = g_variant_ref_sink(g_variant_dict_end(&arguments));
  calling_ = true;
  webkit_web_view_call_async_javascript_function(
      view, bridge::EVENT_FUNCTION.data(), static_cast<gssize>(bridge::EVENT_FUNCTION.size()),
      call_arguments, nullptr, nullptr, calls_, on_delivered,
      new PageCall{this, G_CANCELLABLE(g_object_ref(calls_))});
  g_variant_unref(call_arguments);
}

// The end of the page's call (its failure too): the events held meanwhile go
// on. A call of an ended page session, or of a bridge that is gone, is
// ignored.
void PageBridge::on_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PageCall> call(static_cast<PageCall*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  const bool ended = g_cancellable_is_cancelled(call->session);
  g_object_unref(call->session);
  if (ended) return;
  call->bridge->calling_ = false;
  call->bridge->hand_on_held();
  if (!call->bridge->calling_) call->bridge->settling_.after_work();
}

// One call of the page: {token, command, args, bytes}. It is answered
// exactly once, on the main thread.
gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  bool is_object = jsc_value_is_object(message);
  std::string command = is_object ? text_property(message, "command") : std::string();
  std::string args = is_object ? text_property(message, "args") : std::string();
  bool bytes = is_object && flag_property(message, "bytes");
  bool from_page = is_object && text_property(message, "token") == bridge->token_ &&
                   web_view::showing_page(bridge->window_.view());
  bridge->handle(tavlore_lib::Invocation{command, args.empty() && !bytes ? "{}" : args, bytes,
                                         bridge->responder(pending, command, args)},
                 from_page);
  return TRUE;
}

tavlore_lib::Responder PageBridge::responder(std::shared_ptr<PendingReply> pending,
                                             std::string command, std::string args) {
  return tavlore_lib::Responder([this, pending, command, args](bool ok, std::string json) {
    main_thread::post([this, pending, command, args, ok, json] {
      if (on_answer_) on_answer_(AnsweredCall{command, args, ok, json});
      pending->send(bridge::answer(ok, json));
      settling_.after_work();
    });
  });
}

void PageBridge::handle(tavlore_lib::Invocation call, bool from_page) {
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
void PageBridge::run_builtin(tavlore_lib::Invocation call) {
  std::string_view key = call.command;
  std::string name(key.substr(key.find('|') + 1));
  try {
    tavlore_lib::args::Arguments args(name, call.args_json, call.bytes_payload);
    if (key == "plugin:app|version") {
      call.responder.succeed(bridge::json_string(tavlore_lib::APP_VERSION));
    } else if (key == "plugin:window|title") {
      call.responder.succeed(bridge::json_string(gtk_window_get_title(window_.gtk_window())));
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
      dialogs_.show_message(args.required_string("message"), args.optional_string("title"),
                            std::move(call.responder));
    } else {
      call.responder.fail(bridge::json_string(tavlore_lib::command_not_found(key)));
    }
  } catch (const tavlore_lib::args::ArgsError& e) {
    call.responder.fail(bridge::json_string(e.what()));
  }
}

std::uint64_t PageBridge::required_id(const tavlore_lib::args::Arguments& args,
                                      std::string_view key) {
  const velmora::json::Value& value = args.required(key);
  const std::uint64_t* id = value.get_if<std::uint64_t>();
  if (id == nullptr) args.reject(key, tavlore_lib::args::invalid_type(value, "u64"));
  return *id;
}

void PageBridge::open_url_for(std::string url, tavlore_lib::Responder responder) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    responder.succeed("null");
  } else {
    responder.fail(bridge::json_string(error->message));
    g_error_free(error);
  }
}

void PageBridge::read_clipboard_for(tavlore_lib::Responder responder) {
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<tavlore_lib::Responder> waiting(static_cast<tavlore_lib::Responder*>(data));
        if (text != nullptr) {
          waiting->succeed(bridge::json_string(text));
        } else {
          waiting->fail(bridge::json_string("The clipboard holds no text."));
        }
      },
      new tavlore_lib::Responder(std::move(responder)));
}

}  // namespace tavlore
