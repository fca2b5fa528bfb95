#include "tavlore_lib/application.hpp"

#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "mirvel/encoding.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/identity.hpp"
#include "tavlore_lib/opening.hpp"
#include "tavlore_lib/prepared_open.hpp"
#include "tavlore_lib/storage.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

namespace {

// The six settings that "app_launched" reports (the media folder is left out).
json::Object launch_properties(const storage::Settings& settings) {
  json::Object properties;
  for (const storage::Field& field : storage::FIELDS) {
    if (field.member == &storage::Settings::media_path) continue;
    properties.set("s_" + std::string(field.name), json::Value(settings.*field.member));
  }
  return properties;
}

// The document named on the command line: the first argument after the program's own path, unless
// it is empty or begins with "-". A path that names nothing, or nothing readable, is queued too:
// the page's open of it then shows why it failed, where ignoring it would show no document and
// no reason.
std::optional<std::string> command_line_document(const std::vector<std::string>& args) {
  if (args.size() < 2) return std::nullopt;
  const std::string& candidate = args[1];
  if (candidate.empty() || candidate.front() == '-') return std::nullopt;
  return candidate;
}

bool is_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

bool is_localhost(std::string_view host) {
  constexpr std::string_view LOCALHOST = "localhost";
  if (host.size() != LOCALHOST.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(host[i])) != LOCALHOST[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes a URL segment stands for: each "%" with two hexadecimal digits is one byte; any other
// "%" stays as it is.
std::string percent_decode(std::string_view segment) {
  std::string bytes;
  bytes.reserve(segment.size());
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size()) {
      const int high = hex_value(segment[i + 1]);
      const int low = hex_value(segment[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(segment[i]);
  }
  return bytes;
}

// The segments of a URL path ("/a/./b/../c" gives a, c): "." segments dropped and ".." taking
// the one before it away, as URL parsing resolves them.
std::vector<std::string_view> path_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 1;  // past the leading "/"
  while (true) {
    const std::size_t end = path.find('/', start);
    const std::string_view segment =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (end == std::string_view::npos) segments.emplace_back();
    } else if (segment == ".") {
      if (end == std::string_view::npos) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return segments;
}

}  // namespace

Application::Application(Shell& shell) : shell_(shell) {}

Application::~Application() {
  {
    std::unique_lock guard(tasks_lock_);
    tasks_done_.wait(guard, [this] { return running_tasks_ == 0; });
  }
  remove_media_dir();
}

void Application::set_up(const std::vector<std::string>& args,
                         const std::function<void()>& install_menu) {
  mirvel::telemetry::init(TELEMETRY_CLIENT, TELEMETRY_VERSION);
  mirvel::telemetry::track("app_launched", launch_properties(storage::get_settings()));
  install_menu();
  if (std::optional<std::string> document = command_line_document(args)) {
    prepare_open(*this, *document);
    push_or_emit(pending_files_, shell_, std::move(*document));
  }
}

void Application::open_requested(const std::vector<std::string>& urls) {
  for (const std::string& url : urls) {
    if (std::optional<std::string> path = file_url_to_path(url)) {
      push_or_emit(pending_files_, shell_, std::move(*path));
    }
  }
}

void Application::exit() {
  if (exited_.exchange(true)) return;
  mirvel::telemetry::track("app_stopped", {});
  mirvel::telemetry::flush();
  remove_media_dir();
}

std::variant<std::filesystem::path, mirvel::io::IoError> Application::media_dir() {
  std::lock_guard guard(media_lock_);
  if (!media_dir_) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tavlore_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return mirvel::io::IoError::from_errno(errno);
    media_dir_ = pattern;
  }
  return *media_dir_;
}

std::uint64_t Application::hold_document(std::string ast_json, std::uint64_t open) {
  auto text = std::make_shared<const std::string>(std::move(ast_json));
  std::lock_guard guard(held_lock_);
  if (!is_latest_open(open)) return 0;
  held_number_ = open;
  held_ = std::move(text);
  return open;
}

std::shared_ptr<const std::string> Application::held_document(std::uint64_t number) {
  std::lock_guard guard(held_lock_);
  return number != 0 && number == held_number_ ? held_ : nullptr;
}

void Application::release_document() {
  std::lock_guard guard(held_lock_);
  held_number_ = 0;
  held_.reset();
}

void Application::keep_prepared_open(std::shared_ptr<PreparedOpen> open) {
  std::lock_guard guard(prepared_lock_);
  prepared_ = std::move(open);
}

std::shared_ptr<PreparedOpen> Application::take_prepared_open() {
  std::lock_guard guard(prepared_lock_);
  return std::exchange(prepared_, nullptr);
}

void Application::remove_media_dir() {
  std::lock_guard guard(media_lock_);
  if (!media_dir_) return;
  std::error_code error;
  std::filesystem::remove_all(*media_dir_, error);
  media_dir_.reset();
}

void Application::spawn(std::function<void()> work) {
  {
    std::lock_guard guard(tasks_lock_);
    ++running_tasks_;
  }
  std::thread([this, work = std::move(work)] {
    work();
    std::lock_guard guard(tasks_lock_);
    if (--running_tasks_ == 0) tasks_done_.notify_all();
  }).detach();
}

std::optional<std::string> file_url_to_path(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || !is_scheme(url.substr(0, colon))) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t path_start = rest.find('/');
    std::string_view authority = rest.substr(0, path_start);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    authority = authority.substr(0, authority.find(':'));
    if (!authority.empty() && !is_localhost(authority)) return std::nullopt;
    rest = path_start == std::string_view::npos ? std::string_view("/") : rest.substr(path_start);
  } else if (!rest.starts_with("/")) {
    return std::nullopt;  // an opaque path, as in mailto:someone
  }
  std::string bytes;
  for (std::string_view segment : path_segments(rest)) {
    bytes.push_back('/');
    bytes += percent_decode(segment);
  }
  return mirvel::encoding::decode_lossy(bytes);
}

}  // namespace tavlore_lib
