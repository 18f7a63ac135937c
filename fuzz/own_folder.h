// A folder of the fuzz run's own under the temporary folder: made on first use
// and removed, with whatever the inputs left in it, when the process exits.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// PREFIX names the folder ("fuzz_sql_file_"); the path returned has no
// trailing slash.
inline std::string OwnTempFolder(const char* Prefix) {
  static std::vector<std::string> made;
  std::string t =
      (std::filesystem::temp_directory_path() / (std::string(Prefix) + "XXXXXX")).string();
  if (!::mkdtemp(t.data())) std::abort();
  if (made.empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& f : made) std::filesystem::remove_all(f, ec);
    });
  made.push_back(t);
  return t;
}

// A file of the run's own in such a folder.
inline std::string OwnTempFile(const char* Prefix, const char* Name) {
  return OwnTempFolder(Prefix) + "/" + Name;
}

}  // namespace fuzz
