// The page smoke test's build of tavlore: the shell on the real page, with a
// probe script of the test (TAVLORE_PAGE_PROBE) run in the page, printing
// every answered command and ending once the probe sends "smoke_done".
#include <fstream>
#include <iostream>
#include <sstream>

#include "click.hpp"
#include "tavlore/gtk_shell.hpp"

int main(int argc, char** argv) {
  std::ifstream probe(TAVLORE_PAGE_PROBE);
  std::ostringstream script;
  script << probe.rdbuf();
  tavlore::RunOptions options;
  options.page_script = script.str();
  options.on_answer = [](const tavlore::AnsweredCall& call) {
    std::cout << "answer " << call.command << (call.ok ? " ok" : " fail") << "\n";
    if (call.command == "smoke_click") tavlore::smoke::click_page(std::string(call.args_json));
    if (call.command == "smoke_done") {
      std::cout << "report " << call.args_json << "\n";
      tavlore::quit();
    }
    std::cout.flush();
  };
  return tavlore::run(argc, argv, tavlore::assets::page_assets(), options);
}
