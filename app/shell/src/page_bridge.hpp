#pragma once

// The command bridge on the shell's side: it injects the bridge script with
// this run's token, takes every message of the page, checks it against the
// permission list, runs the granted built-in commands itself and hands the
// application's commands to the dispatcher, and delivers events to the
// page's subscriptions. Every call is answered exactly once, on the main
// thread.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dialogs.hpp"
#include "tavlore/gtk_shell.hpp"
#include "tavlore_lib/application.hpp"
#include "tavlore_lib/args.hpp"
#include "tavlore_lib/shell.hpp"
#include "window.hpp"

namespace tavlore {

class PageBridge {
 public:
  PageBridge(tavlore_lib::Application& core, const MainWindow& window, Dialogs& dialogs,
             std::function<void(const AnsweredCall&)> on_answer);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // A new content manager (the caller's reference) that carries the bridge
  // script and then the extra script, when there is one, into the page.
  WebKitUserContentManager* content_manager(const std::string& extra_script);

  // Forgets the subscriptions of the view's page whenever a new page session starts.
  void watch(WebKitWebView* view);

  // Main thread: hands the event to every subscription of the page on show.
  void deliver(const std::string& event, const std::string& payload_json);

 private:
  class PendingReply;
  struct Subscription {
    std::string event;
    std::uint64_t callback;
  };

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
  std::string token_;
  // The page's event subscriptions by id: the event and the page's callback.
  std::map<std::uint64_t, Subscription> subscriptions_;
  std::uint64_t next_subscription_ = 1;
};

}  // namespace tavlore
