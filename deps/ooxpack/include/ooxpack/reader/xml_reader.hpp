#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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

// A name split at its namespace prefix; the prefix is empty when there is
// none.
struct Name {
  std::string local;
  std::string prefix;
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

  bool is_start(std::string_view local) const {
    return kind == EventKind::StartElement && name.local == local;
  }
  bool is_end(std::string_view local) const {
    return kind == EventKind::EndElement && name.local == local;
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
};

// The value of the first attribute, whatever its name; null when there is
// none.
const std::string* first_value(const Attributes& attributes);
// The value of the first (or last) attribute with this local name; null when
// there is none.
const std::string* first_named(const Attributes& attributes, std::string_view local);
const std::string* last_named(const Attributes& attributes, std::string_view local);

}  // namespace ooxpack::reader::xml_reader
