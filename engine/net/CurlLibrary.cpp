#include "engine/net/CurlLibrary.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace zuno {
namespace {

#if defined(__linux__)
template <typename F>
bool Bind(void* handle, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(handle, name));
  return into != nullptr;
}
#else
// Elsewhere the program links the library: its functions are bound as they are.
template <typename F>
bool Bind(F function, F& into) {
  into = function;
  return true;
}
#endif

struct Loaded {
  CurlLibrary library{};
  bool usable = false;
  std::string error;
};

void Load(Loaded& l) {
#if defined(__linux__)
  // The versioned name: the unversioned one comes only with the development files.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.error = std::string("cannot open libcurl.so.4: ") + (why ? why : "unknown reason");
    return;
  }
#define ZUNO_CURL_BIND(field, name) Bind(handle, #name, c.field)
#else
#define ZUNO_CURL_BIND(field, name) Bind(&::name, c.field)
#endif
  CurlLibrary& c = l.library;
  const bool bound =
      ZUNO_CURL_BIND(global_init, curl_global_init) && ZUNO_CURL_BIND(global_cleanup, curl_global_cleanup) &&
      ZUNO_CURL_BIND(easy_init, curl_easy_init) && ZUNO_CURL_BIND(easy_setopt, curl_easy_setopt) &&
      ZUNO_CURL_BIND(easy_getinfo, curl_easy_getinfo) && ZUNO_CURL_BIND(easy_cleanup, curl_easy_cleanup) &&
      ZUNO_CURL_BIND(easy_strerror, curl_easy_strerror) && ZUNO_CURL_BIND(multi_init, curl_multi_init) &&
      ZUNO_CURL_BIND(multi_add_handle, curl_multi_add_handle) &&
      ZUNO_CURL_BIND(multi_remove_handle, curl_multi_remove_handle) &&
      ZUNO_CURL_BIND(multi_perform, curl_multi_perform) && ZUNO_CURL_BIND(multi_info_read, curl_multi_info_read) &&
      ZUNO_CURL_BIND(multi_poll, curl_multi_poll) && ZUNO_CURL_BIND(multi_wakeup, curl_multi_wakeup) &&
      ZUNO_CURL_BIND(multi_cleanup, curl_multi_cleanup) && ZUNO_CURL_BIND(slist_append, curl_slist_append) &&
      ZUNO_CURL_BIND(slist_free_all, curl_slist_free_all);
#undef ZUNO_CURL_BIND
  if (!bound) {
    l.error = "libcurl.so.4 lacks a function the game calls (a libcurl older than 7.68)";
    return;  // the handle stays open: nothing else would use it
  }
  if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.error = "libcurl could not be initialised";
    return;
  }
  l.usable = true;
}

Loaded& Library() {
  static Loaded loaded = [] {
    Loaded l;
    Load(l);
    if (!l.usable) Log::Error("Net: " + l.error);
    return l;
  }();
  return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(const char** error) {
  Loaded& loaded = Library();
  if (error) *error = loaded.error.c_str();
  return loaded.usable ? &loaded.library : nullptr;
}

}  // namespace zuno
