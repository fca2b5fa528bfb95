// Sending the queue to a loopback HTTPS server started here: which answers delete or keep the
// batch, the exact request, certificate and host checks, and tracking from many threads while
// another thread sends.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mirvel/telemetry.hpp"
#include "mirvel/telemetry/https.hpp"
#include "mirvel/telemetry/storage.hpp"
#include "telemetry_fixture.hpp"

extern char** environ;

namespace mirvel::telemetry {
namespace {

using testing::read_file;
namespace json = velmora::json;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

// A self-signed certificate for the given subject alternative name, made with the openssl tool.
bool make_certificate(const fs::path& cert, const fs::path& key, const std::string& alt_name) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
      " -subj /CN=mirvel-test -addext subjectAltName=" +
      alt_name + " -keyout '" + key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// One https_server.py process; requests are recorded in its folder.
class Server {
 public:
  Server(const fs::path& cert, const fs::path& key, fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    set_mode("200");
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(MIRVEL_TEST_DATA) + "/https_server.py";
    std::vector<std::string> args{"python3", script, cert.string(), key.string(), folder_.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    port_ = read_port(out[0]);
    close(out[0]);
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  void set_mode(const std::string& mode) const { write_file(folder_ / "mode", mode); }

  struct Request {
    std::string method, path, content_type, body;
  };

  // The requests recorded so far, oldest first.
  std::vector<Request> requests() const {
    std::vector<fs::path> metas;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".meta") metas.push_back(entry.path());
    }
    std::sort(metas.begin(), metas.end());
    std::vector<Request> out;
    for (const fs::path& meta : metas) {
      std::string lines = read_file(meta);
      Request r;
      std::size_t a = lines.find('\n'), b = lines.find('\n', a + 1), c = lines.find('\n', b + 1);
      r.method = lines.substr(0, a);
      r.path = lines.substr(a + 1, b - a - 1);
      r.content_type = lines.substr(b + 1, c - b - 1);
      fs::path body = meta;
      r.body = read_file(body.replace_extension(".body"));
      out.push_back(std::move(r));
    }
    return out;
  }

  void forget_requests() const {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() != "") fs::remove(entry.path());
    }
  }

 private:
  // The first output line, waiting at most 20 seconds.
  static int read_port(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buffer[64];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<std::size_t>(got));
    }
    return line.find('\n') == std::string::npos ? 0 : std::atoi(line.c_str());
  }

  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class SenderTest : public testing::TelemetryTest {
 protected:
  static void SetUpTestSuite() {
    files_ = new TempDir;
    const fs::path base = files_->path();
    ASSERT_TRUE(make_certificate(base / "cert.pem", base / "key.pem", "IP:127.0.0.1"));
    ASSERT_TRUE(
        make_certificate(base / "other.pem", base / "other-key.pem", "DNS:example.invalid"));
    server_ = new Server(base / "cert.pem", base / "key.pem", base / "server");
    other_server_ = new Server(base / "other.pem", base / "other-key.pem", base / "other");
  }
  static void TearDownTestSuite() {
    delete server_;
    delete other_server_;
    delete files_;
  }

  void SetUp() override {
    testing::TelemetryTest::SetUp();
    ASSERT_TRUE(server_->running());
    ASSERT_TRUE(other_server_->running());
    server_->forget_requests();
    server_->set_mode("200");
    setenv("MIRVEL_TELEMETRY_HOST", server_->host().c_str(), 1);
    setenv("MIRVEL_TELEMETRY_CA_FILE", (files_->path() / "cert.pem").c_str(), 1);
    setenv("no_proxy", "127.0.0.1", 1);
  }

  void queue_lines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) ASSERT_FALSE(storage::append_event(line));
  }

  static TempDir* files_;
  static Server* server_;
  static Server* other_server_;
};

TempDir* SenderTest::files_ = nullptr;
Server* SenderTest::server_ = nullptr;
Server* SenderTest::other_server_ = nullptr;

TEST_F(SenderTest, ABatchIsPostedAsTheQueuedLinesJoinedByLineFeeds) {
  queue_lines({"{\"n\":1}", "{\"n\":\"\xC3\xA9\"}", "{\"n\":3}"});
  flush();
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v2/track");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(requests[0].body, "{\"n\":1}\n{\"n\":\"\xC3\xA9\"}\n{\"n\":3}");
  EXPECT_EQ(std::count(requests[0].body.begin(), requests[0].body.end(), '\n'), 2);
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_FALSE(fs::exists(sending()));
  flush();
  EXPECT_EQ(server_->requests().size(), 1u);  // nothing left to send
}

TEST_F(SenderTest, TheAnswerDecidesWhetherTheBatchIsKept) {
  struct Row {
    const char* mode;
    bool kept;
  };
  const Row rows[] = {
      {"200", false}, {"204", false}, {"redirect", false}, {"400", false},
      {"499", false}, {"500", true},  {"503", true},
  };
  for (const Row& row : rows) {
    storage::clear_buffer();
    server_->forget_requests();
    server_->set_mode(row.mode);
    queue_lines({"{\"mode\":1}"});
    flush();
    EXPECT_EQ(server_->requests().size(), 1u) << row.mode;  // a redirect is not followed
    EXPECT_EQ(fs::exists(sending()), row.kept) << row.mode;
  }
}

TEST_F(SenderTest, AKeptBatchIsSentFirstBeforeNewerEvents) {
  server_->set_mode("503");
  queue_lines({"old1", "old2"});
  flush();
  queue_lines({"new"});
  server_->set_mode("200");
  flush();
  flush();
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, "old1\nold2");
  EXPECT_EQ(requests[1].body, "old1\nold2");
  EXPECT_EQ(requests[2].body, "new");
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_FALSE(fs::exists(sending()));
}

// The server never answers and holds the connection open, so the flush
// returning at all shows the sender's own time-out; the batch it could not
// deliver stays for the next flush.
TEST_F(SenderTest, NoAnswerWithinFiveSecondsKeepsTheBatch) {
  server_->set_mode("hang");
  queue_lines({"slow"});
  flush();
  EXPECT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(storage::read_lines(sending()), (std::vector<std::string>{"slow"}));
}

TEST_F(SenderTest, NoConnectionKeepsTheBatch) {
  setenv("MIRVEL_TELEMETRY_HOST", "127.0.0.1:9", 1);
  queue_lines({"refused"});
  flush();
  EXPECT_EQ(storage::read_lines(sending()), (std::vector<std::string>{"refused"}));
}

TEST_F(SenderTest, AnUntrustedCertificateIsRefused) {
  unsetenv("MIRVEL_TELEMETRY_CA_FILE");
  queue_lines({"untrusted"});
  flush();
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(storage::read_lines(sending()), (std::vector<std::string>{"untrusted"}));
}

TEST_F(SenderTest, ACertificateForAnotherHostIsRefused) {
  other_server_->forget_requests();
  setenv("MIRVEL_TELEMETRY_HOST", other_server_->host().c_str(), 1);
  setenv("MIRVEL_TELEMETRY_CA_FILE", (files_->path() / "other.pem").c_str(), 1);
  queue_lines({"mismatch"});
  flush();
  EXPECT_TRUE(other_server_->requests().empty());
  EXPECT_EQ(storage::read_lines(sending()), (std::vector<std::string>{"mismatch"}));
}

TEST_F(SenderTest, NothingIsSentWithoutHostOrKeyOrAfterOptOut) {
  struct Row {
    const char* name;
    const char* host;  // null: the test server
    const char* key;
    bool marker;
  };
  const Row rows[] = {
      {"no host", "", testing::TEST_KEY, false},
      {"no key", nullptr, "", false},
      {"opted out", nullptr, testing::TEST_KEY, true},
  };
  for (const Row& row : rows) {
    storage::clear_buffer();
    setenv("MIRVEL_TELEMETRY_HOST", row.host ? row.host : server_->host().c_str(), 1);
    setenv("MIRVEL_TELEMETRY_KEY", row.key, 1);
    queue_lines({"held"});
    if (row.marker) write_file(marker(), "");
    flush();
    EXPECT_TRUE(server_->requests().empty()) << row.name;
    EXPECT_TRUE(fs::exists(queue())) << row.name;
    fs::remove(marker());
  }
}

TEST_F(SenderTest, OptingOutSendsTheOptOutEventAndNothingAfterIt) {
  track("before", {});
  set_enabled(false);
  track("after", {});
  flush();
  EXPECT_TRUE(testing::wait_for_flush_threads());
  std::vector<std::string> names;
  for (const auto& request : server_->requests()) {
    std::size_t start = 0;
    while (start <= request.body.size()) {
      const std::size_t end = std::min(request.body.find('\n', start), request.body.size());
      names.push_back(testing::event_name_of(request.body.substr(start, end - start)));
      start = end + 1;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"before", "telemetry_disabled"}));
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_FALSE(fs::exists(sending()));
}

TEST_F(SenderTest, TrackingFromEightThreadsWhileAnotherFlushesLosesAndRepeatsNothing) {
  constexpr int THREADS = 8;
  constexpr int EVENTS = 40;
  std::atomic<bool> tracking_done = false;
  std::thread flusher([&] {
    for (int i = 0; i < 200 && !tracking_done; ++i) {
      flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::thread> trackers;
  for (int t = 0; t < THREADS; ++t) {
    trackers.emplace_back([t] {
      for (int i = 0; i < EVENTS; ++i) {
        json::Object properties;
        properties.set("seq", json::Value(std::to_string(t) + "-" + std::to_string(i)));
        track("concurrent", std::move(properties));
      }
    });
  }
  for (auto& tracker : trackers) tracker.join();
  tracking_done = true;
  flusher.join();
  ASSERT_TRUE(testing::wait_for_flush_threads());
  flush();

  std::map<std::string, int> seen;
  for (const auto& request : server_->requests()) {
    std::size_t start = 0;
    while (start <= request.body.size()) {
      const std::size_t end = std::min(request.body.find('\n', start), request.body.size());
      const json::Object properties =
          testing::properties_of(request.body.substr(start, end - start));
      if (const json::Value* seq = properties.find("seq")) seen[std::get<std::string>(*seq)] += 1;
      start = end + 1;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * EVENTS));
  for (const auto& [seq, count] : seen) EXPECT_EQ(count, 1) << seq;
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_FALSE(fs::exists(sending()));
}

// Whether a library whose file name contains the text is mapped into this process.
bool mapped(const std::string& name) {
  return read_file("/proc/self/maps").find(name) != std::string::npos;
}

TEST(HttpsClient, IsLoadedOnlyWhenNeeded) {
  // Under CTest each test runs in a process of its own; run together, an earlier send loads it.
  if (mapped("libcurl")) GTEST_SKIP() << "an earlier test of this process has sent";
  EXPECT_FALSE(https::check_client(https::CLIENT_LIBRARY));
  EXPECT_TRUE(mapped("libcurl"));
}

TEST(HttpsClient, AMissingOrWrongLibraryIsSaidClearly) {
  const auto missing = https::check_client("libmirvel-no-such-client.so.4");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->rfind("the HTTPS client cannot be loaded: libmirvel-no-such-client.so.4", 0),
            0u)
      << *missing;
  EXPECT_EQ(https::check_client("libz.so.1"), "the HTTPS client libz.so.1 lacks curl_global_init");
}

}  // namespace
}  // namespace mirvel::telemetry
