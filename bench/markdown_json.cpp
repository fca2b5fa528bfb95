// Prints the Pandoc JSON of a Markdown file as the library's parser reads it.
//   markdown_json FILE

#include <iostream>
#include <optional>
#include <string>

#include "measure.hpp"
#include "mirvel/pipeline.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: markdown_json FILE\n";
    return 2;
  }
  std::optional<std::string> text = bench::read_input(argv[1]);
  if (!text) return 1;
  std::cout << mirvel::pipeline::parse_markdown(*text, {}).to_json();
  return std::cout ? 0 : 1;
}
