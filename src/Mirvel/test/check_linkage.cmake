# Checks the dynamic section of the shared library LIB: it needs neither
# libcrypto (picture names use our own MD5, identifiers the kernel's random
# source) nor libcurl (loaded only when telemetry sends) nor ICU's i18n
# library (loaded when citations are first sorted), and it is marked
# NODELETE (detached flush threads must never outlive its code).
execute_process(COMMAND readelf -d "${LIB}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIB}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libcrypto")
  message(FATAL_ERROR "libcrypto is linked:\n${dynamic}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libcurl")
  message(FATAL_ERROR "libcurl is linked, it should be loaded on a send only:\n${dynamic}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libicui18n")
  message(FATAL_ERROR "ICU's i18n library is linked, it should be loaded on the first collation:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "FLAGS_1[^\n]*NODELETE")
  message(FATAL_ERROR "the library is not marked NODELETE:\n${dynamic}")
endif()
