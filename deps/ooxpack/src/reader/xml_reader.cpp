#include "ooxpack/reader/xml_reader.hpp"

#include <expat.h>

#include "ooxpack/reader/errors.hpp"

namespace ooxpack::reader::xml_reader {

namespace {

// Separates the namespace URI, local name and prefix in expat's names.
constexpr char NS_SEPARATOR = '\n';
// Bytes handed to expat at a time, so that the queue of events stays small.
constexpr std::size_t CHUNK = 64 * 1024;

XML_Parser parser_of(void* p) {
  return static_cast<XML_Parser>(p);
}
EventReader& reader_of(void* data) {
  return *static_cast<EventReader*>(data);
}

Namespace namespace_of(std::string_view uri) {
  if (uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
      uri == "http://purl.oclc.org/ooxml/wordprocessingml/main") {
    return Namespace::Word;
  }
  if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/math" ||
      uri == "http://purl.oclc.org/ooxml/officeDocument/math") {
    return Namespace::Math;
  }
  if (uri == "http://schemas.openxmlformats.org/markup-compatibility/2006") {
    return Namespace::MarkupCompatibility;
  }
  return Namespace::Other;
}

// expat names in namespace-triplet mode: "uri\nlocal\nprefix", "uri\nlocal"
// for the default namespace, or "local" outside any namespace.
Name split_name(std::string_view full) {
  const std::size_t first = full.find(NS_SEPARATOR);
  if (first == std::string_view::npos) return {std::string(full), {}, Namespace::None};
  const Namespace ns = namespace_of(full.substr(0, first));
  const std::string_view rest = full.substr(first + 1);
  const std::size_t second = rest.find(NS_SEPARATOR);
  if (second == std::string_view::npos) return {std::string(rest), {}, ns};
  return {std::string(rest.substr(0, second)), std::string(rest.substr(second + 1)), ns};
}

bool is_white_space(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

void XMLCALL start_handler(void* data, const XML_Char* name, const XML_Char** attributes) {
  reader_of(data).on_start(name, attributes);
}
void XMLCALL end_handler(void* data, const XML_Char* name) {
  reader_of(data).on_end(name);
}
void XMLCALL text_handler(void* data, const XML_Char* text, int length) {
  reader_of(data).on_text(std::string_view(text, static_cast<std::size_t>(length)));
}
void XMLCALL cdata_start_handler(void* data) {
  reader_of(data).on_cdata_start();
}
void XMLCALL cdata_end_handler(void* data) {
  reader_of(data).on_cdata_end();
}
void XMLCALL pi_handler(void* data, const XML_Char* target, const XML_Char* value) {
  reader_of(data).on_processing_instruction(target, value);
}
void XMLCALL doctype_handler(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  reader_of(data).abort();
}
void XMLCALL entity_handler(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                            const XML_Char*, const XML_Char*, const XML_Char*) {
  reader_of(data).abort();
}

}  // namespace

EventReader::EventReader(std::string_view bytes)
    : bytes_(bytes), parser_(XML_ParserCreateNS(nullptr, NS_SEPARATOR)) {
  XML_Parser p = parser_of(parser_);
  if (p == nullptr) {
    finished_ = true;
    last_ = EventKind::Error;
    return;
  }
  XML_SetReturnNSTriplet(p, XML_TRUE);
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, start_handler, end_handler);
  XML_SetCharacterDataHandler(p, text_handler);
  XML_SetCdataSectionHandler(p, cdata_start_handler, cdata_end_handler);
  XML_SetProcessingInstructionHandler(p, pi_handler);
  XML_SetStartDoctypeDeclHandler(p, doctype_handler);
  XML_SetEntityDeclHandler(p, entity_handler);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

EventReader::~EventReader() {
  if (parser_ != nullptr) XML_ParserFree(parser_of(parser_));
}

Event EventReader::next() {
  while (queue_.empty()) {
    if (finished_) {
      Event event;
      event.kind = last_;
      return event;
    }
    feed();
  }
  Event event = std::move(queue_.front());
  queue_.pop_front();
  if (event.kind == EventKind::StartElement) ++delivered_depth_;
  if (event.kind == EventKind::EndElement) --delivered_depth_;
  return event;
}

Event EventReader::next_in_part() {
  Event event = next();
  if (event.kind == EventKind::Error) errors::fail_xml();
  return event;
}

Event EventReader::next_inside() {
  Event event = next();
  if (event.kind == EventKind::Error || event.kind == EventKind::EndDocument) errors::fail_xml();
  return event;
}

void EventReader::feed() {
  const std::size_t length = std::min(CHUNK, bytes_.size() - offset_);
  const bool final = offset_ + length == bytes_.size();
  const XML_Status status = XML_Parse(parser_of(parser_), bytes_.data() + offset_,
                                      static_cast<int>(length), final ? XML_TRUE : XML_FALSE);
  offset_ += length;
  if (status != XML_STATUS_OK || aborted_) {
    flush_text();
    finished_ = true;
    last_ = EventKind::Error;
  } else if (final) {
    flush_text();
    finished_ = true;
    last_ = EventKind::EndDocument;
  }
}

void EventReader::push(Event event) {
  flush_text();
  queue_.push_back(std::move(event));
}

void EventReader::flush_text() {
  if (text_.empty()) return;
  Event event;
  event.kind = is_white_space(text_) ? EventKind::Whitespace : EventKind::Characters;
  event.text = std::move(text_);
  text_.clear();
  queue_.push_back(std::move(event));
}

void EventReader::abort() {
  if (aborted_) return;
  aborted_ = true;
  XML_StopParser(parser_of(parser_), XML_FALSE);
}

void EventReader::on_start(const char* name, const char** attributes) {
  if (aborted_) return;
  if (++depth_ > MAX_DEPTH) {
    abort();
    return;
  }
  Event event;
  event.kind = EventKind::StartElement;
  event.name = split_name(name);
  std::size_t count = 0;
  while (attributes[count] != nullptr) count += 2;
  event.attributes.reserve(count / 2);
  for (const char** a = attributes; *a != nullptr; a += 2) {
    event.attributes.push_back(Attribute{split_name(a[0]), std::string(a[1])});
  }
  push(std::move(event));
}

void EventReader::on_end(const char* name) {
  if (aborted_) return;
  --depth_;
  Event event;
  event.kind = EventKind::EndElement;
  event.name = split_name(name);
  push(std::move(event));
}

void EventReader::on_text(std::string_view text) {
  if (aborted_) return;
  (in_cdata_ ? cdata_ : text_).append(text);
}

void EventReader::on_cdata_start() {
  if (aborted_) return;
  flush_text();
  in_cdata_ = true;
}

void EventReader::on_cdata_end() {
  if (aborted_) return;
  in_cdata_ = false;
  Event event;
  event.kind = EventKind::CData;
  event.text = std::move(cdata_);
  cdata_.clear();
  push(std::move(event));
}

void EventReader::on_processing_instruction(const char* target, const char* data) {
  if (aborted_) return;
  Event event;
  event.kind = EventKind::ProcessingInstruction;
  event.name.local = target;
  event.text = data;
  push(std::move(event));
}

bool ElementEvents::next(Event& event) {
  event = reader_.next_inside();
  return !(event.kind == EventKind::EndElement && reader_.depth() < depth_);
}

void ElementEvents::skip() {
  Event event;
  while (next(event)) {
  }
}

void skip_element(EventReader& reader) {
  ElementEvents(reader).skip();
}

const std::string* first_value(const Attributes& attributes) {
  return attributes.empty() ? nullptr : &attributes.front().value;
}

const std::string* first_named(const Attributes& attributes, std::string_view local) {
  for (const Attribute& a : attributes) {
    if (a.name.local == local) return &a.value;
  }
  return nullptr;
}

const std::string* last_named(const Attributes& attributes, std::string_view local) {
  const std::string* found = nullptr;
  for (const Attribute& a : attributes) {
    if (a.name.local == local) found = &a.value;
  }
  return found;
}

}  // namespace ooxpack::reader::xml_reader
