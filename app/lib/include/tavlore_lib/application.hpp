#pragma once

// The application core as one object the window shell owns: its pending-file queue, the tasks its
// commands started, and the window-independent steps of start-up and exit that the shell calls
// from its main thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mirvel/io.hpp"
#include "tavlore_lib/pending_files.hpp"
#include "tavlore_lib/shell.hpp"

namespace tavlore_lib {

class PreparedOpen;

class Application {
 public:
  explicit Application(Shell& shell);
  // Waits for the tasks still under way (they use the shell and the queue), then removes the
  // media folder.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Shell& shell() { return shell_; }
  PendingFiles& pending_files() { return pending_files_; }

  // The body of the set-up hook, called once on the main thread when the event loop starts, after
  // the main window exists: starts telemetry, records "app_launched" with six settings, calls
  // install_menu, then queues the document named by the first argument after the program's path
  // (args is the whole argument vector) when it is not empty and does not begin with "-", whether
  // or not anything exists there: opening a path that names nothing shows the page's error. That
  // document starts converting at once, for the page's open of it to take over. A failure of
  // install_menu propagates to the caller, and nothing is queued then.
  void set_up(const std::vector<std::string>& args, const std::function<void()>& install_menu);

  // The system asks to open these URLs: each that is a local file URL goes to the queue, in order;
  // the others are skipped silently.
  void open_requested(const std::vector<std::string>& urls);

  // The exit event: the first call records "app_stopped", sends the queued usage events before
  // it returns and removes the media folder; later calls do nothing.
  void exit();

  // Runs the work on a thread of its own; the object waits for it before it dies.
  void spawn(std::function<void()> work);

  // The private folder into which opened DOCX files put their pictures: made on first use with
  // mkdtemp ("tavlore_" and random letters in the temporary folder, mode 0700) and shared by every
  // later open; removed at exit. A failure to make it is its I/O error.
  std::variant<std::filesystem::path, mirvel::io::IoError> media_dir();

  // The page's opens, numbered from 1 in the order their commands reach the application (on the
  // thread that dispatches them). The page shows the answer of its latest open only: the runs and
  // the document of an open that a later one has overtaken are no longer wanted.
  std::uint64_t begin_open() { return ++latest_open_; }
  bool is_latest_open(std::uint64_t open) const { return latest_open_ == open; }

  // The document on show, as the JSON text the page was sent, so that a save names it by its
  // number instead of sending the whole of it back. The document of open `open` takes the place of
  // the one held and is numbered `open`; that of an overtaken open is not held, and gets 0: the
  // page keeps the document it shows, which stays held.
  std::uint64_t hold_document(std::string ast_json, std::uint64_t open);
  // The held document of that number; null once another has taken its place.
  std::shared_ptr<const std::string> held_document(std::uint64_t number);
  // The page shows a document it holds itself (a paste): none is held.
  void release_document();

  // The open begun for the command line's document (see prepare_open), held until the page's
  // first open of a path takes it, whatever that path is: an open of another path lets it go.
  void keep_prepared_open(std::shared_ptr<PreparedOpen> open);
  std::shared_ptr<PreparedOpen> take_prepared_open();

 private:
  Shell& shell_;
  PendingFiles pending_files_;
  std::atomic<bool> exited_ = false;
  std::mutex tasks_lock_;
  std::condition_variable tasks_done_;
  std::size_t running_tasks_ = 0;
  std::mutex media_lock_;
  std::optional<std::filesystem::path> media_dir_;
  std::atomic<std::uint64_t> latest_open_ = 0;
  std::mutex held_lock_;
  std::uint64_t held_number_ = 0;
  std::shared_ptr<const std::string> held_;
  std::mutex prepared_lock_;
  std::shared_ptr<PreparedOpen> prepared_;
  void remove_media_dir();
};

// The local path of a file URL: the URL must have a hierarchical path and no host or the host
// "localhost" (the scheme is not examined); the path is its segments, each percent-decoded and
// preceded by "/". Invalid UTF-8 in the result becomes U+FFFD. Nothing when the URL has no such
// form.
std::optional<std::string> file_url_to_path(std::string_view url);

}  // namespace tavlore_lib
