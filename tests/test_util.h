// Helpers shared by the test suites: running outside tools and writing fixtures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/string.h"

namespace httest {

// Text as UTF-8, for comparing with UTF-8 literals and for readable failures.
inline std::string U8(std::u16string_view s) { return ht::StringToUtf8(s); }

// Runs a shell command and returns its standard output; exit status in *status.
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// The htcli binary of this build followed by its arguments.
inline std::string Htcli(const std::string& args) { return std::string(HT_HTCLI) + " " + args; }

// Debian's Python, which sees Debian's python3-* packages.
inline const char* Python() { return "/usr/bin/python3"; }

// Writes bytes into a file under the test temporary folder and returns its path.
inline std::string TempFile(const std::string& name, const std::string& bytes) {
  std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A fixture of tests/<folder>/data.
inline std::string DataPath(const std::string& name) { return std::string(HT_TEST_DATA) + "/" + name; }

// The files of tests/<folder>/data/<subdir> with the given extension, sorted by name.
inline std::vector<std::string> DataFiles(const std::string& subdir, const std::string& extension) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(DataPath(subdir)))
    if (e.path().extension() == extension) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Bytes as space-separated upper-case hex pairs, for readable failures.
inline std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    if (!r.empty()) r += ' ';
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

}  // namespace httest
