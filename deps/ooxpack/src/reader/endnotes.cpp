#include "ooxpack/reader/endnotes.hpp"

#include "ooxpack/reader/note_text.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::endnotes {

documents::endnotes::Endnotes from_xml(std::string_view bytes) {
  documents::endnotes::Endnotes notes;
  xml_reader::EventReader reader(bytes);
  xml_reader::Event e;
  for (;;) {
    reader.next_in_part(e);
    if (e.kind == xml_reader::EventKind::EndDocument || e.is_end("endnotes")) return notes;
    if (!e.is_start("endnote")) continue;
    auto read = note_text::read_note(reader, e.attributes);
    // Separators have ids -1 and 0 in Word's packages, but 0 and 1 in
    // LibreOffice's: their type tells them apart from real notes.
    if (read.id < 1 || read.separator) continue;
    documents::elements::endnote::Endnote note;
    note.id = static_cast<std::uint64_t>(read.id);
    note.children = std::move(read.paragraphs);
    note_text::drop_reference_mark(note.children, note_text::MarkKind::Endnote);
    notes.endnotes.push_back(std::move(note));
  }
}

}  // namespace ooxpack::reader::endnotes
