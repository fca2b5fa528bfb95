#pragma once

// Helpers of the reader tests: crafted ZIP archives (written by hand with
// zlib, so that sizes, methods and contents can lie) and the parts and
// packages built around snippets of WordprocessingML.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader_support {

// One entry of a crafted archive. `data` is what is stored (already deflated
// when `deflated`); `size` and `crc` are what the headers declare.
struct Entry {
  std::string name;
  std::string data;
  bool deflated = false;
  std::uint32_t size = 0;
  std::uint32_t crc = 0;
  std::string extra;  // the extra field of both headers
};

inline std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A stored entry with honest headers.
inline Entry stored(std::string name, std::string data) {
  const auto size = static_cast<std::uint32_t>(data.size());
  const auto crc = crc_of(data);
  return {std::move(name), std::move(data), false, size, crc};
}

// Raw-deflates `count` bytes of `fill` in chunks; the CRC of the inflated
// bytes goes to `crc`.
inline std::string deflate_repeated(std::size_t count, char fill, std::uint32_t* crc) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  const std::string chunk(1 << 20, fill);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  uLong running = crc32(0, nullptr, 0);
  std::size_t left = count;
  do {
    const std::size_t n = std::min(left, chunk.size());
    left -= n;
    running = crc32(running, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(n));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (left > 0);
  deflateEnd(&z);
  if (crc) *crc = static_cast<std::uint32_t>(running);
  return out;
}

// A deflated entry with honest headers.
inline Entry deflated(std::string name, std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return {std::move(name), std::move(out), true, static_cast<std::uint32_t>(data.size()),
          crc_of(data)};
}

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A ZIP archive of the entries, in order.
// A stored entry whose Unicode Path extra field gives it the name `shown`
// instead of the one its headers hold.
inline Entry shown_as(std::string name, std::string shown, std::string data) {
  Entry entry = stored(name, std::move(data));
  std::string field;
  field += '\x01';  // the field's version
  put32(field, crc_of(name));
  field += shown;
  put16(entry.extra, 0x7075);
  put16(entry.extra, static_cast<std::uint32_t>(field.size()));
  entry.extra += field;
  return entry;
}

inline std::string zip(const std::vector<Entry>& entries) {
  std::string out;
  std::string directory;
  for (const Entry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t method = e.deflated ? 8 : 0;
    const auto compressed = static_cast<std::uint32_t>(e.data.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, e.crc);
    put32(out, compressed);
    put32(out, e.size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, static_cast<std::uint32_t>(e.extra.size()));
    out += e.name;
    out += e.extra;
    out += e.data;

    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, e.crc);
    put32(directory, compressed);
    put32(directory, e.size);
    put16(directory, static_cast<std::uint32_t>(e.name.size()));
    put16(directory, static_cast<std::uint32_t>(e.extra.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += e.name;
    directory += e.extra;
  }
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

inline constexpr std::string_view OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view REL_PREFIX =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The namespace declarations that snippets of parts use.
inline constexpr std::string_view NAMESPACES =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A relationships part of (id, type suffix or full type, target) triples.
struct Rel {
  std::string id;
  std::string type;
  std::string target;
};
inline std::string rels_xml(const std::vector<Rel>& rels) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& r : rels) {
    const std::string type =
        r.type.find("://") == std::string::npos ? std::string(REL_PREFIX) + r.type : r.type;
    xml += "<Relationship Id=\"" + r.id + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"/>";
  }
  return xml + "</Relationships>";
}

// A part whose root holds `body` with the usual namespaces declared.
inline std::string part(std::string_view root, std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:" + std::string(root) +
         std::string(NAMESPACES) + ">" + std::string(body) + "</w:" + std::string(root) + ">";
}

inline std::string document_xml(std::string_view body) {
  return part("document", "<w:body>" + std::string(body) + "</w:body>");
}

// The entries of a minimal package: content types, package relationships,
// the main document and its relationships.
inline std::vector<Entry> minimal_entries(std::string_view body, std::vector<Rel> rels = {}) {
  return {stored("[Content_Types].xml",
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"),
          stored("_rels/.rels",
                 rels_xml({{"rId1", std::string(OFFICE_DOCUMENT), "word/document.xml"}})),
          stored("word/document.xml", document_xml(body)),
          stored("word/_rels/document.xml.rels", rels_xml(rels))};
}

// The package a fuzz input of the package reader's target stands for: an
// input whose first byte is odd is the main document part of a package built
// around it (with pictures, a hyperlink and notes related), so that the
// reading of the document and the resolving of its relationships are fuzzed
// past the archive's checksums; any other input is a package as it stands.
inline std::string fuzz_package(std::string_view input) {
  if (input.empty() || (static_cast<unsigned char>(input.front()) & 1) == 0) {
    return std::string(input);
  }
  const std::string document(input.substr(1));
  auto entries = minimal_entries("", {{"rId1", "image", "media/image1.png"},
                                      {"rId2", "image", "https://example.org/a.png"},
                                      {"rId3", "hyperlink", "https://example.org/"},
                                      {"rId4", "footnotes", "footnotes.xml"},
                                      {"rId5", "endnotes", "endnotes.xml"}});
  entries[2] = stored("word/document.xml", document);
  entries.push_back(stored("word/media/image1.png", "\x89PNG"));
  entries.push_back(stored("word/footnotes.xml", document));
  entries.push_back(stored("word/endnotes.xml", document));
  entries.push_back(stored("word/_rels/footnotes.xml.rels",
                           rels_xml({{"rId3", "hyperlink", "https://example.org/"}})));
  return zip(entries);
}

}  // namespace reader_support
