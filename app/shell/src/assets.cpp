/*
 * Serves the embedded page's files out of a Brotli-compressed blob. A request path enters at
 * resolve, which cleans it into a name and tries several keys in turn; each try goes through
 * look_up, which finds the entry by hash and inflates it into a new string. The first hit gets its
 * MIME type from the key's extension or, failing that, from its leading bytes.
 */
#include "tavlore/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "mirvel/encoding.hpp"

namespace tavlore::assets {

const StoredAsset* AssetSet::find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  // The mask reaches every slot only if the slot count is a power of two: with 8 slots, a hash of
  // 29 gives 29 & 7 = 5. There is no probing, so each key needs a slot of its own under this seed.
  std::int32_t slot = slots_[slot_hash(key, seed_) & (slots_.size() - 1)];
  // An absent key can land on an occupied slot, so the key itself is compared.
  if (slot == EMPTY_SLOT || entries_[static_cast<std::size_t>(slot)].key != key) return nullptr;
  return &entries_[static_cast<std::size_t>(slot)];
}

std::optional<std::string> AssetSet::look_up(std::string_view key) const {
  const StoredAsset* asset = find(key);
  if (asset == nullptr) return std::nullopt;
  std::string out(asset->raw_size, '\0');
  // Passed in as the buffer's capacity and set to the bytes written, so a stream that comes up
  // short is caught too.
  std::size_t size = out.size();
  // A stream that inflates past the recorded size does not fit the buffer
  // and fails.
  if (BrotliDecoderDecompress(asset->size, blob_ + asset->offset, &size,
                              reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != asset->raw_size) {
    return std::nullopt;
  }
  return out;
}

std::vector<std::pair<std::string_view, std::string_view>> AssetSet::enumerate() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(entries_.size());
  for (const StoredAsset& asset : entries_) {
    // These are the compressed bytes, viewed in the blob without a copy.
    out.emplace_back(
        asset.key,
        std::string_view(reinterpret_cast<const char*>(blob_) + asset.offset, asset.size));
  }
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes decoded; a "%" not followed by two hex digits stays as is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int high = text[i] == '%' && i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    int low = high >= 0 ? hex_value(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string extension_of(std::string_view key) {
  std::size_t slash = key.rfind('/');
  std::size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a directory: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> MIME_BY_EXTENSION = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
}};

// The signature that starts with a NUL is given its length; taken as a C string it would be empty
// and match every file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> MIME_BY_SIGNATURE = {{
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"wOF2", "font/woff2"},
    {"wOFF", "font/woff"},
    {std::string_view("\0\1\0\0", 4), "font/ttf"},
    {"<svg", "image/svg+xml"},
    {"<!DOCTYPE html", "text/html"},
    {"<!doctype html", "text/html"},
}};

}  // namespace

std::string mime_type_of(std::string_view key, std::string_view bytes) {
  std::string ext = extension_of(key);
  for (const auto& [e, mime] : MIME_BY_EXTENSION) {
    if (e == ext) return std::string(mime);
  }
  for (const auto& [signature, mime] : MIME_BY_SIGNATURE) {
    if (bytes.substr(0, signature.size()) == signature) return std::string(mime);
  }
  return "application/octet-stream";
}

std::optional<Served> resolve(const AssetSet& set, std::string_view path) {
  // Cut before decoding, so that an escaped "%3F" stays part of the name.
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string name = mirvel::encoding::decode_lossy(percent_decode(path));
  if (name.empty()) {
    name = "index.html";
  } else if (name.front() == '/') {
    name.erase(0, 1);
  }
  // For "/docs/?x" the name is "docs", tried as "/docs", "/docs.html" and "/docs/index.html"; the
  // last key makes an unknown path answer with the start page.
  for (std::string key :
       {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
    if (std::optional<std::string> bytes = set.look_up(key)) {
      std::string mime = mime_type_of(key, *bytes);
      return Served{std::move(key), std::move(*bytes), std::move(mime)};
    }
  }
  return std::nullopt;
}

}  // namespace tavlore::assets
