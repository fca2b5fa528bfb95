# Checks that the archive LIB uses nothing of velmora that is compiled: only
# its header-only base (failure type, Box, UTF-8 validator, XML escaper), so
# no symbol of namespace velmora is left for another library to define.
execute_process(COMMAND nm -C --undefined-only "${LIB}" OUTPUT_VARIABLE undefined
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]*velmora::[^\n]*" uses "${undefined}")
if(uses)
  message(FATAL_ERROR "ooxpack uses compiled parts of velmora:\n${uses}")
endif()
