#pragma once

// The command bridge on the shell's side: it injects the bridge script with
// this run's token, takes every message of the page, checks it against the
// permission list, runs the granted built-in commands itself and hands the
// application's commands to the dispatcher, and delivers events to the
// page's subscriptions. Every call is answered exactly once, on the main
// thread. Events reach the page in their order, those that arrive while the
// page's callbacks still run on earlier ones held back until they have
// finished, then handed on together: a callback that returns a promise (the
// first run of a document's blocks, until it is painted) holds back the
// events after it, so that a burst of them does not keep the page from
// painting.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs.hpp"
#include "heap_settling.hpp"
#include "tavlore/gtk_shell.hpp"
#include "tavlore_lib/application.hpp"
#include "tavlore_lib/args.hpp"
#include "tavlore_lib/shell.hpp"
#include "window.hpp"

namespace tavlore {

class PageBridge {
 public:
  PageBridge(tavlore_lib::Application& core, const MainWindow& window, Dialogs& dialogs,
             std::function<void(const AnsweredCall&)> on_answer,
             std::function<void(std::string_view, std::uint64_t)> on_event);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // A new content manager (the caller's reference) that carries the bridge
  // script and then the extra script, when there is one, into the page.
  WebKitUserContentManager* content_manager(const std::string& extra_script);

  // Forgets the subscriptions of the view's page, and the events held for it,
  // whenever a new page session starts.
  void watch(WebKitWebView* view);

  // Main thread: hands the event to every subscription of the page on show,
  // once the page's callbacks of the events before it have finished; dropped
  // when no page is on show then.
  void deliver(std::string event, std::string payload_json);

 private:
  class PendingReply;
  struct PageCall;
  struct Subscription {
    std::string event;
    std::uint64_t callback;
  };
  struct Event {
    std::string name;
    std::string payload_json;
  };

  void hand_on_held();
  static void on_delivered(GObject* view, GAsyncResult* result, gpointer call);
  void forget_page_session();

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  tavlore_lib::Responder responder(std::shared_ptr<PendingReply> pending, std::string command,
                                   std::string args);
  void handle(tavlore_lib::Invocation call, bool from_page);
  void run_builtin(tavlore_lib::Invocation call);
  static std::uint64_t required_id(const tavlore_lib::args::Arguments& args, std::string_view key);
  void open_url_for(std::string url, tavlore_lib::Responder responder);
  void read_clipboard_for(tavlore_lib::Responder responder);

  tavlore_lib::Application& core_;
  const MainWindow& window_;
  Dialogs& dialogs_;
  std::function<void(const AnsweredCall&)> on_answer_;
  std::function<void(std::string_view, std::uint64_t)> on_event_;
  std::uint64_t event_calls_ = 0;  // the page calls that handed events on
  std::string token_;
  // The page's event subscriptions by id: the event and the page's callback.
  std::map<std::uint64_t, Subscription> subscriptions_;
  std::uint64_t next_subscription_ = 1;
  // The events held back, and whether the page's call with earlier ones still
  // runs; the calls of this page session carry `calls_`, cancelled when the
  // session (or the bridge) ends, so that a late end of one is ignored.
  std::deque<Event> held_;
  bool calling_ = false;
  GCancellable* calls_ = g_cancellable_new();
  // Trims the heap once the answers and events have gone quiet.
  HeapSettling settling_;
};

}  // namespace tavlore
