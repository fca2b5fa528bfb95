# Checks how the shared library LIB, the host HOST and the desktop program APP
# are linked:
# - none of them defines a function of another library's name (expat's
#   XML_*, zlib's, libzip's zip_*, ICU's, libcurl's, Brotli's): expat and
#   zlib are linked, and the libraries loaded on first use are called through
#   tables of our own names;
# - LIB and HOST load neither libcurl (loaded only when telemetry sends), nor
#   ICU's common library (loaded when a text outside ASCII first needs it) or
#   its i18n library (loaded when citations are first sorted), nor Brotli
#   (loaded when the built-in CSL archive is first read), nor libzip (loaded
#   when a package is first opened) or libcrypto (loaded when a digest is
#   first taken, and pulled in by libzip), and neither do the
#   libraries they link; cmark-gfm, its extensions and PCRE2 are linked in from
#   their archives, and so is the library's C++ runtime: neither maps the
#   system's libstdc++, nor libm (the runtime's two rounding-mode accessors
#   come from the static one);
# - LIB is marked NODELETE (detached flush threads must never outlive its code).
set(foreign_names "XML_|zip_|crc32|adler32|deflate|inflate|gz|zlib|zError|compress|uncompress|get_crc_table|u_|ucol_|unorm2_|curl_|Brotli")
foreach(file IN ITEMS "${LIB}" "${HOST}" "${APP}")
  execute_process(COMMAND nm --defined-only "${file}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${file}")
  endif()
  execute_process(COMMAND nm -D --defined-only "${file}" OUTPUT_VARIABLE dynamic_symbols)
  string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] (${foreign_names})[^\n]*" foreign "${symbols}\n${dynamic_symbols}")
  if(foreign)
    message(FATAL_ERROR "${file} defines functions of another library's name:\n${foreign}")
  endif()
endforeach()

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
  foreach(library IN ITEMS libcurl libicuuc libicui18n libbrotli libzip libcrypto libcmark-gfm libpcre2
                          libstdc++ libm.)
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
foreach(library IN ITEMS libexpat libz.)
  string(FIND "${dynamic}" "Shared library: [${library}" needed)
  if(needed EQUAL -1)
    message(FATAL_ERROR "${library} is not linked to the library:\n${dynamic}")
  endif()
endforeach()

# Runs the host with `arguments` and fails if the loader's record of every
# library it maps (LD_DEBUG=files), at start-up and later, names one of
# `libraries`; `what` names the run in the failure.
function(check_maps_none what arguments libraries)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files "${HOST}" ${arguments}
                  ERROR_VARIABLE record RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${record}")
  endif()
  foreach(library IN LISTS libraries)
    string(FIND "${record}" "file=${library}" mapped)
    if(mapped GREATER -1)
      message(FATAL_ERROR "${library} is loaded by ${what}:\n${record}")
    endif()
  endforeach()
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/one.md" "# Hello\n\nHello *world*, and a [link](https://example.org).\n")
# A reformat of ASCII text maps no library that only other texts need.
check_maps_none("a reformat of ASCII text"
                "reformat;${WORK_DIR}/one.md;${WORK_DIR}/one.out.md;${WORK_DIR}"
                "libicuuc;libicui18n;libbrotli;libcurl;libzip;libcrypto;libstdc++;libm.")
# A write without a template opens no package and takes no digest.
check_maps_none("a write without a template"
                "write;${WORK_DIR}/one.md;${WORK_DIR}/one.docx;${WORK_DIR}"
                "libzip;libcrypto")
