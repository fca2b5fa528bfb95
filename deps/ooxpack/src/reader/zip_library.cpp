#include "ooxpack/reader/zip_library.hpp"

#include "ooxpack/reader/errors.hpp"
#include "velmora/shared_library.hpp"

namespace ooxpack::reader::zip_library {

std::variant<Functions, std::string> load(const char* library) {
  auto opened = velmora::shared_library::open(library);
  if (auto* reason = std::get_if<std::string>(&opened)) {
    return "the ZIP library cannot be loaded: " + *reason;
  }
  void* handle = std::get<void*>(opened);
  const char* missing = nullptr;
  const auto take = [&](auto*& function, const char* name) {
    if (missing == nullptr && !velmora::shared_library::bind(handle, function, name)) {
      missing = name;
    }
  };
  Functions f;
  take(f.error_init, "zip_error_init");
  take(f.error_fini, "zip_error_fini");
  take(f.error_strerror, "zip_error_strerror");
  take(f.source_buffer_create, "zip_source_buffer_create");
  take(f.source_filep_create, "zip_source_filep_create");
  take(f.source_free, "zip_source_free");
  take(f.open_from_source, "zip_open_from_source");
  take(f.discard, "zip_discard");
  take(f.get_num_entries, "zip_get_num_entries");
  take(f.name_locate, "zip_name_locate");
  take(f.stat_index, "zip_stat_index");
  take(f.strerror, "zip_strerror");
  take(f.fopen_index, "zip_fopen_index");
  take(f.fread, "zip_fread");
  take(f.file_strerror, "zip_file_strerror");
  take(f.fclose, "zip_fclose");
  if (missing != nullptr) {
    return std::string("the ZIP library ") + library + " lacks " + missing;
  }
  return f;
}

const Functions& functions() {
  static const std::variant<Functions, std::string> loaded = load(OOXPACK_LIBZIP_SONAME);
  if (auto* reason = std::get_if<std::string>(&loaded)) errors::fail_zip(*reason);
  return std::get<Functions>(loaded);
}

}  // namespace ooxpack::reader::zip_library
