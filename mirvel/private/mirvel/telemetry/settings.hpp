#pragma once

// Where telemetry is sent. Both the ingestion host and the instrumentation key are empty unless the
// build sets them (CMake cache variables MIRVEL_TELEMETRY_HOST and MIRVEL_TELEMETRY_KEY); an
// environment variable of the same name, when set, overrides the build's value, even with an empty
// text. With either of them empty, events are still recorded and queued but nothing is sent.

#include <string>

namespace mirvel::telemetry::settings {

// The ingestion host name, optionally with ":port"; requests go to "https://" + host + "/v2/track".
std::string ingestion_host();

// The instrumentation key, a GUID text of 36 characters.
std::string instrumentation_key();

// True when both the host and the key are set.
bool sending_configured();

// A PEM file of certificate authorities that the sender trusts instead of the system's, from the
// environment variable MIRVEL_TELEMETRY_CA_FILE; empty when unset. Meant for tests against a
// local server with a certificate of their own.
std::string ca_file();

}  // namespace mirvel::telemetry::settings
