// Helpers shared by the test suites: running outside tools and writing fixtures.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/base/string.h"

// Defined in builds the address sanitizer instruments (it keeps freed memory in
// quarantine, so measures of memory given back do not hold there).
#if defined(__SANITIZE_ADDRESS__)
#define HT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HT_UNDER_ASAN 1
#endif
#endif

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

// S in single quotes for the shell.
inline std::string ShellQuote(const std::string& S) {
  std::string r = "'";
  for (char c : S) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// The tool is on the PATH.
inline bool OnPath(const std::string& Tool) {
  int status = 0;
  RunCommand("command -v " + ShellQuote(Tool) + " >/dev/null 2>&1", &status);
  return status == 0;
}

// The htcli binary of this build followed by its arguments.
inline std::string Htcli(const std::string& args) { return std::string(HT_HTCLI) + " " + args; }

// Debian's Python, which sees Debian's python3-* packages.
inline const char* Python() { return "/usr/bin/python3"; }

// The temporary folder of this test process, ending in "/": made on first use
// (mkdtemp under $TMPDIR or /tmp) and removed with everything in it when the
// process ends. Two test runs on one machine never share a file name.
inline const std::string& TempDir() {
  static std::string dir;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ht_test_XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder in " + tmpl);
    dir = tmpl + "/";
    static const pid_t owner = ::getpid();
    // A forked child that exits leaves the folder to its parent.
    std::atexit([] {
      if (::getpid() != owner) return;
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  });
  return dir;
}

// Writes bytes into a file under the test temporary folder and returns its path.
inline std::string TempFile(const std::string& name, const std::string& bytes) {
  std::string path = TempDir() + name;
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

// The first page's size in points, from pdfinfo's output ({0, 0} when missing).
inline std::pair<double, double> PdfInfoPageSize(const std::string& info) {
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")))
    return {std::stod(m[1]), std::stod(m[2])};
  return {0, 0};
}

// The length of the longest common subsequence of two word lists (in order): how many
// words of a text an extractor gives as a reference extractor does.
inline size_t CommonWords(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  std::vector<size_t> prev(B.size() + 1, 0), cur(B.size() + 1, 0);
  for (size_t i = 1; i <= A.size(); ++i) {
    for (size_t j = 1; j <= B.size(); ++j)
      cur[j] = A[i - 1] == B[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    std::swap(prev, cur);
  }
  return prev[B.size()];
}

// The page count from pdfinfo's output (-1 when missing).
inline int PdfInfoPages(const std::string& info) {
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Pages:\\s*([0-9]+)"))) return std::stoi(m[1]);
  return -1;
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

// Writes a script (NAME under the temporary folder) that starts a private Xvfb of
// SCREEN (WxHxDEPTH) on a free display, runs its arguments there as Qt xcb programs
// with ENV added, and stops the server. Servers are started one at a time, as the
// other X tests start theirs, so parallel runs do not take one display. The
// display file of an earlier run of the script is removed first: the server's
// redirection runs in the background job, so a stale number could otherwise be
// read before the new server has truncated the file. A server that does not
// come up (it exits, or gives no display in two minutes) fails the script.
inline std::string XvfbScript(const std::string& Name, const std::string& Screen = "1280x1024x24",
                              const std::string& Env = "") {
  return TempFile(
      Name,
      "d=$(dirname \"$0\")\n"
      "exec 9>/tmp/ht-xvfb-start.lock; flock 9\n"
      "rm -f \"$d/display\"\n"
      "Xvfb -displayfd 3 -nolisten tcp -screen 0 " +
          Screen +
          " 3>\"$d/display\" 9>&- 2>/dev/null &\n"
          "x=$!\n"
          "for i in $(seq 1 2400); do [ -s \"$d/display\" ] && break; "
          "kill -0 $x 2>/dev/null || break; sleep 0.05; done\n"
          "flock -u 9; exec 9>&-\n"
          "if [ ! -s \"$d/display\" ]; then echo \"Xvfb gave no display\" >&2; "
          "kill $x 2>/dev/null; exit 1; fi\n"
          // (Qt 3D keeps its shader cache beside the script, not in /tmp.)
          "DISPLAY=:$(cat \"$d/display\") QT_QPA_PLATFORM=xcb QT3D_WRITABLE_CACHE_PATH=\"$d\" " +
          (Env.empty() ? "" : Env + " ") +
          "\"$@\"; rc=$?\n"
          "kill $x; exit $rc\n");
}

// Undoes htcli's escapes of one output line.
inline std::string UnescapeHtcli(const std::string& S) {
  std::string r;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '\\' || i + 1 >= S.size()) {
      r += S[i];
      continue;
    }
    const char c = S[++i];
    if (c == 'n')
      r += '\n';
    else if (c == 't')
      r += '\t';
    else if (c == 'r')
      r += '\r';
    else if (c == 'x' && i + 2 < S.size()) {
      r += char(std::stoi(S.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      r += c;
  }
  return r;
}

}  // namespace httest
