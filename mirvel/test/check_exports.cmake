# Checks that the shared library exports exactly the C interface: the names
# in EXPECTED (one per line), compared with `nm -D --defined-only` of LIB.
execute_process(COMMAND nm -D --defined-only "${LIB}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" lines "${listing}")
set(exported "")
foreach(line ${lines})
  string(STRIP "${line}" name)
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)
file(STRINGS "${EXPECTED}" expected)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
