#include "mirvel/citer/archive.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>

#include "loaded/brotli_library.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/text_place.hpp"

// The compressed files, one after the other, as the build wrote them.
asm(".section .rodata\n"
    ".global citer_csl_archive_blob\n"
    ".hidden citer_csl_archive_blob\n"
    ".balign 16\n"
    "citer_csl_archive_blob:\n"
    ".incbin \"" MIRVEL_CSL_ARCHIVE_BIN
    "\"\n"
    ".byte 0\n"
    ".previous\n");
extern "C" const unsigned char citer_csl_archive_blob[];

namespace mirvel::citer::archive {
namespace {

using text_place::TextPlace;

// A name is its place in the index's one text of names, NAMES.
struct ArchivedFile {
  TextPlace name;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t raw_size;
};

#include "csl_archive.inc"

std::string_view name_at(TextPlace place) {
  return place.in(NAMES);
}

std::string_view name_of(const ArchivedFile& file) {
  return name_at(file.name);
}

template <typename Table>
const ArchivedFile* find_in(const Table& table, std::string_view name) {
  auto it = std::ranges::lower_bound(table, name, {}, name_of);
  return it != table.end() && name_of(*it) == name ? &*it : nullptr;
}

// Brotli's decoder, loaded when the archive is first read rather than at
// start-up: only runs that render citations need it.
const brotli_library::Functions& decoder() {
  static const auto loaded = brotli_library::load(MIRVEL_BROTLI_DECODER_SONAME);
  if (auto* reason = std::get_if<std::string>(&loaded)) {
    throw loading_failure("The built-in CSL archive cannot be read: ", *reason);
  }
  return std::get<brotli_library::Functions>(loaded);
}

std::string inflate(const ArchivedFile& file) {
  std::string out(file.raw_size, '\0');
  std::size_t size = out.size();
  if (decoder().decompress(file.size, citer_csl_archive_blob + file.offset, &size,
                           reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != file.raw_size) {
    throw Failure(classifier::UNKNOWN,
                  "The built-in CSL archive is damaged: " + std::string(name_of(file)));
  }
  return out;
}

}  // namespace

std::optional<ArchivedStyle> find_style(std::string_view name) {
  if (name == "iso-690-author-date") name = "iso690-author-date-en";
  if (const ArchivedFile* f = find_in(STYLES, name)) return ArchivedStyle{false, inflate(*f)};
  if (std::ranges::binary_search(DEPENDENT_STYLES, name, {}, name_at))
    return ArchivedStyle{true, {}};
  return std::nullopt;
}

std::optional<std::string> find_locale(std::string_view language) {
  if (language.empty()) return std::nullopt;
  if (const ArchivedFile* f = find_in(LOCALES, language)) return inflate(*f);
  std::string primary(language.substr(0, language.find('-')));
  // "de" -> "de-DE", "fr" -> "fr-FR" where such a file exists.
  std::string doubled = primary + "-";
  for (char c : primary) doubled += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (const ArchivedFile* f = find_in(LOCALES, doubled)) return inflate(*f);
  if (const ArchivedFile* f = find_in(LOCALES, primary)) return inflate(*f);
  for (const auto& f : LOCALES) {
    if (name_of(f).substr(0, primary.size() + 1) == primary + "-") return inflate(f);
  }
  return std::nullopt;
}

std::vector<std::string> independent_style_names() {
  std::vector<std::string> names;
  names.reserve(STYLES.size());
  for (const auto& f : STYLES) names.emplace_back(name_of(f));
  return names;
}

}  // namespace mirvel::citer::archive
