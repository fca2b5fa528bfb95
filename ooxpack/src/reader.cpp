#include "ooxpack/reader.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>

#include "ooxpack/reader/content_types.hpp"
#include "ooxpack/reader/document.hpp"
#include "ooxpack/reader/document_rels.hpp"
#include "ooxpack/reader/endnotes.hpp"
#include "ooxpack/reader/failure.hpp"
#include "ooxpack/reader/footnotes.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "ooxpack/reader/rels.hpp"
#include "ooxpack/reader/styles.hpp"
#include "ooxpack/reader/utf8.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader {

namespace {

namespace el = documents::elements;
using documents::rels::Rels;
using read_zip::Archive;

constexpr std::string_view THEME_PATH = "word/theme/theme1.xml";

// A target that names something outside the package: it starts with a URI
// scheme of two or more characters ("https:", "file:", "ftp:" ...), letter
// case aside. A one-letter scheme would be a drive letter.
bool is_external(std::string_view target) {
  std::size_t i = 0;
  auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_scheme_char = [&](char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (target.empty() || !is_alpha(target.front())) return false;
  while (i < target.size() && is_scheme_char(target[i])) ++i;
  return i >= 2 && i < target.size() && target[i] == ':';
}

// The text after the last dot of the file name, kept only when it is a plain
// extension (1 to 10 ASCII letters and digits), so that it can name a media
// file safely.
std::string extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = file.substr(dot + 1);
  if (extension.empty() || extension.size() > 10) return {};
  for (char c : extension) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return {};
  }
  return std::string(extension);
}

}  // namespace

// Resolves the pictures and hyperlink targets of a part's paragraphs (the
// body's, or a notes part's) through that part's relationships. Named outside
// the anonymous namespace: the package reader's state, whose type is seen
// from other sources, holds one in a closure.
class BodyResolver {
 public:
  // `part` names the part whose relationships `rels` are; `counter` numbers
  // the pictures read, across the parts of a package. With `parts`
  // Pictures, a picture's bytes stay in the package, its entry named.
  BodyResolver(Archive& archive, std::string part, const Rels& rels, std::uint64_t& counter,
               Parts parts)
      : archive_(archive), part_(std::move(part)), counter_(counter), parts_(parts) {
    // Indexed once: a body holds about as many links as there are
    // relationships, and each is looked up by its id.
    by_id_.reserve(rels.rels.size());
    for (const auto& r : rels.rels) by_id_.emplace(r.id, &r);
  }

  void resolve(documents::document::DocumentChild& child) {
    if (auto* paragraph = std::get_if<el::paragraph::Paragraph>(&child)) {
      resolve(*paragraph);
      return;
    }
    resolve(std::get<el::table::Table>(child));
  }

  void resolve(el::table::Table& table) {
    for (auto& row : table.rows) {
      for (auto& cell : row.cells) {
        for (auto& content : cell.children) {
          if (auto* paragraph = std::get_if<el::paragraph::Paragraph>(&content)) {
            resolve(*paragraph);
          } else {
            resolve(*std::get<el::table_cell::NestedTable>(content));
          }
        }
      }
    }
  }

  void resolve(el::paragraph::Paragraph& paragraph) {
    std::vector<std::size_t> unlinked;
    for (std::size_t i = 0; i < paragraph.children.size(); ++i) {
      auto& child = paragraph.children[i];
      if (auto* run = std::get_if<el::run::Run>(&child)) {
        resolve_run(*run);
      } else if (auto* insertion = std::get_if<el::insert::Insert>(&child)) {
        // Inserted text is the document's current text, pictures included.
        resolve_run(insertion->run);
      } else if (auto* link = std::get_if<el::hyperlink::Hyperlink>(&child)) {
        for (auto& piece : link->children) {
          if (auto* r = std::get_if<el::run::Run>(&piece)) resolve_run(*r);
        }
        if (!link->rid) continue;
        if (const auto* relationship = find(*link->rid, "hyperlink", "link")) {
          link->target = relationship->target;
        } else {
          unlinked.push_back(i);
        }
      }
    }
    if (!unlinked.empty()) unwrap(paragraph, unlinked);
  }

 private:
  // The first relationship with the id; none, with a warning that the
  // `what` is left out, when the part's relationships lack it: a word
  // processor shows the rest of the document.
  const documents::rels::Relationship* find(const std::string& id, std::string_view kind,
                                            std::string_view what) {
    const auto found = by_id_.find(id);
    if (found != by_id_.end()) return found->second;
    failure::warn("The " + std::string(kind) + " relationship " + id +
                  " is missing from the relationships of " + part_ + "; the " + std::string(what) +
                  " is left out");
    return nullptr;
  }

  // Puts the runs and formulas of the hyperlinks at the indices `links`
  // (ascending) in their places: their text stays, the links go.
  static void unwrap(el::paragraph::Paragraph& paragraph, const std::vector<std::size_t>& links) {
    std::vector<el::paragraph::ParagraphChild> children;
    children.reserve(paragraph.children.size());
    auto next = links.begin();
    for (std::size_t i = 0; i < paragraph.children.size(); ++i) {
      if (next == links.end() || *next != i) {
        children.push_back(std::move(paragraph.children[i]));
        continue;
      }
      ++next;
      for (auto& piece : std::get<el::hyperlink::Hyperlink>(paragraph.children[i]).children) {
        std::visit([&](auto& text) { children.emplace_back(std::move(text)); }, piece);
      }
    }
    paragraph.children = std::move(children);
  }

  void resolve_run(el::run::Run& run) {
    for (auto& child : run.children) {
      if (auto* drawing = std::get_if<el::drawing::Drawing>(&child)) resolve_picture(*drawing);
    }
  }

  void resolve_picture(el::drawing::Drawing& drawing) {
    if (!drawing.drawing_data) return;
    auto* ref = std::get_if<el::drawing::PicId>(&*drawing.drawing_data);
    if (ref == nullptr) return;
    const auto* relationship = find(ref->rid, "picture", "picture");
    if (relationship == nullptr) {
      drawing.drawing_data = std::nullopt;
      return;
    }
    const std::string& target = relationship->target;
    // A linked picture: its target is kept as a reference, never read.
    if (relationship->external || is_external(target)) {
      ref->rid = target;
      ref->external = relationship->external;
      return;
    }
    // A target with a leading slash names the part from the package root.
    const std::string path =
        read_zip::entry_name(target.starts_with('/') ? target : "word/" + target);
    // A word processor shows a document whose picture is missing: the
    // picture is left out, the rest is read.
    if (!archive_.contains(path)) {
      failure::warn("The picture part " + path +
                    " is missing from the package; the picture is left out");
      return;
    }
    el::pic::Pic picture({}, extension_of(path), 100, 100, ref->name);
    if (parts_ == Parts::Pictures) {
      picture.part = path;
    } else {
      std::string bytes = archive_.read(path);
      picture.image.assign(bytes.begin(), bytes.end());
    }
    picture.id = counter_++;
    drawing = std::move(drawing).pic(std::move(picture));
  }

  Archive& archive_;
  std::string part_;
  std::unordered_map<std::string_view, const documents::rels::Relationship*> by_id_;
  std::uint64_t& counter_;
  Parts parts_;
};

namespace {

// Resolves the hyperlinks and pictures of notes through the notes'
// relationships.
template <class Notes>
void resolve_note_parts(Notes& notes, BodyResolver& resolver) {
  for (auto& note : notes) {
    for (auto& paragraph : note.children) resolver.resolve(paragraph);
    for (auto& table : note.tables) resolver.resolve(table.table);
  }
}

// The part parsed, its XML failures naming it.
template <typename Parse>
auto read_part(Archive& archive, const std::string& path, Parse parse) {
  const std::string bytes = archive.read(path);
  const failure::PartScope scope(read_zip::entry_name(path));
  return parse(bytes);
}

// The bytes of a part that the document is read without when they cannot be
// read; none then.
std::optional<std::string> readable_part(Archive& archive, const std::string& path) {
  std::optional<std::string> bytes;
  if (failure::caught([&] { bytes = archive.read(path); })) return std::nullopt;
  return bytes;
}

// The part parsed from its events as it is inflated, never held whole, its
// XML failures naming it; its bytes are appended to `gathered`, when given.
// Its faults come in the order of a read of the whole part before its
// content: a fault of its bytes, met as the rest is read, before a fault of
// its XML; and the rest is read when the XML ends early, for a fault there.
template <typename Parse>
auto read_streamed(Archive& archive, const std::string& path, Parse parse,
                   std::string* gathered = nullptr) {
  read_zip::Entry entry = archive.open(path);
  if (gathered != nullptr) gathered->reserve(static_cast<std::size_t>(entry.room()));
  const auto next = [&] {
    const std::string_view piece = entry.next();
    if (gathered != nullptr) gathered->append(piece);
    return piece;
  };
  const auto rest = [&] {
    while (!next().empty()) {
    }
  };
  const failure::PartScope scope(read_zip::entry_name(path));
  try {
    xml_reader::EventReader reader{xml_reader::EventReader::Source(next)};
    auto result = parse(reader);
    rest();
    return result;
  } catch (const failure::ReaderFailure&) {
    rest();
    throw;
  }
}

// The styles part, streamed, its bytes kept as the source of its model when
// every style is.
documents::styles::Styles read_styles(Archive& archive, const std::string& path, keep::Keep keep) {
  const auto parse = [keep](xml_reader::EventReader& reader) {
    return styles::from_events(reader, keep);
  };
  if (keep == keep::Keep::FirstOfEachId) return read_streamed(archive, path, parse);
  std::string xml;
  documents::styles::Styles styles = read_streamed(archive, path, parse, &xml);
  styles.keep_source(std::move(xml));
  return styles;
}

// A part reader of the events with what to keep bound.
template <typename Part>
auto keeping(Part (*from_events)(xml_reader::EventReader&, keep::Keep), keep::Keep keep) {
  return [from_events, keep](xml_reader::EventReader& reader) { return from_events(reader, keep); };
}

// The relationships of a notes part; none when its relationships part cannot
// be read.
std::optional<Rels> note_rels(Archive& archive, const std::string& notes_path, keep::Keep keep) {
  const std::string name = document_rels::find_rels_filename(notes_path);
  const std::optional<std::string> bytes = readable_part(archive, name);
  if (!bytes) return std::nullopt;
  const failure::PartScope scope(name);
  return rels::from_xml(*bytes, keep);
}

std::optional<std::string> read_theme(Archive& archive) {
  std::optional<std::string> text = readable_part(archive, std::string(THEME_PATH));
  if (text && utf8::is_valid(*text)) return text;
  return std::nullopt;
}

// The path of the main document, found through the package relationships.
std::string main_document_path(Archive& archive) {
  const std::string content_types_xml = archive.read("[Content_Types].xml");
  {
    const failure::PartScope scope("[Content_Types].xml");
    content_types::from_xml(content_types_xml);
  }
  const Rels package_rels = read_part(archive, "_rels/.rels",
                                      [](std::string_view bytes) { return rels::from_xml(bytes); });
  for (const auto& r : package_rels.rels) {
    // Named as entries are, so that its relationships part is found next to
    // it also when the target is written with backslashes.
    if (document_rels::transitional_type(r.type) == document_rels::OFFICE_DOCUMENT_TYPE)
      return read_zip::entry_name(r.target);
  }
  failure::fail(errors::ReaderError(errors::ReaderError::Kind::DocumentNotFoundError));
}

// The relationships of the notes parts, and the notes parts' paths.
struct NoteRels {
  std::optional<Rels> footnotes;
  std::optional<Rels> endnotes;
  std::string footnotes_path;
  std::string endnotes_path;
};

// The path of the part of that type the main document relates to, when the
// package holds it. A part that is related but missing leaves the document's
// defaults in its place, with a warning: a word processor opens the document
// without it.
std::optional<std::string> optional_part(Archive& archive,
                                         const document_rels::ReadDocumentRels& targets,
                                         std::string_view type, std::string_view what) {
  auto path = targets.find_target_path(type);
  if (path && !archive.contains(read_zip::entry_name(*path))) {
    failure::warn("The " + std::string(what) + " part " + read_zip::entry_name(*path) +
                  " is missing from the package; the document is read without it");
    return std::nullopt;
  }
  return path;
}

// Reads the styles, numbering, footnotes and endnotes that the main document
// refers to; the notes alone for `Parts::Pictures`.
NoteRels read_parts(Archive& archive, const std::string& main_path, Parts parts, keep::Keep keep,
                    documents::Docx& docx) {
  const auto targets = [&] {
    const failure::PartScope scope(document_rels::find_rels_filename(main_path));
    return document_rels::read_document_rels(archive, main_path);
  }();
  const bool all = parts == Parts::All;
  if (const auto path = all ? optional_part(archive, targets, document_rels::STYLES_TYPE, "styles")
                            : std::nullopt) {
    docx = std::move(docx).styles(read_styles(archive, *path, keep));
  }
  if (const auto path =
          all ? optional_part(archive, targets, document_rels::NUMBERING_TYPE, "numbering")
              : std::nullopt) {
    docx = std::move(docx).numberings(
        read_streamed(archive, *path, keeping(numberings::from_events, keep)));
  }
  NoteRels notes;
  if (const auto path =
          optional_part(archive, targets, document_rels::FOOTNOTES_TYPE, "footnotes")) {
    docx = std::move(docx).footnotes(
        read_streamed(archive, *path, keeping(footnotes::from_events, keep)));
    notes.footnotes = note_rels(archive, *path, keep);
    notes.footnotes_path = read_zip::entry_name(*path);
  }
  if (const auto path = optional_part(archive, targets, document_rels::ENDNOTES_TYPE, "endnotes")) {
    docx = std::move(docx).endnotes(
        read_streamed(archive, *path, keeping(endnotes::from_events, keep)));
    notes.endnotes = note_rels(archive, *path, keep);
    notes.endnotes_path = read_zip::entry_name(*path);
  }
  return notes;
}

// The main document's relationships; none when the package has no
// relationships part for it, which a body that refers to nothing needs not.
Rels main_rels(Archive& archive, const std::string& main_path, keep::Keep keep) {
  const std::string name = document_rels::find_rels_filename(main_path);
  if (!archive.contains(name)) return Rels{};
  return read_part(archive, name,
                   [keep](std::string_view bytes) { return rels::from_xml(bytes, keep); });
}

void resolve_notes(Archive& archive, documents::Docx& docx, const NoteRels& notes,
                   std::uint64_t& counter, Parts parts) {
  if (notes.footnotes) {
    BodyResolver resolver(archive, notes.footnotes_path, *notes.footnotes, counter, parts);
    resolve_note_parts(docx.footnotes().footnotes, resolver);
  }
  if (notes.endnotes) {
    BodyResolver resolver(archive, notes.endnotes_path, *notes.endnotes, counter, parts);
    resolve_note_parts(docx.endnotes().endnotes, resolver);
  }
}

}  // namespace

// Where a fault stands in the order in which a read meets the package's
// faults, as if each part were read whole before the next: the main
// document's own (its bytes, then its XML), then those of the other parts,
// then of resolving the body, then of resolving the notes' links, and only
// then a failure of the conversion of the blocks. Of two faults, the one
// reported comes first in this order, or is met first in the same place.
enum class Place : std::uint8_t { MainDocument, OtherParts, BodyLinks, NoteLinks, Conversion };

// The fault to report: the one of those met that comes first.
class FirstFault {
 public:
  explicit operator bool() const { return failure_ != nullptr; }
  // Whether a fault met at `place` would be reported rather than the one
  // held: the read goes on with a step only while it may meet one.
  bool yields_to(Place place) const { return !failure_ || place < place_; }

  // Runs the step; a failure it raises stops it and is kept when it comes
  // first. False when it failed.
  template <typename Step>
  bool run(Place place, Step&& step) {
    try {
      std::forward<Step>(step)();
      return true;
    } catch (...) {
      if (yields_to(place)) {
        failure_ = std::current_exception();
        place_ = place;
      }
      return false;
    }
  }

  // Raises the fault held, if any.
  void report() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
  Place place_ = Place::Conversion;
};

// What reading the body block by block keeps. The body is read in one pass
// after the other parts: where a fault is met before the body is read, the
// body is read (its blocks handed to no one) for one that comes first before
// it is reported.
struct PackageReader::State {
  template <typename Source>
  State(Source source, const read_zip::Limits& limits) : archive(source, limits) {}

  Archive archive;
  std::optional<read_zip::Entry> document;
  std::string document_path;
  documents::Docx docx;
  Rels rels;
  // Numbers the pictures of the notes, then those of the body.
  std::uint64_t picture_counter = 1;
  Parts parts = Parts::All;
  FirstFault fault;

  // Reads all but the body of the main document (the notes alone, and their
  // relationships, for `Parts::Pictures`); fails with the package's first
  // fault.
  void open(Parts what, keep::Keep keep) {
    parts = what;
    const std::string main_path = main_document_path(archive);
    document.emplace(archive.open(main_path));
    document_path = main_path;
    NoteRels notes;
    fault.run(Place::OtherParts, [&] {
      notes = read_parts(archive, main_path, parts, keep, docx);
      rels = main_rels(archive, main_path, keep);
    });
    if (!fault) {
      fault.run(Place::NoteLinks,
                [&] { resolve_notes(archive, docx, notes, picture_counter, parts); });
    }
    if (fault) read_body([](documents::document::DocumentChild) {}, {}, document::Runs::Joined);
    if (parts == Parts::All) docx.theme = read_theme(archive);
  }

  // Reads the body, each block (and piece, and cell paragraph) resolved and
  // handed on, and fails with the package's first fault. The first fault met
  // stops the handing on, not the read: the rest is still read for a fault of
  // the part, and resolved while a fault of resolving would come first.
  void read_body(const AddBlock& add, const AddPiece& add_piece, document::Runs runs,
                 const paragraph::CellContent& cells = {}) {
    BodyResolver resolver(archive, document_path, rels, picture_counter, parts);
    const auto hand_on = [&](auto& sink, auto item) {
      if (!fault.yields_to(Place::BodyLinks)) return;
      if (!fault.run(Place::BodyLinks, [&] { resolver.resolve(item); })) return;
      if (!fault) fault.run(Place::Conversion, [&] { sink(std::move(item)); });
    };
    const document::AddBlock take = [&](documents::document::DocumentChild child) {
      hand_on(add, std::move(child));
    };
    const paragraph::AddPiece take_piece = [&](el::paragraph::Paragraph piece) {
      hand_on(add_piece, std::move(piece));
    };
    // The bounds of cells and their tables have nothing to resolve; they go
    // on while nothing failed, as the paragraphs between them do.
    const auto while_sound = [this](const auto& sink) {
      return [this, &sink](const auto&... item) {
        if (!fault) fault.run(Place::Conversion, [&] { sink(item...); });
      };
    };
    const paragraph::CellParagraphs streamed{
        &take_piece,
        {[&](el::paragraph::Paragraph p) { hand_on(cells.add, std::move(p)); },
         while_sound(cells.begin_cell), while_sound(cells.add_table), while_sound(cells.end_cell)}};
    fault.run(Place::MainDocument, [&] {
      read_document(take, add_piece ? &take_piece : nullptr, runs,
                    add_piece && cells.add ? &streamed : nullptr);
    });
    fault.report();
  }

  // Reads the rest of the main document part, handing each block to `take`.
  // A fault in the part's bytes comes before one of its content, as when the
  // part is read whole before its content: the rest of its bytes are read
  // before the failure goes on.
  void read_document(const document::AddBlock& take, const paragraph::AddPiece* take_piece,
                     document::Runs runs, const paragraph::CellParagraphs* cells) {
    const failure::PartScope scope(document_path);
    try {
      document::read_each([this] { return document->next(); }, take, runs, take_piece, cells);
    } catch (...) {
      document->drain();
      throw;
    }
  }
};

template <typename Source>
std::variant<PackageReader, errors::ReaderError> PackageReader::open_over(
    Source source, const read_zip::Limits& limits, Parts parts, keep::Keep keep) {
  std::unique_ptr<State> state;
  if (auto error = failure::caught([&] {
        state = std::make_unique<State>(source, limits);
        state->open(parts, keep);
      })) {
    return std::move(*error);
  }
  return PackageReader(std::move(state));
}

std::variant<PackageReader, errors::ReaderError> PackageReader::open(std::string_view bytes,
                                                                     const read_zip::Limits& limits,
                                                                     Parts parts, keep::Keep keep) {
  return open_over(bytes, limits, parts, keep);
}

std::variant<PackageReader, errors::ReaderError> PackageReader::open(read_zip::ArchiveFile file,
                                                                     const read_zip::Limits& limits,
                                                                     Parts parts, keep::Keep keep) {
  return open_over(file, limits, parts, keep);
}

PackageReader::PackageReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
PackageReader::PackageReader(PackageReader&&) noexcept = default;
PackageReader& PackageReader::operator=(PackageReader&&) noexcept = default;
PackageReader::~PackageReader() = default;

void PackageReader::read_entry(const std::string& part,
                               const std::function<void(std::string_view)>& piece) {
  read_zip::Entry entry = state_->archive.open(part);
  for (std::string_view bytes = entry.next(); !bytes.empty(); bytes = entry.next()) piece(bytes);
}

const documents::Docx& PackageReader::docx() const {
  return state_->docx;
}

documents::Docx PackageReader::take_docx() && {
  return std::move(state_->docx);
}

std::optional<errors::ReaderError> PackageReader::read_body(const AddBlock& add,
                                                            const AddPiece& add_piece,
                                                            document::Runs runs,
                                                            const paragraph::CellContent& cells) {
  return failure::caught([&] { state_->read_body(add, add_piece, runs, cells); });
}

ReadResult read_docx(std::string_view bytes, const read_zip::Limits& limits) {
  auto opened = PackageReader::open(bytes, limits);
  if (auto* error = std::get_if<errors::ReaderError>(&opened)) return std::move(*error);
  PackageReader& package = std::get<PackageReader>(opened);
  std::vector<documents::document::DocumentChild> body;
  const auto add = [&body](documents::document::DocumentChild child) {
    body.push_back(std::move(child));
  };
  if (auto error = package.read_body(add, {}, document::Runs::AsWritten)) return std::move(*error);
  documents::Docx docx = std::move(package).take_docx();
  docx.document().children = std::move(body);
  return docx;
}

}  // namespace ooxpack::reader
