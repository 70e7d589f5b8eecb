/*
 * Opens a shared library on request and looks up its functions by name on Linux; elsewhere Open
 * simply succeeds.
 */
#include "engine/platform/LateLibrary.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace zuno {

bool LateLibrary::Open() {
#if defined(__linux__)
  if (!tried_) {
    // Set before the attempt, so a failure is final too: later calls return false without trying
    // again.
    tried_ = true;
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      error_ = std::string("cannot open ") + soname_ + ": " + (why ? why : "unknown reason");
    }
  }
  return handle_ != nullptr;
#else
  return true;  // linked
#endif
}

void* LateLibrary::Symbol(const char* name) {
#if defined(__linux__)
  void* f = handle_ ? dlsym(handle_, name) : nullptr;
  if (!f) error_ = std::string(soname_) + " lacks " + name;
  return f;
#else
  (void)name;
  return nullptr;
#endif
}

}  // namespace zuno
