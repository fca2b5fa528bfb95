#pragma once

// The window shell as the application core sees it: the few services of the window, its web view
// and the desktop that the commands and the start-up and exit steps need. The GTK shell of the
// `tavlore` program implements it; the tests use a scriptable fake. Nothing here names a window
// toolkit.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavlore_lib {

// One named choice of file types of a file dialog: "Markdown" with {"md"}. Extensions are given
// without the leading dot.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  bool operator==(const FileFilter&) const = default;
};

// What the user did with a file dialog: cancelled it (no path), chose a local path, or chose
// something the dialog could not turn into a local path, with the dialog's description of why.
class DialogAnswer {
 public:
  static DialogAnswer cancelled() { return DialogAnswer(); }
  static DialogAnswer chosen(std::filesystem::path path) {
    DialogAnswer answer;
    answer.path_ = std::move(path);
    return answer;
  }
  static DialogAnswer unusable(std::string description) {
    DialogAnswer answer;
    answer.unusable_ = std::move(description);
    return answer;
  }

  bool is_cancelled() const { return !path_ && !unusable_; }
  // The chosen path; nothing when cancelled or unusable.
  const std::optional<std::filesystem::path>& path() const { return path_; }
  // Why the choice gave no local path; nothing when cancelled or chosen.
  const std::optional<std::string>& unusable() const { return unusable_; }

 private:
  DialogAnswer() = default;
  std::optional<std::filesystem::path> path_;
  std::optional<std::string> unusable_;
};

// The window shell's services. The application may call every member from any thread: the shell
// marshals to its main thread what must run there.
class Shell {
 public:
  virtual ~Shell() = default;

  // Emits an application-wide event to every listener of the page. The payload is JSON text
  // ("null" for none). Returns false when the event could not be delivered; callers ignore it.
  virtual bool emit(std::string_view event, std::string payload_json) = 0;

  // Runs the work on the main thread, after the call has returned (never inside it).
  virtual void run_on_main_thread(std::function<void()> work) = 0;

  // Shows a single-file open dialog with these filters (in order; no title, no starting folder)
  // and blocks the calling thread until the user answers. Called from a task thread, never from
  // the main thread. When the shell shuts down, a dialog still waiting must answer cancelled:
  // the application waits for its tasks before it goes.
  virtual DialogAnswer pick_file_to_open(const std::vector<FileFilter>& filters) = 0;

  // Shows a save dialog with these filters, pre-filled with the suggested file name, and blocks
  // the calling thread until the user answers. Called from a task thread.
  virtual DialogAnswer pick_file_to_save(const std::vector<FileFilter>& filters,
                                         const std::string& suggested_name) = 0;

  // The clipboard's text; nothing when it holds no text.
  virtual std::optional<std::string> clipboard_text() = 0;

  // Opens a URL (http, https, mailto, tel) with the system's default handler. Returns false when
  // no handler took it.
  virtual bool open_url(const std::string& url) = 0;

  // The application's resource folder (where its data files such as the acknowledgments are).
  virtual std::filesystem::path resource_dir() = 0;
};

// Takes the one answer of one command invocation: success with a JSON value, or failure with a
// JSON value, each as JSON text. The first answer is handed to the shell's reply function; any
// later one is dropped, so a call is never answered twice. It may be called from any thread (task
// commands answer on their worker thread). A responder destroyed unanswered answers nothing.
class Responder {
 public:
  using Reply = std::function<void(bool ok, std::string json)>;

  Responder() = default;
  explicit Responder(Reply reply) : reply_(std::move(reply)) {}
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void succeed(std::string json) { answer(true, std::move(json)); }
  void fail(std::string json) { answer(false, std::move(json)); }
  bool answered() const { return !reply_; }

 private:
  void answer(bool ok, std::string json) {
    if (!reply_) return;
    Reply reply = std::move(reply_);
    reply_ = nullptr;
    reply(ok, std::move(json));
  }

  Reply reply_;
};

// One command invocation of the page, as the shell hands it to the dispatcher.
struct Invocation {
  // The command name exactly as the page sent it.
  std::string command;
  // The argument object as JSON text ("{}" when the page sent none).
  std::string args_json = "{}";
  // True when the page sent raw bytes instead of an argument object; args_json is then unused.
  bool bytes_payload = false;
  Responder responder;
};

// The shell's rejection text for a command the dispatcher does not know.
inline std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace tavlore_lib
