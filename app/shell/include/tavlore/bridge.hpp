#pragma once

// The texts that cross the command bridge between the page and the shell:
// the injected script, the one JSON answer of each call, and the script that
// delivers an event.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlore::bridge {

// The source of the injected script (src/bridge.js), compiled in.
std::string_view script_template();

// The injected script for one page session: the template with the session's
// token, which every message of the script carries.
std::string script(std::string_view token);

// The one answer of a call: {"ok":true,"value":VALUE} or
// {"ok":false,"error":VALUE}, VALUE being JSON text.
std::string answer(bool ok, std::string_view value_json);

// The text as a JSON string.
std::string json_string(std::string_view text);

// The script that hands an event with its JSON payload to the page's callback
// of one subscription: {"event":EVENT,"id":SUBSCRIPTION,"payload":PAYLOAD}.
std::string event_script(std::uint64_t callback, std::string_view event, std::uint64_t subscription,
                         std::string_view payload_json);

}  // namespace tavlore::bridge
