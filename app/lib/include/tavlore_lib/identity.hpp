#pragma once

// The application's fixed identity: its identifier (also the group of its settings), its version
// and the client name and version its usage events carry.

#include <string_view>

namespace tavlore_lib {

inline constexpr std::string_view APP_IDENTIFIER = "io.mirvel.Tavlore";
inline constexpr std::string_view APP_VERSION = "4.8.1";
inline constexpr std::string_view TELEMETRY_CLIENT = "desktop";
inline constexpr std::string_view TELEMETRY_VERSION = "4.8.1.0";

}  // namespace tavlore_lib
