// tavlore: the desktop application, its page served from the embedded asset table.
#include "tavlore/gtk_shell.hpp"

int main(int argc, char** argv) {
  return tavlore::run(argc, argv, tavlore::assets::page_assets());
}
