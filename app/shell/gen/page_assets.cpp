// Build-time generator of an embedded asset table. Takes every file below a
// page folder and writes:
//   OUT_BIN  the files, each compressed with Brotli on its own, one after the
//            other;
//   OUT_CPP  the table: keys ("/" + relative path), offsets and sizes, a
//            collision-free hash index over the keys, the script-source
//            hashes of the scripts, and the function FUNCTION returning the
//            tavlore::assets::AssetSet over them.
// Usage: page_assets PAGE_DIR OUT_CPP OUT_BIN FUNCTION
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavlore/assets.hpp"

namespace fs = std::filesystem;

namespace {

struct PageFile {
  std::string key;
  std::string raw;
  std::string packed;
};

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool has_extension(const std::string& key, std::initializer_list<const char*> extensions) {
  std::string ext = fs::path(key).extension().string();
  return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

// Highest quality and the largest window: the table is built once and read
// many times.
std::string brotli(const std::string& key, const std::string& raw) {
  BrotliEncoderMode mode =
      has_extension(key, {".woff2", ".woff", ".ttf", ".otf"})                 ? BROTLI_MODE_FONT
      : has_extension(key, {".html", ".js", ".css", ".svg", ".json", ".txt"}) ? BROTLI_MODE_TEXT
                                                                              : BROTLI_MODE_GENERIC;
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, mode, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed for " + key);
  }
  out.resize(size);
  return out;
}

std::vector<PageFile> page_files(const fs::path& dir) {
  std::vector<PageFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/" + fs::relative(entry.path(), dir).generic_string();
    std::string raw = read_bytes(entry.path());
    std::string packed = brotli(key, raw);
    files.push_back(PageFile{std::move(key), std::move(raw), std::move(packed)});
  }
  std::sort(files.begin(), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.key < b.key; });
  return files;
}

// "'sha256-" + standard Base64 (padded) of the digest + "'".
std::string script_hash(const std::string& raw) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), digest);
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" +
         std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

// A C++ string literal holding the text exactly, whatever bytes it has.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

struct HashIndex {
  std::uint64_t seed = 0;
  std::vector<std::int32_t> slots;
};

// The first seed whose hashes put every key in a slot of its own, in the
// smallest power-of-two table (at least twice the key count) where one of a
// few thousand seeds does so: about 16 slots per key for a page of 64 files.
HashIndex hash_index(const std::vector<PageFile>& files) {
  std::size_t size = 1;
  while (size < 2 * files.size()) size *= 2;
  for (; size <= (std::size_t{1} << 24); size *= 2) {
    for (std::uint64_t seed = 0; seed < 5000; ++seed) {
      HashIndex index{seed, std::vector<std::int32_t>(size, tavlore::assets::EMPTY_SLOT)};
      bool free_of_collisions = true;
      for (std::size_t i = 0; i < files.size() && free_of_collisions; ++i) {
        std::int32_t& slot =
            index.slots[tavlore::assets::slot_hash(files[i].key, seed) & (size - 1)];
        free_of_collisions = slot == tavlore::assets::EMPTY_SLOT;
        slot = static_cast<std::int32_t>(i);
      }
      if (free_of_collisions) return index;
    }
  }
  throw std::runtime_error("no collision-free hash seed found");
}

std::string table_source(const std::vector<PageFile>& files, const fs::path& blob,
                         const std::string& function) {
  HashIndex index = hash_index(files);
  std::string symbol = "tavlore_assets_blob_" + function;
  std::ostringstream s;
  s << "// Generated by page_assets; do not edit.\n#include \"tavlore/assets.hpp\"\n\n"
    << "asm(\".section .rodata\\n.balign 16\\n\"\n    \".global " << symbol << "\\n.hidden "
    << symbol << "\\n\"\n"
    << "    \"" << symbol << ":\\n.incbin \\\"" << blob.generic_string()
    << "\\\"\\n.byte 0\\n.previous\\n\");\n"
    << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
    << "namespace tavlore::assets {\nnamespace {\n\n";
  s << "constexpr std::array<StoredAsset, " << files.size() << "> ENTRIES = {{\n";
  std::size_t offset = 0;
  for (const auto& f : files) {
    s << "    {" << literal(f.key) << ", " << offset << "u, " << f.packed.size() << "u, "
      << f.raw.size() << "u},\n";
    offset += f.packed.size();
  }
  s << "}};\n\nconstexpr std::array<std::int32_t, " << index.slots.size() << "> SLOTS = {{";
  for (std::size_t i = 0; i < index.slots.size(); ++i)
    s << (i % 16 == 0 ? "\n    " : " ") << index.slots[i] << ",";
  std::vector<std::string> hashes;
  for (const auto& f : files) {
    if (has_extension(f.key, {".js", ".mjs"})) hashes.push_back(script_hash(f.raw));
  }
  s << "\n}};\n\nconstexpr std::array<std::string_view, " << hashes.size()
    << "> SCRIPT_HASHES = {{\n";
  for (const auto& h : hashes) s << "    " << literal(h) << ",\n";
  s << "}};\n\n}  // namespace\n\nconst AssetSet& " << function << "() {\n"
    << "  static constexpr AssetSet set(ENTRIES, SLOTS, " << index.seed << "u, " << symbol
    << ", SCRIPT_HASHES);\n"
    << "  return set;\n}\n\n}  // namespace tavlore::assets\n";
  return s.str();
}

// Writes through a temporary file, so an interrupted build leaves no half table.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: page_assets PAGE_DIR OUT_CPP OUT_BIN FUNCTION\n";
    return 2;
  }
  try {
    std::vector<PageFile> files = page_files(argv[1]);
    if (std::none_of(files.begin(), files.end(),
                     [](const PageFile& f) { return f.key == "/index.html"; })) {
      throw std::runtime_error(std::string("no index.html in ") + argv[1]);
    }
    std::string blob;
    for (const auto& f : files) blob += f.packed;
    if (blob.size() > UINT32_MAX) throw std::runtime_error("the page is larger than 4 GiB");
    fs::path bin = fs::absolute(argv[3]);
    fs::create_directories(bin.parent_path());
    write_file(bin, blob);
    write_file(argv[2], table_source(files, bin, argv[4]));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "page_assets: " << e.what() << "\n";
    return 1;
  }
}
