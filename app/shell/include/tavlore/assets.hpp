#pragma once

// The embedded page: the built page files, each Brotli-compressed, compiled
// into the program as a constant table (written by the build's page_assets
// generator), and the resolution of the web view's requests against it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavlore::assets {

// One stored file: its key ("/" + path below the page folder) and where its
// compressed bytes lie in the table's blob.
struct StoredAsset {
  std::string_view key;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t raw_size;
};

// No entry in a slot of the hash index.
inline constexpr std::int32_t EMPTY_SLOT = -1;

// The slot hash of a key: 64-bit FNV-1a started from the seed the generator
// chose so that no two keys share a slot, then mixed so that every bit of the
// seed reaches the low bits that pick the slot. The generator and the lookup
// use this one function.
constexpr std::uint64_t slot_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// A constant exact-match table of compressed files, with a collision-free
// hash index (its size a power of two), and the script-source hashes of its
// scripts ("'sha256-" + Base64 digest + "'").
class AssetSet {
 public:
  constexpr AssetSet(std::span<const StoredAsset> entries, std::span<const std::int32_t> slots,
                     std::uint64_t seed, const unsigned char* blob,
                     std::span<const std::string_view> script_hashes)
      : entries_(entries), slots_(slots), seed_(seed), blob_(blob), script_hashes_(script_hashes) {}

  // The uncompressed bytes of the entry with exactly this key (case-sensitive),
  // decompressed afresh into a new buffer; nothing when there is no such
  // entry or its stored bytes do not decompress to the recorded size.
  std::optional<std::string> look_up(std::string_view key) const;

  // Every entry with its stored (compressed) bytes, in key order.
  std::vector<std::pair<std::string_view, std::string_view>> enumerate() const;

  std::span<const std::string_view> script_hashes() const { return script_hashes_; }

 private:
  const StoredAsset* find(std::string_view key) const;

  std::span<const StoredAsset> entries_;
  std::span<const std::int32_t> slots_;
  std::uint64_t seed_;
  const unsigned char* blob_;
  std::span<const std::string_view> script_hashes_;
};

// The page's own asset set, generated from the page folder at build time.
const AssetSet& page_assets();

// The answer to one request of the page.
struct Served {
  std::string key;  // the entry that answered
  std::string bytes;
  std::string mime_type;
};

// Resolves a request path (what follows the page's origin; a query or
// fragment is ignored) against the set: the exact key, then key + ".html",
// then key + "/index.html", then "/index.html". Nothing only when even the
// HTML page is missing.
std::optional<Served> resolve(const AssetSet& set, std::string_view path);

// The MIME type of a file, from its key's extension, else from its leading
// bytes; "application/octet-stream" when neither tells.
std::string mime_type_of(std::string_view key, std::string_view bytes);

}  // namespace tavlore::assets
