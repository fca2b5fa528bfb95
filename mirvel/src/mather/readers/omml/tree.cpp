#include "mirvel/mather/readers/omml/tree.hpp"

#include <expat.h>

#include <algorithm>
#include <random>
#include <string>

namespace mirvel::mather::readers::omml::tree {

namespace {

// Separates namespace URI and local name in expat's names ("uri\nlocal").
constexpr char NS_SEPARATOR = '\n';
// Bytes handed to expat at a time: its length argument is an int.
constexpr std::size_t CHUNK = 1 << 20;

// The local name of an expat name: what follows the last separator.
std::string_view local_name(std::string_view full) {
  const std::size_t cut = full.rfind(NS_SEPARATOR);
  return cut == std::string_view::npos ? full : full.substr(cut + 1);
}

// expat's description of an error, worded for the reader of a failure
// message: an unbound prefix is "an unknown namespace prefix".
std::string describe(XML_Error code) {
  if (code == XML_ERROR_UNBOUND_PREFIX) return "an unknown namespace prefix";
  const XML_LChar* text = XML_ErrorString(code);
  return text != nullptr ? text : "unknown error";
}

// Builds the tree from expat's callbacks. The open elements are kept as
// pointers: only the innermost one ever gains children, so the nodes of the
// others never move while they are open.
class Builder {
 public:
  explicit Builder(XML_Parser parser) : parser_(parser) {}

  // After a refusal expat may still report the rest of the current tag (the
  // end of an empty element): nothing more is built.
  bool stopped() const { return !refusal_.empty(); }

  void start(const XML_Char* name, const XML_Char** attributes) {
    if (stopped()) return;
    if (open_.size() >= MAX_DEPTH) {
      refuse("elements nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
      return;
    }
    Node node;
    node.value = local_name(name);
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      node.attributes.push_back(Attribute{std::string(local_name(a[0])), a[1]});
    }
    if (open_.empty()) {
      root_ = std::move(node);
      open_.push_back(&root_);
    } else {
      std::vector<Node>& siblings = open_.back()->children;
      siblings.push_back(std::move(node));
      open_.push_back(&siblings.back());
    }
  }

  void end() {
    if (!stopped()) open_.pop_back();
  }

  void text(std::string_view text) {
    if (!stopped() && !open_.empty()) open_.back()->append_text(text);
  }

  void add_leaf(NodeKind kind, std::string_view value) {
    if (stopped() || open_.empty()) return;  // prolog and epilog are not part of the tree
    Node node;
    node.kind = kind;
    node.value = value;
    open_.back()->children.push_back(std::move(node));
  }

  void refuse(std::string reason) {
    if (stopped()) return;
    refusal_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
  }

  const std::string& refusal() const { return refusal_; }
  Node take_root() { return std::move(root_); }

 private:
  XML_Parser parser_;
  Node root_;
  std::vector<Node*> open_;
  std::string refusal_;
};

Builder& builder_of(void* data) {
  return *static_cast<Builder*>(data);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  builder_of(data).start(name, attributes);
}
void XMLCALL on_end(void* data, const XML_Char*) {
  builder_of(data).end();
}
void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  builder_of(data).text(std::string_view(text, static_cast<std::size_t>(length)));
}
void XMLCALL on_comment(void* data, const XML_Char* text) {
  builder_of(data).add_leaf(NodeKind::Comment, text);
}
void XMLCALL on_processing_instruction(void* data, const XML_Char* target, const XML_Char*) {
  builder_of(data).add_leaf(NodeKind::ProcessingInstruction, target);
}
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  builder_of(data).refuse("a document type declaration is not allowed");
}
void XMLCALL on_entity_declaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
  builder_of(data).refuse("an entity declaration is not allowed");
}

// A non-zero hash salt from the system's random source.
unsigned long draw_salt() {
  std::random_device source;
  const unsigned long salt = (static_cast<unsigned long>(source()) << 32) ^ source();
  return salt | 1;
}

// The XML parser of the calling thread, ready for a new text. Creating a
// parser costs more than most formulas take to parse, and each new one would
// draw its hash salt from the kernel: one parser per thread is reset between
// texts, with a salt drawn once for the thread.
class ThreadParser {
 public:
  ThreadParser() = default;
  ThreadParser(const ThreadParser&) = delete;
  ThreadParser& operator=(const ThreadParser&) = delete;
  ~ThreadParser() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
  }

  // Null when there is no memory for it.
  XML_Parser fresh() {
    if (parser_ == nullptr) {
      parser_ = XML_ParserCreateNS(nullptr, NS_SEPARATOR);
      if (parser_ == nullptr) return nullptr;
    } else if (XML_ParserReset(parser_, nullptr) != XML_TRUE) {
      return nullptr;
    }
    // A reset clears the salt as well as the handlers.
    XML_SetHashSalt(parser_, salt_);
    return parser_;
  }

 private:
  XML_Parser parser_ = nullptr;
  unsigned long salt_ = draw_salt();
};

}  // namespace

std::variant<Node, ReadError> read(std::string_view xml) {
  thread_local ThreadParser thread_parser;
  XML_Parser parser = thread_parser.fresh();
  if (parser == nullptr) return ReadError{"out of memory"};
  Builder builder(parser);
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  XML_SetCommentHandler(parser, on_comment);
  XML_SetProcessingInstructionHandler(parser, on_processing_instruction);
  XML_SetStartDoctypeDeclHandler(parser, on_doctype);
  XML_SetEntityDeclHandler(parser, on_entity_declaration);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  std::size_t offset = 0;
  bool ok = true;
  do {
    const std::size_t length = std::min(CHUNK, xml.size() - offset);
    const bool final = offset + length == xml.size();
    ok = XML_Parse(parser, xml.data() + offset, static_cast<int>(length), final) == XML_STATUS_OK;
    offset += length;
  } while (ok && offset < xml.size());
  if (ok) return builder.take_root();

  const bool refused = !builder.refusal().empty();
  const XML_Error code = XML_GetErrorCode(parser);
  const std::string reason = refused ? builder.refusal() : describe(code);
  return ReadError{reason + " at " + std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
                       std::to_string(XML_GetCurrentColumnNumber(parser) + 1),
                   !refused && code == XML_ERROR_UNBOUND_PREFIX};
}

}  // namespace mirvel::mather::readers::omml::tree
