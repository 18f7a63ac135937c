// The runtime folder of an htcli process. Qt wants one (XDG_RUNTIME_DIR) and says
// so on standard error when a process without a login session starts it
// ("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ..."): the driver gives
// it one of its own first, so that what it prints is only its own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace htcli {

// Sets XDG_RUNTIME_DIR when it is not set: $TMPDIR (or /tmp) + "/htcli-runtime-" +
// the user id, made owner-only. A folder of that name that is not this user's
// own folder is never used: a new private one is made instead.
inline void EnsureRuntimeDir() {
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  if (set && *set) return;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string dir = base + "/htcli-runtime-" + std::to_string(::getuid());
  const auto own = [](const std::string& D) {
    struct stat st {};
    return ::lstat(D.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
  };
  if ((::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) || !own(dir)) {
    std::string unique = base + "/htcli-runtime-XXXXXX";
    if (!::mkdtemp(unique.data())) return;  // Qt then picks one and says so
    dir = unique;
  }
  ::chmod(dir.c_str(), 0700);  // Qt wants exactly the owner's rights
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

}  // namespace htcli
