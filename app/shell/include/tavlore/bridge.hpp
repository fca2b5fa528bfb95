#pragma once

// The texts that cross the command bridge between the page and the shell:
// the injected script, the one JSON answer of each call, and the function
// that delivers an event.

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

// The body of the function that hands events to the page's callbacks. Its
// argument `events` is the JSON text of an array holding, in order,
// {"callback":…,"event":…,"id":…,"payload":…} for each subscription (`id`)
// of each event, which the injected script parses, handing each callback
// {"event":EVENT,"id":SUBSCRIPTION,"payload":PAYLOAD}. The events travel as
// an argument, not as script source: a script holding a document's run of
// blocks was compiled and kept by the web process, over a hundred megabytes
// for a long document. The call ends once every callback has run, a
// callback's promise, when it returns one, settled before the events after
// it are taken.
inline constexpr std::string_view EVENT_FUNCTION = "return window.__TAVLORE_DELIVER__(events);";

}  // namespace tavlore::bridge
