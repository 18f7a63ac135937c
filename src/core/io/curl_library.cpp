#include "core/io/curl_library.h"

#include "core/base/shared_library.h"

namespace ht {

namespace {

TCurlLibrary Open() {
  constexpr std::string_view what = "The HTTP library";
  TCurlLibrary t{};
  // The run-time name of the library the headers belong to (libcurl4's soname).
  void* lib = OpenSharedLibrary("libcurl.so.4", what);
  BindSymbol(lib, t.global_init, "curl_global_init", what);
  BindSymbol(lib, t.share_init, "curl_share_init", what);
  BindSymbol(lib, t.share_setopt, "curl_share_setopt", what);
  BindSymbol(lib, t.easy_init, "curl_easy_init", what);
  BindSymbol(lib, t.easy_reset, "curl_easy_reset", what);
  BindSymbol(lib, t.easy_cleanup, "curl_easy_cleanup", what);
  BindSymbol(lib, t.easy_setopt, "curl_easy_setopt", what);
  BindSymbol(lib, t.easy_getinfo, "curl_easy_getinfo", what);
  BindSymbol(lib, t.easy_perform, "curl_easy_perform", what);
  BindSymbol(lib, t.easy_strerror, "curl_easy_strerror", what);
  BindSymbol(lib, t.slist_append, "curl_slist_append", what);
  BindSymbol(lib, t.slist_free_all, "curl_slist_free_all", what);
  BindSymbol(lib, t.url, "curl_url", what);
  BindSymbol(lib, t.url_set, "curl_url_set", what);
  BindSymbol(lib, t.url_get, "curl_url_get", what);
  BindSymbol(lib, t.url_cleanup, "curl_url_cleanup", what);
  BindSymbol(lib, t.url_strerror, "curl_url_strerror", what);
  BindSymbol(lib, t.free, "curl_free", what);
  return t;
}

}  // namespace

const TCurlLibrary& CurlLibrary() {
  static const TCurlLibrary table = Open();
  return table;
}

}  // namespace ht
