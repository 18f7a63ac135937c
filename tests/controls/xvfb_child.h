// Tests that need a real X server run in a child of the test program under a
// private Xvfb (1280 x 1024): a Qt application picks its platform once per
// process. The parent test starts the child with a gtest filter; the child's
// tests skip themselves unless HT_XVFB_CHILD is set.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace httest {

inline bool InXvfbChild() {
  const char* v = std::getenv("HT_XVFB_CHILD");
  return v && *v == '1';
}

// Runs this program's tests matching Filter under a private Xvfb; their output
// and the exit status (0: all passed).
inline std::string RunUnderXvfb(const std::string& Filter, int* Status) {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) {
    *Status = -1;
    return "cannot find the test program";
  }
  const std::string dir = TempDir() + "xvfb_" + std::to_string(::getpid()) + "_" +
                          std::to_string(std::hash<std::string>()(Filter)) + "/";
  RunCommand("mkdir -p '" + dir + "'");
  const std::string script = XvfbScript(dir.substr(TempDir().size()) + "xvfb.sh", "1280x1024x24",
                                         "WAYLAND_DISPLAY= HT_XVFB_CHILD=1");
  return RunCommand("bash '" + script + "' '" + self + "' '--gtest_filter=" + Filter + "' 2>&1",
                    Status);
}

inline bool HasXvfb() {
  return RunCommand("command -v Xvfb >/dev/null 2>&1 && echo yes") == "yes\n";
}

}  // namespace httest

// The parent half: runs the child suite Suite under Xvfb.
#define HT_XVFB_SUITE(Parent, Suite)                                              \
  TEST(Parent, PassesUnderXvfb) {                                                 \
    if (httest::InXvfbChild()) GTEST_SKIP() << "the child runs the tests";        \
    if (!httest::HasXvfb()) GTEST_SKIP() << "Xvfb is not installed";              \
    int status = -1;                                                              \
    const std::string out = httest::RunUnderXvfb(#Suite ".*", &status);          \
    EXPECT_EQ(status, 0) << out;                                                  \
    EXPECT_NE(out.find("[  PASSED  ]"), std::string::npos) << out;                \
    EXPECT_EQ(out.find("[  SKIPPED ]"), std::string::npos) << out;                \
  }
