/*
 * Opens libcurl at run time and fills a table with the functions the worker needs. Get does this
 * once: Load opens the library, binds the names and runs the global initialisation, each step only
 * after the one before succeeded. The outcome, good or bad, is kept for the rest of the process.
 */
#include "engine/net/CurlLibrary.h"

#include <string>

#include "engine/Log.h"
#include "engine/platform/LateLibrary.h"

namespace zuno {
namespace {

struct Loaded {
  CurlLibrary library{};
  bool usable = false;
  std::string error;
};

void Load(Loaded& l) {
  static LateLibrary curl("libcurl.so.4");
  if (!curl.Open()) {
    l.error = curl.error();
    return;
  }
  CurlLibrary& c = l.library;
  // The chain stops at the first name that fails to bind, so one missing function leaves the whole
  // table unusable.
  const bool bound =
      ZUNO_LATE_BIND(curl, c.global_init, curl_global_init) &&
      ZUNO_LATE_BIND(curl, c.global_cleanup, curl_global_cleanup) && ZUNO_LATE_BIND(curl, c.easy_init, curl_easy_init) &&
      ZUNO_LATE_BIND(curl, c.easy_setopt, curl_easy_setopt) && ZUNO_LATE_BIND(curl, c.easy_getinfo, curl_easy_getinfo) &&
      ZUNO_LATE_BIND(curl, c.easy_cleanup, curl_easy_cleanup) &&
      ZUNO_LATE_BIND(curl, c.easy_strerror, curl_easy_strerror) && ZUNO_LATE_BIND(curl, c.multi_init, curl_multi_init) &&
      ZUNO_LATE_BIND(curl, c.multi_add_handle, curl_multi_add_handle) &&
      ZUNO_LATE_BIND(curl, c.multi_remove_handle, curl_multi_remove_handle) &&
      ZUNO_LATE_BIND(curl, c.multi_perform, curl_multi_perform) &&
      ZUNO_LATE_BIND(curl, c.multi_info_read, curl_multi_info_read) &&
      ZUNO_LATE_BIND(curl, c.multi_poll, curl_multi_poll) && ZUNO_LATE_BIND(curl, c.multi_wakeup, curl_multi_wakeup) &&
      ZUNO_LATE_BIND(curl, c.multi_cleanup, curl_multi_cleanup) &&
      ZUNO_LATE_BIND(curl, c.slist_append, curl_slist_append) &&
      ZUNO_LATE_BIND(curl, c.slist_free_all, curl_slist_free_all);
  if (!bound) {
    l.error = curl.error() + " (a libcurl older than 7.68)";
    return;  // the library stays open: nothing else would use it
  }
  if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.error = "libcurl could not be initialised";
    return;
  }
  l.usable = true;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(const char** error) {
  // A local static is initialised once even when several threads arrive together, so a failure is
  // logged once and not retried.
  static const Loaded loaded = [] {
    Loaded l;
    Load(l);
    if (!l.usable) Log::Error("Net: " + l.error);
    return l;
  }();
  // After a success this is an empty string, not null; it stays valid because `loaded` is static.
  if (error) *error = loaded.error.c_str();
  return loaded.usable ? &loaded.library : nullptr;
}

}  // namespace zuno
