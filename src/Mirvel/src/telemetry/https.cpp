#include "mirvel/telemetry/https.hpp"

// The functions are called through pointers taken from the loaded library, so the checking
// macros that wrap curl_easy_setopt must stay off.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

#include "velmora/shared_library.hpp"

namespace mirvel::telemetry::https {
namespace {

// The functions of the client that the sender calls.
struct Client {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// Loads the client library, or says why it cannot be used.
std::variant<Client, std::string> load_client(const char* library) {
  auto opened = velmora::shared_library::open(library);
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return "the HTTPS client cannot be loaded: " + *reason;
  }
  velmora::shared_library::Binder binder(std::get<void*>(opened));
  Client client;
  binder.take(client.global_init, "curl_global_init");
  binder.take(client.easy_init, "curl_easy_init");
  binder.take(client.easy_setopt, "curl_easy_setopt");
  binder.take(client.easy_perform, "curl_easy_perform");
  binder.take(client.easy_getinfo, "curl_easy_getinfo");
  binder.take(client.easy_cleanup, "curl_easy_cleanup");
  binder.take(client.slist_append, "curl_slist_append");
  binder.take(client.slist_free_all, "curl_slist_free_all");
  if (binder.missing() != nullptr) {
    return std::string("the HTTPS client ") + library + " lacks a function it needs";
  }
  return client;
}

// The client loaded from CLIENT_LIBRARY on the first send, or why it cannot be. libcurl's global
// set-up is not thread-safe, so it runs here, once; neither it nor the loading is ever undone,
// since detached flush threads may still send while the process exits.
const std::variant<Client, std::string>& process_client() {
  static const auto* client = [] {
    auto* loaded = new std::variant<Client, std::string>(load_client(CLIENT_LIBRARY));
    if (auto* ready = std::get_if<Client>(loaded)) {
      if (ready->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *loaded = std::string(CLIENT_LIBRARY) + " could not be set up";
      }
    }
    if (auto* error = std::get_if<std::string>(loaded)) {
      std::fprintf(stderr, "mirvel: usage telemetry is not sent: %s\n", error->c_str());
    }
    return loaded;
  }();
  return *client;
}

}  // namespace

std::optional<std::string> check_client(const char* library) {
  auto loaded = load_client(library);
  if (auto* error = std::get_if<std::string>(&loaded)) return std::move(*error);
  return std::nullopt;
}

std::optional<long> post_json(const std::string& url, const std::string& body,
                              const std::string& ca_file) {
  const auto* client = std::get_if<Client>(&process_client());
  if (client == nullptr) return std::nullopt;
  const Client& c = *client;
  std::unique_ptr<CURL, void (*)(CURL*)> handle(c.easy_init(), c.easy_cleanup);
  if (!handle) return std::nullopt;
  CURL* curl = handle.get();

  // "Expect:" keeps curl from waiting for a "100 Continue" before sending larger bodies.
  curl_slist* headers = c.slist_append(nullptr, "Content-Type: application/json");
  if (headers != nullptr) headers = c.slist_append(headers, "Expect:");
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> header_list(headers, c.slist_free_all);
  if (!header_list) return std::nullopt;

  bool ok = c.easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(body.size())) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get()) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_TIMEOUT, TIMEOUT_SECONDS) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard) == CURLE_OK;
  if (ok && !ca_file.empty()) {
    ok = c.easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str()) == CURLE_OK &&
         c.easy_setopt(curl, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  if (!ok || c.easy_perform(curl) != CURLE_OK) return std::nullopt;

  long status = 0;
  if (c.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0) {
    return std::nullopt;
  }
  return status;
}

}  // namespace mirvel::telemetry::https
