#pragma once
#include <curl/curl.h>

namespace zuno {

// libcurl, opened with the first web request rather than by the loader at start: a start that
// sends nothing (the shipped settings name no endpoint) maps none of the two dozen libraries it
// brings with it (TLS, Kerberos, LDAP, ...). Once opened it stays open for the rest of the
// process, and its global state is cleaned up at exit.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;

  // The library, opened and initialised on the first call; null when it cannot be (the reason
  // is logged once and put in `error`).
  static const CurlLibrary* Get(const char** error = nullptr);
};

}  // namespace zuno
