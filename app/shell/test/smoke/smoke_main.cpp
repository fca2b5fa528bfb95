// The smoke test's build of tavlore: the shell on the smoke page, printing
// every answered command, clicking the page where it asks ("smoke_click")
// and ending once the page sends "smoke_done".
#include <iostream>

#include "click.hpp"
#include "tavlore/gtk_shell.hpp"

namespace tavlore::assets {
const AssetSet& smoke_assets();
}

int main(int argc, char** argv) {
  tavlore::RunOptions options;
  options.on_answer = [](const tavlore::AnsweredCall& call) {
    std::cout << "answer " << call.command << (call.ok ? " ok " : " fail ") << call.answer_json
              << "\n";
    if (call.command == "smoke_click") tavlore::smoke::click_page(std::string(call.args_json));
    if (call.command == "smoke_done") {
      std::cout << "report " << call.args_json << "\n";
      tavlore::quit();
    }
    std::cout.flush();
  };
  return tavlore::run(argc, argv, tavlore::assets::smoke_assets(), options);
}
