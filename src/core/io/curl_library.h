// The HTTP library (libcurl), opened on first use rather than linked.
//
// libcurl and the TLS, Kerberos, LDAP and SSH libraries it brings are two dozen
// shared libraries; linked, every process maps and relocates them at start-up,
// though most runs (a query, a conversion, a label) never make a request. So the
// client calls libcurl through this table, which opens the library the first
// time a request is made. Thread-safe; the library stays open for the process.
#pragma once

#include <curl/curl.h>

namespace ht {

struct TCurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_free) free;
};

// The table, the library opened on the first call; raises Exception ("The HTTP
// library could not be loaded: ...") when it is missing or lacks a function.
const TCurlLibrary& CurlLibrary();

}  // namespace ht
