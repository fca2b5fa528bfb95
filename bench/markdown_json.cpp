// Prints the Pandoc JSON of a Markdown file as the library's parser reads it.
//   markdown_json FILE

#include <fstream>
#include <iostream>
#include <sstream>

#include "mirvel/parser.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: markdown_json FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::cout << mirvel::parser::parse(text.str(), false).to_json();
  return std::cout ? 0 : 1;
}
