# Checks that the program PROGRAM exports none of its own symbols: its
# dynamic symbol table holds only what the loader needs (library template
# instances that shared libraries bind to, the section marks), no name of
# the project's namespaces or C prefixes.
execute_process(COMMAND nm -D --defined-only -C "${PROGRAM}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]*(tavlore|mirvel|velmora|ooxpack)[^\n]*" own "${listing}")
if(own)
  list(LENGTH own count)
  list(SUBLIST own 0 10 first)
  string(REPLACE ";" "\n" first "${first}")
  message(FATAL_ERROR "${PROGRAM} exports ${count} symbols of its own, among them:\n${first}")
endif()
