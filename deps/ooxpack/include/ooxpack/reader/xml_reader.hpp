#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ooxpack::documents::elements::paragraph {
struct Paragraph;
}

namespace ooxpack::reader::xml_reader {

// Elements nested deeper than this fail the read: no part of a real package
// comes close, and it bounds what hostile input can make the readers hold.
inline constexpr std::size_t MAX_DEPTH = 500;

enum class EventKind : std::uint8_t {
  StartElement,
  EndElement,
  Characters,
  Whitespace,  // text made of white space only
  CData,
  ProcessingInstruction,
  EndDocument,
  Error,
};

// The namespaces the readers recognise elements in, whatever prefix a part
// binds them to (the transitional and the strict URI alike).
enum class Namespace : std::uint8_t {
  None,  // no namespace
  Word,  // WordprocessingML
  Math,  // Office Math
  MarkupCompatibility,
  Other,
};

// A name split at its namespace prefix (empty when there is none), with the
// namespace it is bound to.
struct Name {
  std::string local;
  std::string prefix;
  Namespace ns = Namespace::None;
};

struct Attribute {
  Name name;
  std::string value;
};

using Attributes = std::vector<Attribute>;

// One event of the pull reader. A start element carries its name and
// attributes (namespace declarations are not among them), an end element its
// name, text events their text, a processing instruction its target (as
// `name.local`) and its data (as `text`).
struct Event {
  EventKind kind = EventKind::EndDocument;
  Name name;
  Attributes attributes;
  std::string text;

  bool is_start(Namespace ns, std::string_view local) const {
    return kind == EventKind::StartElement && name.ns == ns && name.local == local;
  }
  // A WordprocessingML element.
  bool is_start(std::string_view local) const { return is_start(Namespace::Word, local); }
  bool is_end(std::string_view local) const {
    return kind == EventKind::EndElement && name.ns == Namespace::Word && name.local == local;
  }
};

// A pull reader over one XML part held in memory: expat in namespace mode,
// fed in chunks, its callbacks collected into a queue of events. Adjacent
// pieces of text are delivered as one event; comments are not delivered.
// A document type declaration (and with it every entity declaration) is
// refused, no external entity is ever loaded, and elements nested deeper than
// MAX_DEPTH are refused: each of these, like malformed XML, yields an error
// event. After an error or the end of the document, the same event is
// delivered again on every further call.
class EventReader {
 public:
  // The bytes must outlive the reader.
  explicit EventReader(std::string_view bytes);
  EventReader(std::string&&) = delete;
  ~EventReader();
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  Event next();
  // The next event of a part read from its top: an error event fails with
  // XMLReadError, the end of the document is delivered.
  Event next_in_part();
  // The next event inside an element being read: an error event, or the end
  // of the document before the element's end tag, fails with XMLReadError.
  Event next_inside();
  // How many elements the events delivered so far leave open.
  std::size_t depth() const { return delivered_depth_; }

  // Where the paragraphs of text boxes met inside the paragraph being read
  // go (null outside paragraphs); the paragraph reader points it at its own
  // list.
  std::vector<documents::elements::paragraph::Paragraph>* text_boxes = nullptr;

  // expat callbacks.
  void on_start(const char* name, const char** attributes);
  void on_end(const char* name);
  void on_text(std::string_view text);
  void on_cdata_start();
  void on_cdata_end();
  void on_processing_instruction(const char* target, const char* data);
  void abort();

 private:
  void feed();
  void flush_text();
  void push(Event event);

  std::string_view bytes_;
  std::size_t offset_ = 0;
  void* parser_;
  std::deque<Event> queue_;
  std::string text_;
  std::string cdata_;
  bool in_cdata_ = false;
  bool aborted_ = false;
  bool finished_ = false;
  EventKind last_ = EventKind::EndDocument;
  std::size_t depth_ = 0;
  std::size_t delivered_depth_ = 0;
};

// The events inside the element whose start tag was just taken from the
// reader, up to its own end tag, found by depth: an end tag of the same name
// further in (a picture inside a text box inside a drawing) does not end it.
// Every element reader walks its element with one of these, so each leaves
// the reader just after its own end tag.
class ElementEvents {
 public:
  explicit ElementEvents(EventReader& reader) : reader_(reader), depth_(reader.depth()) {}

  // The next event inside the element; false once its end tag is taken. An
  // error, or the end of the document, fails with XMLReadError.
  bool next(Event& event);
  // Takes the rest of the element, its end tag included.
  void skip();

 private:
  EventReader& reader_;
  std::size_t depth_;
};

// Takes the whole content of the element whose start tag was just taken.
void skip_element(EventReader& reader);

// The value of the first attribute, whatever its name; null when there is
// none.
const std::string* first_value(const Attributes& attributes);
// The value of the first (or last) attribute with this local name; null when
// there is none.
const std::string* first_named(const Attributes& attributes, std::string_view local);
const std::string* last_named(const Attributes& attributes, std::string_view local);

}  // namespace ooxpack::reader::xml_reader
