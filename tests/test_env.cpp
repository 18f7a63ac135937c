// Every test process keeps the user-level caches it writes (the font manager's
// answers and the like) in its own temporary folder, and so does every command it
// starts: two test runs never share those files, nor touch the user's own.
#include <stdlib.h>

#include "test_util.h"

namespace {

const bool kOwnCacheFolder = [] {
  ::setenv("XDG_CACHE_HOME", (httest::TempDir() + "cache").c_str(), 1);
  return true;
}();

}  // namespace
