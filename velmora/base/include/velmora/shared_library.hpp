#pragma once

// A shared library loaded when it is first needed rather than by the dynamic
// loader at start-up, so that a run that never needs it never maps it (nor
// the libraries it pulls in).

#include <dlfcn.h>

#include <string>
#include <variant>

// The name a library exports for a function, as its header spells it after
// macro expansion: a library that renames its functions by version (ICU's
// u_charType is u_charType_72) is looked up by the names of the build's
// header.
#define VELMORA_SYMBOL_NAME(function) VELMORA_SYMBOL_QUOTE(function)
#define VELMORA_SYMBOL_QUOTE(name) #name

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

// Looks up a library's functions one after another and remembers the first
// that is missing, so a loader binds its whole table and then says which one
// the library lacks. The tables and their loaders are generated from a list
// of the functions (tools/function_table.py).
class Binder {
 public:
  explicit Binder(void* library) : library_(library) {}

  template <typename F>
  void take(F*& function, const char* name) {
    if (missing_ != nullptr) return;
    function = reinterpret_cast<F*>(dlsym(library_, name));
    if (function == nullptr) missing_ = name;
  }
  // The first function not found; null when every one was.
  const char* missing() const { return missing_; }

 private:
  void* library_;
  const char* missing_ = nullptr;
};

}  // namespace velmora::shared_library
