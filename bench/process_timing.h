// Benchmarks that time whole processes (ours and a peer's) from outside.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace htbench {

// A folder of this run's own for the processes' files, removed at exit; empty
// when it cannot be made.
inline const std::string& RunFolder() {
  static const std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/ht_bench_XXXXXX";
    if (!mkdtemp(d.data())) d.clear();
    return d;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      if (!RunFolder().empty()) std::filesystem::remove_all(RunFolder(), ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

// Seconds of one run of a shell command; negative when it fails.
inline double RunSeconds(const std::string& Command) {
  const auto t = std::chrono::steady_clock::now();
  const int rc = std::system((Command + " >/dev/null 2>&1").c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  return rc == 0 ? s : -1;
}

}  // namespace htbench
