#pragma once

// The HTTPS client of the telemetry sender: libcurl, loaded only when a send happens, so that a
// run that sends nothing never maps it (and the dozens of libraries it pulls in).

#include <optional>
#include <string>

namespace mirvel::telemetry::https {

// Seconds a whole request may take.
inline constexpr long TIMEOUT_SECONDS = 5;

// The shared library of the client, as the system's package installs it.
inline constexpr const char* CLIENT_LIBRARY = "libcurl.so.4";

// Why the client library cannot be used (it is missing, or lacks a function the sender calls),
// or nothing when it loads. A loaded library stays loaded for the rest of the process.
std::optional<std::string> check_client(const char* library);

// POSTs the body with "Content-Type: application/json" to the https URL: certificate and host
// name verified (against the certificates of `ca_file` when it is not empty, else the system's),
// redirects not followed, the response body not read. The response status, or nothing when no
// response came (name lookup, connection, TLS or time-out failure, or no client library: that
// one is said once on the standard error).
std::optional<long> post_json(const std::string& url, const std::string& body,
                              const std::string& ca_file);

}  // namespace mirvel::telemetry::https
