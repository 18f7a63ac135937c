// The test temporary folder: each test process has its own, so two test runs on
// one machine never write the same file, and it is gone when the process ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <sys/stat.h>

#include "test_util.h"

namespace {

// The folder a fresh process of this binary reports (and leaves behind, if any).
std::string FolderOfAnotherProcess() {
  const std::string out = httest::RunCommand(
      "HT_PRINT_TEMP_DIR=1 /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=TestTempDir.EachProcessHasItsOwn 2>&1");
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("temp-dir=\\[([^\\]]*)\\]"))) return "none: " + out;
  return m[1];
}

TEST(TestTempDir, EachProcessHasItsOwn) {
  if (std::getenv("HT_PRINT_TEMP_DIR")) {
    httest::TempFile("page.html", "<p>x</p>");
    std::cout << "temp-dir=[" << httest::TempDir() << "]" << std::endl;
    return;
  }
  const std::string mine = httest::TempDir();
  struct stat st {};
  ASSERT_EQ(::stat(mine.c_str(), &st), 0) << mine;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u) << mine;  // nobody else writes into it
  EXPECT_EQ(mine.back(), '/');
  EXPECT_EQ(httest::TempDir(), mine);  // the same for the whole process

  const std::string a = FolderOfAnotherProcess(), b = FolderOfAnotherProcess();
  ASSERT_EQ(a.rfind('/'), a.size() - 1) << a;
  EXPECT_NE(a, b);
  EXPECT_NE(a, mine);
  EXPECT_NE(a, testing::TempDir());
  // Removed, with the file written into it, when that process ended.
  EXPECT_FALSE(std::filesystem::exists(a)) << a;
  EXPECT_FALSE(std::filesystem::exists(b)) << b;
}

}  // namespace
