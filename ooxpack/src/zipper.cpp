#include "ooxpack/zipper.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "ooxpack/crc32.hpp"

namespace ooxpack::zipper {
namespace {

using documents::xml_docx::XMLDocx;

// Fixed header fields of every entry.
constexpr std::uint16_t VERSION_NEEDED = 20;
constexpr std::uint16_t VERSION_MADE_BY = 0x032E;  // Unix, format version 4.6
constexpr std::uint16_t FLAG_UTF8_NAME = 1u << 11;
constexpr std::uint16_t METHOD_STORED = 0;
constexpr std::uint16_t DOS_TIME = 0x0000;  // 00:00:00
constexpr std::uint16_t DOS_DATE = 0x0021;  // 1980-01-01
constexpr std::uint32_t FILE_ATTRIBUTES = 0100755u << 16;
constexpr std::uint32_t DIRECTORY_ATTRIBUTES = 040755u << 16;

constexpr std::size_t LOCAL_HEADER_SIZE = 30;
constexpr std::size_t CENTRAL_HEADER_SIZE = 46;
constexpr std::size_t END_RECORD_SIZE = 22;

// Without ZIP64 records, counts are 16-bit and sizes and offsets 32-bit;
// 0xFFFFFFFF itself announces ZIP64, so it is not a usable value.
constexpr std::uint64_t MAX_32 = 0xFFFFFFFEu;

struct Entry {
  std::string name;
  std::span<const std::uint8_t> data;
  bool directory = false;
  std::uint32_t crc = 0;
  std::uint32_t offset = 0;
  // The bytes, when they wait in a spool rather than in `data`.
  const spool::Spool* spool = nullptr;

  std::uint64_t size() const { return spool != nullptr ? spool->size() : data.size(); }
};

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The entries of a package in archive order.
std::vector<Entry> package_entries(const XMLDocx& package) {
  std::vector<Entry> entries;
  auto directory = [&](std::string name) { entries.push_back({std::move(name), {}, true}); };
  auto file = [&](std::string name, std::span<const std::uint8_t> data) {
    entries.push_back({std::move(name), data, false});
  };
  directory("word/");
  directory("word/_rels/");
  directory("_rels/");
  directory("docProps/");
  file("[Content_Types].xml", bytes_of(package.content_type));
  file("_rels/.rels", bytes_of(package.rels));
  file("docProps/app.xml", bytes_of(package.doc_props.app));
  file("docProps/core.xml", bytes_of(package.doc_props.core));
  file("word/_rels/document.xml.rels", bytes_of(package.document_rels));
  if (package.document_rels_spool) entries.back().spool = &*package.document_rels_spool;
  file("word/document.xml", bytes_of(package.document));
  if (package.document_spool) entries.back().spool = &*package.document_spool;
  file("word/styles.xml", bytes_of(package.styles));
  file("word/settings.xml", bytes_of(package.settings));
  file("word/fontTable.xml", bytes_of(package.font_table));
  file("word/comments.xml", bytes_of(package.comments));
  file("word/numbering.xml", bytes_of(package.numberings));
  if (package.numberings_spool) entries.back().spool = &*package.numberings_spool;
  file("word/footnotes.xml", bytes_of(package.footnotes));
  if (package.footnotes_spool) entries.back().spool = &*package.footnotes_spool;
  file("word/endnotes.xml", bytes_of(package.endnotes));
  if (!package.media.empty()) {
    directory("word/media/");
    for (const auto& [name, data] : package.media) file("word/media/" + name, data);
  }
  if (package.theme) {
    directory("word/theme/");
    file("word/theme/theme1.xml", bytes_of(*package.theme));
  }
  if (package.footnote_rels)
    file("word/_rels/footnotes.xml.rels", bytes_of(*package.footnote_rels));
  return entries;
}

bool is_ascii(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::uint32_t crc_of(std::span<const std::uint8_t> data) {
  return crc32::update(0, data.data(), data.size());
}

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::string local_header(const Entry& entry) {
  const auto size = static_cast<std::uint32_t>(entry.size());
  std::string h;
  put32(h, 0x04034b50);
  put16(h, VERSION_NEEDED);
  put16(h, is_ascii(entry.name) ? 0 : FLAG_UTF8_NAME);
  put16(h, METHOD_STORED);
  put16(h, DOS_TIME);
  put16(h, DOS_DATE);
  put32(h, entry.crc);
  put32(h, size);  // compressed size: stored, so equal
  put32(h, size);
  put16(h, static_cast<std::uint16_t>(entry.name.size()));
  put16(h, 0);  // extra field length
  h += entry.name;
  return h;
}

void append_central_header(std::string& out, const Entry& entry) {
  const auto size = static_cast<std::uint32_t>(entry.size());
  put32(out, 0x02014b50);
  put16(out, VERSION_MADE_BY);
  put16(out, VERSION_NEEDED);
  put16(out, is_ascii(entry.name) ? 0 : FLAG_UTF8_NAME);
  put16(out, METHOD_STORED);
  put16(out, DOS_TIME);
  put16(out, DOS_DATE);
  put32(out, entry.crc);
  put32(out, size);
  put32(out, size);
  put16(out, static_cast<std::uint16_t>(entry.name.size()));
  put16(out, 0);  // extra field length
  put16(out, 0);  // comment length
  put16(out, 0);  // disk number
  put16(out, 0);  // internal attributes
  put32(out, entry.directory ? DIRECTORY_ATTRIBUTES : FILE_ATTRIBUTES);
  put32(out, entry.offset);
  out += entry.name;
}

// The central directory and end record for `entries`, which start at
// `directory_offset`.
std::string central_directory(std::span<const Entry> entries, std::uint64_t directory_offset) {
  std::string out;
  for (const Entry& entry : entries) append_central_header(out, entry);
  const auto directory_size = static_cast<std::uint32_t>(out.size());
  const auto count = static_cast<std::uint16_t>(entries.size());
  put32(out, 0x06054b50);
  put16(out, 0);  // this disk
  put16(out, 0);  // disk of the central directory
  put16(out, count);
  put16(out, count);
  put32(out, directory_size);
  put32(out, static_cast<std::uint32_t>(directory_offset));
  put16(out, static_cast<std::uint16_t>(ARCHIVE_COMMENT.size()));
  out += ARCHIVE_COMMENT;
  return out;
}

std::optional<ZipError> check_package(const std::vector<Entry>& entries) {
  std::vector<EntryInfo> infos;
  infos.reserve(entries.size());
  for (const Entry& entry : entries) infos.push_back({entry.name, entry.size()});
  return check_limits(infos);
}

ZipError io_error(int error) {
  return ZipError{
      std::system_category().message(error) + " (os error " + std::to_string(error) + ")", error};
}

// Writes all of `data`, counting what reached the file in `written`.
std::optional<ZipError> write_all(int fd, const void* data, std::size_t size,
                                  std::uint64_t& written) {
  if (auto error = spool::write_all(fd, {static_cast<const char*>(data), size}, written)) {
    return io_error(*error);
  }
  return std::nullopt;
}

// Writes the spooled bytes of an entry.
std::optional<ZipError> write_spooled(int fd, const spool::Spool& bytes, std::uint64_t& written) {
  if (auto error = bytes.write_to(fd, written)) return io_error(*error);
  return std::nullopt;
}

std::optional<ZipError> write_entries(int fd, std::vector<Entry>& entries, std::size_t& completed,
                                      std::uint64_t& written) {
  for (Entry& entry : entries) {
    entry.crc = entry.spool != nullptr ? entry.spool->crc()
                : entry.directory      ? 0
                                       : crc_of(entry.data);
    entry.offset = static_cast<std::uint32_t>(written);
    const std::string header = local_header(entry);
    if (auto error = write_all(fd, header.data(), header.size(), written)) return error;
    if (entry.spool != nullptr) {
      if (auto error = write_spooled(fd, *entry.spool, written)) return error;
    } else if (auto error = write_all(fd, entry.data.data(), entry.data.size(), written)) {
      return error;
    }
    ++completed;
  }
  const std::string tail = central_directory(entries, written);
  return write_all(fd, tail.data(), tail.size(), written);
}

}  // namespace

std::optional<ZipError> check_limits(std::span<const EntryInfo> entries) {
  if (entries.size() > MAX_ENTRIES) {
    return ZipError{"too many entries for a ZIP archive: " + std::to_string(entries.size()) +
                    " (at most 65535)"};
  }
  std::unordered_set<std::string_view> names;
  std::uint64_t local_end = 0;
  std::uint64_t central_size = 0;
  for (const EntryInfo& entry : entries) {
    const std::string name(entry.name);
    if (!names.insert(entry.name).second) {
      return ZipError{"duplicate entry name in the package: " + name};
    }
    if (entry.name.size() > 0xFFFF) return ZipError{"entry name too long: " + name};
    if (entry.size > MAX_32) {
      return ZipError{"entry too large for a ZIP archive: " + name + " (" +
                      std::to_string(entry.size) + " bytes; 4 GiB or more)"};
    }
    local_end += LOCAL_HEADER_SIZE + entry.name.size() + entry.size;
    central_size += CENTRAL_HEADER_SIZE + entry.name.size();
  }
  const std::uint64_t total = local_end + central_size + END_RECORD_SIZE + ARCHIVE_COMMENT.size();
  if (total > MAX_32 + 1) {
    return ZipError{"package too large for a ZIP archive: " + std::to_string(total) +
                    " bytes (4 GiB or more)"};
  }
  return std::nullopt;
}

std::optional<ZipError> zip(int fd, XMLDocx package) {
  std::vector<Entry> entries = package_entries(package);
  // A spool that lost bytes cannot be stored: nothing is written.
  for (const auto* spooled : {&package.document_spool, &package.footnotes_spool,
                              &package.numberings_spool, &package.document_rels_spool}) {
    if (*spooled && (*spooled)->error()) {
      ::close(fd);
      return io_error(*(*spooled)->error());
    }
  }
  if (auto error = check_package(entries)) {
    ::close(fd);
    return error;
  }
  std::size_t completed = 0;
  std::uint64_t written = 0;
  std::optional<ZipError> error = write_entries(fd, entries, completed, written);
  if (error) {
    // Leave a readable archive of the entries written whole, as far as the
    // file still takes it.
    const std::string tail =
        central_directory(std::span<const Entry>(entries.data(), completed), written);
    if (auto tail_error = write_all(fd, tail.data(), tail.size(), written)) {
      std::fprintf(stderr, "Failed to finish the archive after an error: %s\n",
                   tail_error->message.c_str());
    }
    ::close(fd);
    return error;
  }
  if (::close(fd) != 0) return io_error(errno);
  return std::nullopt;
}

}  // namespace ooxpack::zipper
