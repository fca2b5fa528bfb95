#include "ooxpack/reader/footnotes.hpp"

#include "ooxpack/reader/note_text.hpp"
#include "ooxpack/reader/number.hpp"
#include "ooxpack/reader/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::footnotes {

documents::footnotes::Footnotes from_xml(std::string_view bytes) {
  documents::footnotes::Footnotes notes;
  xml_reader::EventReader reader(bytes);
  xml_reader::Event e;
  for (;;) {
    reader.next_in_part(e);
    if (e.kind == xml_reader::EventKind::EndDocument || e.is_end("footnotes")) return notes;
    if (!e.is_start("footnote")) continue;
    auto read = note_text::read_note(reader, e.attributes);
    // Separators have ids -1 and 0 in Word's packages, but 0 and 1 in
    // LibreOffice's: their type tells them apart from real notes.
    if (read.id < 1 || read.separator) continue;
    documents::elements::footnote::Footnote note;
    note.id = static_cast<std::uint64_t>(read.id);
    note.children = std::move(read.paragraphs);
    note_text::drop_reference_mark(note.children, note_text::MarkKind::Footnote);
    notes.footnotes.push_back(std::move(note));
  }
}

}  // namespace ooxpack::reader::footnotes
