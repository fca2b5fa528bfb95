#pragma once

// The HTTPS client of the telemetry sender.

#include <optional>
#include <string>

namespace mirvel::telemetry::https {

// Seconds a whole request may take.
inline constexpr long TIMEOUT_SECONDS = 5;

// POSTs the body with "Content-Type: application/json" to the https URL: certificate and host
// name verified (against the certificates of `ca_file` when it is not empty, else the system's),
// redirects not followed, the response body not read. The response status, or nothing when no
// response came (name lookup, connection, TLS or time-out failure).
std::optional<long> post_json(const std::string& url, const std::string& body,
                              const std::string& ca_file);

}  // namespace mirvel::telemetry::https
