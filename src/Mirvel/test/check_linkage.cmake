# Checks what the shared library LIB and the host HOST load at start-up. Their
# dynamic sections need neither libcrypto (picture names use our own MD5,
# identifiers the kernel's random source), nor libcurl (loaded only when
# telemetry sends), nor libzip (loaded only when a package is read), nor ICU's
# common library (loaded when a text outside ASCII first needs it) or its i18n
# library (loaded when citations are first sorted), nor Brotli (loaded when
# the built-in CSL archive is first read), nor zlib (loaded when a package is
# first written or read), nor expat (loaded when the first XML parser is
# created), and neither do the
# libraries they pull in: the loader maps none of them before they are used.
# Both link the C++ runtime in: neither needs the system's libstdc++, nor
# libm (the runtime's two rounding-mode accessors come from the static one).
# cmark-gfm, its extensions and PCRE2 are linked in from their archives too.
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
  foreach(library IN ITEMS libcrypto libcurl libzip libz. libexpat libicuuc libicui18n libbrotli libstdc++ libm. libcmark-gfm libpcre2)
    string(FIND "${dynamic}" "Shared library: [${library}" needed)
    if(needed GREATER -1)
      message(FATAL_ERROR "${library} is linked to ${file}:\n${dynamic}")
    endif()
    string(FIND "${loaded}" "${library}" mapped)
    if(mapped GREATER -1)
      message(FATAL_ERROR "${library} is loaded at the start of ${file}:\n${loaded}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND readelf -d "${LIB}" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "FLAGS_1[^\n]*NODELETE")
  message(FATAL_ERROR "the library is not marked NODELETE:\n${dynamic}")
endif()

# A reformat of ASCII text maps no library that only other texts need: the
# loader's record of every library it maps (LD_DEBUG=files), at start-up and
# later, names none of them.
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/one.md" "# Hello\n\nHello *world*, and a [link](https://example.org).\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files
                        "${HOST}" reformat "${WORK_DIR}/one.md" "${WORK_DIR}/one.out.md" "${WORK_DIR}"
                ERROR_VARIABLE record RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reformat failed:\n${record}")
endif()
foreach(library IN ITEMS libstdc++ libm. libicuuc libbrotli libz. libexpat)
  string(FIND "${record}" "file=${library}" mapped)
  if(mapped GREATER -1)
    message(FATAL_ERROR "${library} is loaded by a reformat of ASCII text:\n${record}")
  endif()
endforeach()
