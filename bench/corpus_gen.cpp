// Writes a generated benchmark document as Pandoc JSON.
//   corpus_gen FILE [BYTES]   (BYTES defaults to 20000000)

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "corpus.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: corpus_gen FILE [BYTES]\n";
    return 2;
  }
  std::size_t bytes = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20'000'000;
  std::ofstream out(argv[1], std::ios::binary);
  out << bench::generate_document(bytes).to_json();
  return out ? 0 : 1;
}
