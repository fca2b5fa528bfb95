/*
 * Provides Expat's functions without linking to the library, by loading it at run time. Code
 * written against expat.h calls the C stubs at the end, which have Expat's own names and
 * signatures and forward through a table of function pointers. The first stub call loads the
 * library and fills the table; later calls reuse it. If loading fails, the stubs throw the reason,
 * while check() returns it as text, so a caller can test a library beforehand.
 */
#include "ooxpack/reader/expat_library.hpp"

#include <expat.h>

#include <variant>

#include "velmora/error.hpp"
#include "velmora/shared_library.hpp"

namespace ooxpack::reader::expat_library {
namespace {

// The library's own functions, behind the stubs of the same names below.
struct Functions {
  // Each slot takes its type from the declaration in expat.h, so a stub that passes the wrong
  // arguments does not compile. The slots are null until load() fills them.
  decltype(&XML_ParserCreate) parser_create = nullptr;
  decltype(&XML_ParserCreateNS) parser_create_ns = nullptr;
  decltype(&XML_ParserFree) parser_free = nullptr;
  decltype(&XML_ParserReset) parser_reset = nullptr;
  decltype(&XML_SetHashSalt) set_hash_salt = nullptr;
  decltype(&XML_SetUserData) set_user_data = nullptr;
  decltype(&XML_SetElementHandler) set_element_handler = nullptr;
  decltype(&XML_SetCharacterDataHandler) set_character_data_handler = nullptr;
  decltype(&XML_SetCdataSectionHandler) set_cdata_section_handler = nullptr;
  decltype(&XML_SetCommentHandler) set_comment_handler = nullptr;
  decltype(&XML_SetProcessingInstructionHandler) set_processing_instruction_handler = nullptr;
  decltype(&XML_SetStartDoctypeDeclHandler) set_start_doctype_decl_handler = nullptr;
  decltype(&XML_SetEntityDeclHandler) set_entity_decl_handler = nullptr;
  decltype(&XML_SetParamEntityParsing) set_param_entity_parsing = nullptr;
  decltype(&XML_Parse) parse = nullptr;
  decltype(&XML_StopParser) stop_parser = nullptr;
  decltype(&XML_GetErrorCode) get_error_code = nullptr;
  decltype(&XML_ErrorString) error_string = nullptr;
  decltype(&XML_GetCurrentLineNumber) get_current_line_number = nullptr;
  decltype(&XML_GetCurrentColumnNumber) get_current_column_number = nullptr;
};

// Gives either a table with each slot bound or the reason for the failure; a partly filled table
// never leaves this function.
std::variant<Functions, std::string> load(const char* library) {
  auto opened = velmora::shared_library::open(library);
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return "the XML library cannot be loaded: " + *reason;
  }
  velmora::shared_library::Binder binder(std::get<void*>(opened));
  Functions f;
  // The name is plain text that the compiler cannot compare with the slot. A mismatch would call
  // one function with another's signature, so change the two together.
  binder.take(f.parser_create, "XML_ParserCreate");
  binder.take(f.parser_create_ns, "XML_ParserCreateNS");
  binder.take(f.parser_free, "XML_ParserFree");
  binder.take(f.parser_reset, "XML_ParserReset");
  binder.take(f.set_hash_salt, "XML_SetHashSalt");
  binder.take(f.set_user_data, "XML_SetUserData");
  binder.take(f.set_element_handler, "XML_SetElementHandler");
  binder.take(f.set_character_data_handler, "XML_SetCharacterDataHandler");
  binder.take(f.set_cdata_section_handler, "XML_SetCdataSectionHandler");
  binder.take(f.set_comment_handler, "XML_SetCommentHandler");
  binder.take(f.set_processing_instruction_handler, "XML_SetProcessingInstructionHandler");
  binder.take(f.set_start_doctype_decl_handler, "XML_SetStartDoctypeDeclHandler");
  binder.take(f.set_entity_decl_handler, "XML_SetEntityDeclHandler");
  binder.take(f.set_param_entity_parsing, "XML_SetParamEntityParsing");
  binder.take(f.parse, "XML_Parse");
  binder.take(f.stop_parser, "XML_StopParser");
  binder.take(f.get_error_code, "XML_GetErrorCode");
  binder.take(f.error_string, "XML_ErrorString");
  binder.take(f.get_current_line_number, "XML_GetCurrentLineNumber");
  binder.take(f.get_current_column_number, "XML_GetCurrentColumnNumber");
  // One check after all the takes is enough, as no slot is called before it. The text names the
  // library and a function it does not have, such as XML_SetHashSalt.
  if (binder.missing() != nullptr)
    return std::string("the XML library ") + library + " lacks " + binder.missing();
  return f;
}

const std::variant<Functions, std::string>& loaded() {
  // A local static is initialized once, even when several threads arrive together. A failure is
  // kept as well, so a library installed later is noticed only after a restart.
  static const std::variant<Functions, std::string> library = load(OOXPACK_EXPAT_SONAME);
  return library;
}

// The loaded functions; creating a parser fails here when the library cannot
// be used, and every other function needs a parser.
const Functions& expat() {
  if (auto* reason = std::get_if<std::string>(&loaded())) {
    // Thrown anew on each call, since the stored reason stays in place.
    throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) + *reason);
  }
  return std::get<Functions>(loaded());
}

}  // namespace

// Calls load() directly, not loaded(), so a library of any name can be tried without settling
// which one the stubs use. An empty result means that it can be used.
std::string check(const char* library) {
  const auto result = load(library);
  const auto* reason = std::get_if<std::string>(&result);
  return reason != nullptr ? *reason : std::string();
}

}  // namespace ooxpack::reader::expat_library

using ooxpack::reader::expat_library::expat;

extern "C" {

// The pointer holds the address found in the library. Calling XML_ParserCreate by name here would
// enter this stub again without end.
XML_Parser XML_ParserCreate(const XML_Char* encoding) {
  return expat().parser_create(encoding);
}

// The separator stands between namespace URI and local name in the names that handlers receive, so
// they must split at the same character.
XML_Parser XML_ParserCreateNS(const XML_Char* encoding, XML_Char separator) {
  return expat().parser_create_ns(encoding, separator);
}

// The parser must not be passed to any stub after this.
void XML_ParserFree(XML_Parser parser) {
  expat().parser_free(parser);
}

// A reset also clears the handlers and the user data, so set them again before the parser is
// reused.
XML_Bool XML_ParserReset(XML_Parser parser, const XML_Char* encoding) {
  return expat().parser_reset(parser, encoding);
}

// Has to come before the first XML_Parse; a result of 0 means that the salt was not taken.
int XML_SetHashSalt(XML_Parser parser, unsigned long salt) {
  return expat().set_hash_salt(parser, salt);
}

// Handlers get this pointer as their first argument, so the object must stay alive and in place
// while parsing runs.
void XML_SetUserData(XML_Parser parser, void* data) {
  expat().set_user_data(parser, data);
}

// Either handler may be null, which turns that kind of event off.
void XML_SetElementHandler(XML_Parser parser, XML_StartElementHandler start,
                           XML_EndElementHandler end) {
  expat().set_element_handler(parser, start, end);
}

// One stretch of text can arrive in several calls, so a handler has to append and not assume that
// it holds the whole.
void XML_SetCharacterDataHandler(XML_Parser parser, XML_CharacterDataHandler handler) {
  expat().set_character_data_handler(parser, handler);
}

void XML_SetCdataSectionHandler(XML_Parser parser, XML_StartCdataSectionHandler start,
                                XML_EndCdataSectionHandler end) {
  expat().set_cdata_section_handler(parser, start, end);
}

void XML_SetCommentHandler(XML_Parser parser, XML_CommentHandler handler) {
  expat().set_comment_handler(parser, handler);
}

void XML_SetProcessingInstructionHandler(XML_Parser parser,
                                         XML_ProcessingInstructionHandler handler) {
  expat().set_processing_instruction_handler(parser, handler);
}

void XML_SetStartDoctypeDeclHandler(XML_Parser parser, XML_StartDoctypeDeclHandler handler) {
  expat().set_start_doctype_decl_handler(parser, handler);
}

void XML_SetEntityDeclHandler(XML_Parser parser, XML_EntityDeclHandler handler) {
  expat().set_entity_decl_handler(parser, handler);
}

// As with the salt, this must be set before parsing starts, and 0 reports a refusal.
int XML_SetParamEntityParsing(XML_Parser parser, enum XML_ParamEntityParsing parsing) {
  return expat().set_param_entity_parsing(parser, parsing);
}

// Input may come in pieces, with is_final nonzero on the last. The length is an int, so a larger
// buffer has to be split.
enum XML_Status XML_Parse(XML_Parser parser, const char* bytes, int length, int is_final) {
  return expat().parse(parser, bytes, length, is_final);
}

// Meant to be called from inside a handler. With resumable false the running XML_Parse returns an
// error, so the caller must tell its own stop from a malformed document.
enum XML_Status XML_StopParser(XML_Parser parser, XML_Bool resumable) {
  return expat().stop_parser(parser, resumable);
}

// Ask before the parser is reset or freed, as the code belongs to it.
enum XML_Error XML_GetErrorCode(XML_Parser parser) {
  return expat().get_error_code(parser);
}

// Takes no parser, so a call to it can be the one that loads the library.
const XML_LChar* XML_ErrorString(enum XML_Error code) {
  return expat().error_string(code);
}

// Counts from 1, which leaves 0 free to mean an unknown line.
XML_Size XML_GetCurrentLineNumber(XML_Parser parser) {
  return expat().get_current_line_number(parser);
}

// Counts from 0, unlike the line number.
XML_Size XML_GetCurrentColumnNumber(XML_Parser parser) {
  return expat().get_current_column_number(parser);
}

}  // extern "C"
