#include "mirvel/telemetry/settings.hpp"

#include <cstdlib>

// The build passes both as compile definitions of this file only.
#ifndef MIRVEL_TELEMETRY_HOST
#define MIRVEL_TELEMETRY_HOST ""
#endif
#ifndef MIRVEL_TELEMETRY_KEY
#define MIRVEL_TELEMETRY_KEY ""
#endif

namespace mirvel::telemetry::settings {
namespace {

std::string from_environment(const char* name, const char* built_in) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : built_in;
}

}  // namespace

std::string ingestion_host() {
  return from_environment("MIRVEL_TELEMETRY_HOST", MIRVEL_TELEMETRY_HOST);
}

std::string instrumentation_key() {
  return from_environment("MIRVEL_TELEMETRY_KEY", MIRVEL_TELEMETRY_KEY);
}

bool sending_configured() {
  return !ingestion_host().empty() && !instrumentation_key().empty();
}

std::string ca_file() {
  return from_environment("MIRVEL_TELEMETRY_CA_FILE", "");
}

}  // namespace mirvel::telemetry::settings
