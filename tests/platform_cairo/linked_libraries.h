// The shared libraries the running test program is linked with, as ldd lists them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace httest {

inline std::string LinkedLibraries() {
  std::string libs;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  FILE* p = popen(("ldd '" + self + "'").c_str(), "r");
  if (!p) return libs;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) libs.append(buf, n);
  pclose(p);
  return libs;
}

}  // namespace httest
