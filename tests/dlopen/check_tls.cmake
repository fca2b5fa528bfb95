# Fails when the dynamic section of the shared library LIB carries the
# STATIC_TLS flag, which a thread-local in the initial-exec model sets.
execute_process(COMMAND readelf -d "${LIB}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIB}")
endif()
if(dynamic MATCHES "STATIC_TLS")
  message(FATAL_ERROR "${LIB} needs static TLS:\n${dynamic}")
endif()
