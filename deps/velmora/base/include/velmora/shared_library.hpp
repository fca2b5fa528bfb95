#pragma once

// A shared library loaded when it is first needed rather than by the dynamic
// loader at start-up, so that a run that never needs it never maps it (nor
// the libraries it pulls in).

#include <dlfcn.h>

#include <string>
#include <variant>

namespace velmora::shared_library {

// The handle of the named library, loaded with all its symbols bound and
// never unloaded (threads may still run its code while the process exits);
// the loader's reason when it cannot be loaded.
inline std::variant<void*, std::string> open(const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle != nullptr) return handle;
  const char* reason = dlerror();
  return std::string(reason != nullptr ? reason : name);
}

// Looks up one function of the library; false when it is missing.
template <typename F>
bool bind(void* library, F*& function, const char* name) {
  function = reinterpret_cast<F*>(dlsym(library, name));
  return function != nullptr;
}

// Looks up a library's functions one after another and remembers the first
// that is missing, so a loader binds its whole table and then says which one
// the library lacks.
class Binder {
 public:
  explicit Binder(void* library) : library_(library) {}

  template <typename F>
  void take(F*& function, const char* name) {
    if (missing_ == nullptr && !bind(library_, function, name)) missing_ = name;
  }
  // The first function not found; null when every one was.
  const char* missing() const { return missing_; }

 private:
  void* library_;
  const char* missing_ = nullptr;
};

}  // namespace velmora::shared_library
