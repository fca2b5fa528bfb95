#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ooxpack/documents/xml_docx.hpp"

namespace ooxpack::zipper {

// Why a package could not be stored: an I/O failure of the output file (the
// system's message and " (os error " + its number + ")", the number in
// `code`), or a package that a plain (non-ZIP64) archive cannot hold (`code`
// 0).
struct ZipError {
  std::string message;
  int code = 0;
};

// The six-byte archive comment of every package.
inline constexpr std::string_view ARCHIVE_COMMENT = "mirvel";

// The most entries an archive without ZIP64 records holds, and the entries a
// package may have beside its media files (the four directories, the
// thirteen parts, the media and theme directories, the theme and the
// footnote relationships): what is left is the room for media files.
inline constexpr std::size_t MAX_ENTRIES = 0xFFFF;
inline constexpr std::size_t ENTRIES_BESIDE_MEDIA = 21;
inline constexpr std::size_t MAX_MEDIA_FILES = MAX_ENTRIES - ENTRIES_BESIDE_MEDIA;

// The room for media files in a package with or without a theme (its
// directory and part) and footnote relationships: every package has the
// four directories and thirteen parts, and one with media their directory.
constexpr std::size_t media_room(bool theme, bool footnote_rels) {
  return MAX_ENTRIES - (17 + 1) - (theme ? 2 : 0) - (footnote_rels ? 1 : 0);
}

// An entry as the limit check sees it: its name and its size in bytes.
struct EntryInfo {
  std::string_view name;
  std::uint64_t size = 0;
};

// What `zip` checks before it writes anything: at most 65,535 entries, no
// repeated name, and every entry, offset and the central directory below
// 4 GiB, the limits of an archive without ZIP64 records.
std::optional<ZipError> check_limits(std::span<const EntryInfo> entries);

// Stores a built package as a DOCX archive into `fd`, a file open for writing
// and positioned at its start. Every entry is stored uncompressed, mode 0755,
// dated 1980-01-01 00:00:00, in the fixed package order: the directories
// "word/", "word/_rels/", "_rels/", "docProps/", the thirteen parts, then the
// media, the theme and the footnote relationships when present. A spooled
// document part is copied from its spool; one that lost bytes fails with
// the error of its scratch file before anything is written.
//
// Takes over both the descriptor (closed on return, whatever the outcome) and
// the package. Before anything is written it refuses a package with more than
// 65,535 entries, an entry or archive of 4 GiB or more, or a repeated entry
// name, since such an archive would be corrupt.
std::optional<ZipError> zip(int fd, documents::xml_docx::XMLDocx package);

}  // namespace ooxpack::zipper
