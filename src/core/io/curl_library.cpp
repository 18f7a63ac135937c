/*
 * Fills a table of libcurl functions by pairing each TCurlLibrary member with its exported symbol
 * name, then hands every caller the same table.
 */
#include "core/io/curl_library.h"

#include "core/base/shared_library.h"

namespace ht {

// The static local is initialised by one thread while others wait. If opening the library throws,
// the static stays uninitialised and the next call tries again. A member added to TCurlLibrary
// needs a row here too.
const TCurlLibrary& CurlLibrary() {
  using T = TCurlLibrary;
  // The run-time name of the library the headers belong to (libcurl4's soname).
  static const T table = OpenSharedLibraryTable<T>("libcurl.so.4", "The HTTP library", {
      {&T::global_init, "curl_global_init"},
      {&T::share_init, "curl_share_init"},
      {&T::share_setopt, "curl_share_setopt"},
      {&T::easy_init, "curl_easy_init"},
      {&T::easy_reset, "curl_easy_reset"},
      {&T::easy_cleanup, "curl_easy_cleanup"},
      {&T::easy_setopt, "curl_easy_setopt"},
      {&T::easy_getinfo, "curl_easy_getinfo"},
      {&T::easy_perform, "curl_easy_perform"},
      {&T::easy_strerror, "curl_easy_strerror"},
      {&T::slist_append, "curl_slist_append"},
      {&T::slist_free_all, "curl_slist_free_all"},
      {&T::url, "curl_url"},
      {&T::url_set, "curl_url_set"},
      {&T::url_get, "curl_url_get"},
      {&T::url_cleanup, "curl_url_cleanup"},
      {&T::url_strerror, "curl_url_strerror"},
      {&T::free, "curl_free"},
  });
  return table;
}

}  // namespace ht
