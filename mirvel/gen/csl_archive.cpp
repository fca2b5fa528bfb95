// Build-time generator of the built-in CSL archive. Reads the styles folder
// (independent styles *.csl, dependent styles in dependent/*.csl) and the
// locales folder (locales-*.xml) of the CSL data, and writes:
//   OUT/csl_archive.bin  every independent style and locale, each compressed
//                        with Brotli on its own, one after the other;
//   OUT/csl_archive.inc  the index: name, offset, compressed and raw size of
//                        each, sorted by name, and the dependent styles' names.
//                        Every name is a place in one text, NAMES, so the
//                        index holds no pointers: the library's loader has
//                        nothing to relocate in it at start-up.
// Usage: csl_archive STYLES_DIR LOCALES_DIR OUT_DIR
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string name;
  fs::path path;
};

std::vector<File> files_in(const fs::path& dir, const std::string& prefix,
                           const std::string& extension) {
  std::vector<File> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string file = e.path().filename().string();
    if (file.size() <= prefix.size() + extension.size() || file.rfind(prefix, 0) != 0 ||
        file.compare(file.size() - extension.size(), extension.size(), extension) != 0) {
      continue;
    }
    out.push_back(
        File{file.substr(prefix.size(), file.size() - prefix.size() - extension.size()), e.path()});
  }
  std::sort(out.begin(), out.end(), [](const File& a, const File& b) { return a.name < b.name; });
  return out;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string compress(const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// The names of the index, one after the other, and where each one starts.
struct Names {
  std::string text;

  // The name's place in the text, as the index row writes it: {offset, size}.
  std::string add(const std::string& name) {
    std::string place =
        "{" + std::to_string(text.size()) + "u, " + std::to_string(name.size()) + "u}";
    text += name;
    return place;
  }
};

// Appends each file to the blob and its index row to the table text.
void write_table(const char* table, const std::vector<File>& files, std::ofstream& blob,
                 std::size_t& offset, Names& names, std::ostringstream& index) {
  index << "inline constexpr std::array<ArchivedFile, " << files.size() << "> " << table
        << " = {{\n";
  for (const auto& f : files) {
    std::string raw = read(f.path);
    std::string packed = compress(raw);
    blob.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    index << "    {" << names.add(f.name) << ", " << offset << "u, " << packed.size() << "u, "
          << raw.size() << "u},\n";
    offset += packed.size();
  }
  index << "}};\n";
}

// The names text as a C++ string literal, split into lines. The names are
// written unescaped, as the file names of the CSL data are: letters, digits
// and hyphens.
void write_names(const Names& names, std::ostringstream& index) {
  constexpr std::size_t LINE = 96;
  index << "inline constexpr char NAMES[] =\n";
  for (std::size_t at = 0; at < names.text.size(); at += LINE) {
    index << "    \"" << names.text.substr(at, LINE) << "\"\n";
  }
  index << "    \"\";\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: csl_archive STYLES_DIR LOCALES_DIR OUT_DIR\n";
    return 2;
  }
  try {
    fs::path styles = argv[1];
    fs::path locales = argv[2];
    fs::path out = argv[3];
    fs::create_directories(out);
    std::ofstream blob(out / "csl_archive.bin", std::ios::binary);
    std::ostringstream index;
    std::size_t offset = 0;
    Names names;
    write_table("STYLES", files_in(styles, "", ".csl"), blob, offset, names, index);
    write_table("LOCALES", files_in(locales, "locales-", ".xml"), blob, offset, names, index);
    std::vector<File> dependent;
    if (fs::is_directory(styles / "dependent"))
      dependent = files_in(styles / "dependent", "", ".csl");
    index << "inline constexpr std::array<TextPlace, " << dependent.size()
          << "> DEPENDENT_STYLES = {{\n";
    for (const auto& f : dependent) index << "    " << names.add(f.name) << ",\n";
    index << "}};\n";
    write_names(names, index);
    std::ofstream(out / "csl_archive.inc") << index.str();
    return blob ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "csl_archive: " << e.what() << "\n";
    return 1;
  }
}
