// The page smoke test's build of tavlore: the shell on the real page, with a
// probe script of the test (TAVLORE_PAGE_PROBE) run in the page, printing
// every answered command and every event handed to the page, and ending once
// the probe sends "smoke_done".
// TAVLORE_PAGE_PROBE in the environment names another probe (the page
// benchmark's), which may also ask for what bench.hpp offers.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench.hpp"
#include "click.hpp"
#include "keys.hpp"
#include "tavlore/gtk_shell.hpp"

namespace {

// Now on the clock the page's Date.now() reads, for the benchmark's times.
long long epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  std::cout << "started " << epoch_ms() << "\n";
  const char* probe_path = std::getenv("TAVLORE_PAGE_PROBE");
  std::ifstream probe(probe_path != nullptr ? probe_path : TAVLORE_PAGE_PROBE);
  std::ostringstream script;
  script << probe.rdbuf();
  tavlore::RunOptions options;
  options.page_script = script.str();
  options.on_event = [](std::string_view event, std::uint64_t call) {
    std::cout << "event " << epoch_ms() << " " << call << " " << event << "\n";
  };
  options.on_answer = [](const tavlore::AnsweredCall& call) {
    std::cout << "answer " << call.command << (call.ok ? " ok" : " fail") << "\n";
    std::cout << "answered " << epoch_ms() << " " << call.command << "\n";
    if (call.command == "smoke_click") {
      tavlore::smoke::click_page(std::string(call.args_json));
      if (call.args_json.find("\"chooser\":true") != std::string_view::npos)
        tavlore::smoke::time_chooser();
    }
    if (call.command == "smoke_open") tavlore::smoke::open_in_running(std::string(call.args_json));
    if (call.command == "smoke_rss") tavlore::smoke::print_rss();
    if (call.command == "smoke_hover") tavlore::smoke::hover_page(std::string(call.args_json));
    if (call.command == "smoke_tooltips") tavlore::smoke::print_tooltips();
    if (call.command == "smoke_type_path") tavlore::smoke::type_path(std::string(call.args_json));
    if (call.command == "smoke_done") {
      std::cout << "report " << call.args_json << "\n";
      tavlore::quit();
    }
    std::cout.flush();
  };
  return tavlore::run(argc, argv, tavlore::assets::page_assets(), options);
}
