# Checks the load-time work the shared library LIB asks of every process that
# starts with it:
# - no C++ object is built when it loads (no `_GLOBAL__sub_I_` initialiser):
#   an object a run may never use is built on first use instead (the C++
#   runtime's own initialisers excepted);
# - its pointers written by the loader (.data.rel.ro: each pointer is a
#   relocation, each page of them a private copy in every process) stay few:
#   generated tables of names hold places in one text, not pointers, and the
#   section stays under MAX_BYTES.
execute_process(COMMAND nm "${LIB}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" initialisers "${symbols}")
# The C++ runtime linked into the library (RUNTIME, its archive) brings the
# initialisers it runs in every C++ process: only the library's own count.
execute_process(COMMAND nm "${RUNTIME}" OUTPUT_VARIABLE runtime_symbols ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${RUNTIME}")
endif()
string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" runtime_initialisers "${runtime_symbols}")
if(initialisers AND runtime_initialisers)
  list(REMOVE_ITEM initialisers ${runtime_initialisers})
endif()
if(initialisers)
  message(FATAL_ERROR "objects built when the library loads: ${initialisers}")
endif()

execute_process(COMMAND readelf -S -W "${LIB}" OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIB}")
endif()
if(NOT sections MATCHES "\\.data\\.rel\\.ro +PROGBITS +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+)")
  message(FATAL_ERROR "no .data.rel.ro section found:\n${sections}")
endif()
math(EXPR bytes "0x${CMAKE_MATCH_1}")
if(bytes GREATER MAX_BYTES)
  message(FATAL_ERROR ".data.rel.ro holds ${bytes} bytes of pointers written at load, more than ${MAX_BYTES}: "
                      "a table of pointers (of string_view, of const char*) belongs in one text with offsets")
endif()
