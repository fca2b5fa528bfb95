#include "mirvel/telemetry/https.hpp"

#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

#include "loaded/client_library.hpp"

namespace mirvel::telemetry::https {
namespace {

using Client = client_library::Functions;

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

// The client loaded from CLIENT_LIBRARY on the first send, or why it cannot be. libcurl's global
// set-up is not thread-safe, so it runs here, once; neither it nor the loading is ever undone,
// since detached flush threads may still send while the process exits.
const std::variant<Client, std::string>& process_client() {
  static const auto* client = [] {
    auto* loaded = new std::variant<Client, std::string>(client_library::load(CLIENT_LIBRARY));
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
  auto loaded = client_library::load(library);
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
