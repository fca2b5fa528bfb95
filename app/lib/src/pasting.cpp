#include "tavlore_lib/pasting.hpp"

#include "mirvel/pipeline.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/storage.hpp"
#include "tavlore_lib/usage.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

Outcome<std::string> parse_markdown(const std::string& markdown) {
  mirvel::telemetry::clear_analysis();
  const mirvel::ParseOptions parse = storage::parse_options(storage::get_settings());
  json::Object properties;
  properties.set("input_size_bytes", json::Value(static_cast<std::uint64_t>(markdown.size())));
  auto parsed =
      catch_mirvel_panic([&] { return mirvel::pipeline::parse_markdown(markdown, parse); });
  if (auto* error = std::get_if<MirvelError>(&parsed)) {
    usage::track_failure("markdown_paste_failed", std::move(properties), *error, {});
    return UserError(*error);
  }
  const velmora::Pandoc& document = std::get<velmora::Pandoc>(parsed);
  mirvel::telemetry::track("markdown_pasted", std::move(properties));
  return document.to_json();
}

}  // namespace tavlore_lib
