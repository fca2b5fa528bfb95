/*
 * Loads libzip at run time and collects the functions the ZIP reader calls in one table of
 * pointers. load() reports trouble as text, either the reason the library did not open or the name
 * of a function it lacks, and functions() passes that text to errors::fail_zip.
 */
#include "ooxpack/reader/zip_library.hpp"

#include "ooxpack/reader/errors.hpp"
#include "velmora/shared_library.hpp"

namespace ooxpack::reader::zip_library {

std::variant<Functions, std::string> load(const char* library) {
  auto opened = velmora::shared_library::open(library);
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return "the ZIP library cannot be loaded: " + *reason;
  }
  velmora::shared_library::Binder binder(std::get<void*>(opened));
  Functions f;
  binder.take(f.error_init, "zip_error_init");
  binder.take(f.error_fini, "zip_error_fini");
  binder.take(f.error_strerror, "zip_error_strerror");
  binder.take(f.source_buffer_create, "zip_source_buffer_create");
  binder.take(f.source_filep_create, "zip_source_filep_create");
  binder.take(f.source_free, "zip_source_free");
  binder.take(f.open_from_source, "zip_open_from_source");
  binder.take(f.discard, "zip_discard");
  binder.take(f.get_num_entries, "zip_get_num_entries");
  binder.take(f.name_locate, "zip_name_locate");
  binder.take(f.stat_index, "zip_stat_index");
  binder.take(f.strerror, "zip_strerror");
  binder.take(f.fopen_index, "zip_fopen_index");
  binder.take(f.fread, "zip_fread");
  binder.take(f.file_strerror, "zip_file_strerror");
  binder.take(f.fclose, "zip_fclose");
  // One check after the last take covers the whole table, so a table with a gap is not returned.
  if (binder.missing() != nullptr) {
    return std::string("the ZIP library ") + library + " lacks " + binder.missing();
  }
  return f;
}

const Functions& functions() {
  // The static is initialised once, even with several threads, so a failure is kept too: later
  // calls report the same reason without trying again.
  static const std::variant<Functions, std::string> loaded = load(OOXPACK_LIBZIP_SONAME);
  if (auto* reason = std::get_if<std::string>(&loaded)) errors::fail_zip(*reason);
  return std::get<Functions>(loaded);
}

}  // namespace ooxpack::reader::zip_library
