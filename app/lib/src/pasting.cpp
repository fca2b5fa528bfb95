#include "tavlore_lib/pasting.hpp"

#include "mirvel/pipeline.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/storage.hpp"
#include "tavlore_lib/usage.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

Expected<std::string> parse_markdown(const std::string& markdown) {
  const mirvel::telemetry::JobAnalysis job;
  const mirvel::ParseOptions parse = storage::parse_options(storage::get_settings());
  json::Object properties;
  properties.set("input_size_bytes", json::Value(static_cast<std::uint64_t>(markdown.size())));
  Expected<velmora::Pandoc> parsed =
      catch_mirvel_panic([&] { return mirvel::pipeline::parse_markdown(markdown, parse); });
  if (!parsed) {
    usage::track_failure("markdown_paste_failed", std::move(properties), parsed.error(), {});
    return std::move(parsed).error();
  }
  mirvel::telemetry::track("markdown_pasted", std::move(properties));
  return parsed->to_json();
}

}  // namespace tavlore_lib
