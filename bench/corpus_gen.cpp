// Writes a generated benchmark document.
//   corpus_gen FILE [BYTES]             Pandoc JSON (BYTES defaults to 20000000)
//   corpus_gen --markdown FILE [BYTES]  Markdown

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include "corpus.hpp"

int main(int argc, char** argv) {
  const bool markdown = argc > 1 && std::string_view(argv[1]) == "--markdown";
  if (markdown) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: corpus_gen [--markdown] FILE [BYTES]\n";
    return 2;
  }
  std::size_t bytes = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20'000'000;
  std::ofstream out(argv[1], std::ios::binary);
  out << (markdown ? bench::generate_markdown(bytes) : bench::generate_document(bytes).to_json());
  return out ? 0 : 1;
}
