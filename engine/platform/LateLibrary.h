#pragma once
#include <string>

namespace zuno {

// A shared library opened on first use rather than by the loader at start, so that a start
// which never needs it (a network request, a sound device, a saved picture) neither maps it
// nor relocates the libraries it brings. On Linux it is opened by its versioned name and its
// functions are bound by name; elsewhere the program links it and ZUNO_LATE_BIND binds a
// function as it is. Once opened it stays open for the life of the process.
class LateLibrary {
 public:
  // `soname`: the versioned name (the unversioned one comes only with the development files).
  explicit LateLibrary(const char* soname) : soname_(soname) {}
  // Opens it, the first time; false with the reason in `error()` when it cannot be.
  bool Open();
  const std::string& error() const { return error_; }
  // The function of that name, or false (and the reason in `error()`).
  template <typename F>
  bool Bind(const char* name, F& into) {
    into = reinterpret_cast<F>(Symbol(name));
    return into != nullptr;
  }

 private:
  void* Symbol(const char* name);
  const char* soname_;
  void* handle_ = nullptr;
  bool tried_ = false;
  std::string error_;
};

}  // namespace zuno

// Binds `field` to the library's function `symbol`; an expression that is false when it is missing.
#if defined(__linux__)
#define ZUNO_LATE_BIND(library, field, symbol) (library).Bind(#symbol, field)
#else
#define ZUNO_LATE_BIND(library, field, symbol) ((field) = &::symbol, true)
#endif
