#pragma once

// libzip, which opens the archives of packages: loaded when the first package
// is read rather than at start-up, so that a run that reads none never maps
// it, nor the compression and cryptography libraries it pulls in. Only its
// header is used at build time.

#include <zip.h>

#include <string>
#include <variant>

namespace ooxpack::reader::zip_library {

// The functions of libzip that the archive reader calls.
struct Functions {
  decltype(&zip_error_init) error_init = nullptr;
  decltype(&zip_error_fini) error_fini = nullptr;
  decltype(&zip_error_strerror) error_strerror = nullptr;
  decltype(&zip_source_buffer_create) source_buffer_create = nullptr;
  decltype(&zip_source_filep_create) source_filep_create = nullptr;
  decltype(&zip_source_free) source_free = nullptr;
  decltype(&zip_open_from_source) open_from_source = nullptr;
  decltype(&zip_discard) discard = nullptr;
  decltype(&zip_get_num_entries) get_num_entries = nullptr;
  decltype(&zip_name_locate) name_locate = nullptr;
  decltype(&zip_stat_index) stat_index = nullptr;
  decltype(&zip_strerror) strerror = nullptr;
  decltype(&zip_fopen_index) fopen_index = nullptr;
  decltype(&zip_fread) fread = nullptr;
  decltype(&zip_file_strerror) file_strerror = nullptr;
  decltype(&zip_fclose) fclose = nullptr;
};

// Loads the named library and looks up its functions; why it cannot be used
// otherwise (it cannot be loaded, or lacks one of the functions).
std::variant<Functions, std::string> load(const char* library);

// The functions of the libzip the build found (by its soname), loaded on the
// first call and kept for the rest of the process. Fails with ZipError when
// that library cannot be used.
const Functions& functions();

}  // namespace ooxpack::reader::zip_library
