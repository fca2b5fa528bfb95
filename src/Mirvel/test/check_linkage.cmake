# Checks what the shared library LIB and the host HOST load at start-up. Their
# dynamic sections need neither libcrypto (picture names use our own MD5,
# identifiers the kernel's random source), nor libcurl (loaded only when
# telemetry sends), nor libzip (loaded only when a package is read), nor ICU's
# i18n library (loaded when citations are first sorted), and neither do the
# libraries they pull in: the loader maps none of them before they are used.
# LIB is marked NODELETE (detached flush threads must never outlive its code).
foreach(file IN ITEMS "${LIB}" "${HOST}")
  execute_process(COMMAND readelf -d "${file}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${file}")
  endif()
  # ldd lists every library the loader maps at start-up, those pulled in too.
  execute_process(COMMAND ldd "${file}" OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${file}")
  endif()
  foreach(library IN ITEMS libcrypto libcurl libzip libicui18n)
    if(dynamic MATCHES "NEEDED[^\n]*${library}")
      message(FATAL_ERROR "${library} is linked to ${file}:\n${dynamic}")
    endif()
    if(loaded MATCHES "${library}")
      message(FATAL_ERROR "${library} is loaded at the start of ${file}:\n${loaded}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND readelf -d "${LIB}" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "FLAGS_1[^\n]*NODELETE")
  message(FATAL_ERROR "the library is not marked NODELETE:\n${dynamic}")
endif()
