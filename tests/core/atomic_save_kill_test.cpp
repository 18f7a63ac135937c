// A save killed part-way (SIGKILL) leaves the old or the new file, never a torn one,
// and leaves no temporary file behind: none at all with unnamed temporary files, and
// none after the next save with named ones.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "../test_util.h"
#include "core/io/files.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

class AtomicSaveKill : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string tmpl = httest::TempDir() + "ht_save_kill_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    SetAtomicSaveUnnamedTemp(GetParam());
  }
  void TearDown() override {
    SetAtomicSaveUnnamedTemp(true);
    fs::remove_all(dir_);
  }
  // Entries of the folder other than the target.
  size_t Others() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "config.xml") ++n;
    return n;
  }
  fs::path dir_;
};

TEST_P(AtomicSaveKill, KilledSaveLeavesNoTemporaryBehind) {
  const fs::path target = dir_ / "config.xml";
  const String name = Utf8ToString(target.string());
  // Two contents of a few MB, so that a kill lands inside a save most of the time.
  const std::string a(3 << 20, 'a'), b((3 << 20) + 7, 'b');
  SaveRawToFile(a, name);
  std::mt19937 rng(12345);
  size_t leftAfterKill = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) SaveRawToFile(i % 2 ? a : b, name);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 60));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = httest::ReadFile(target.string());
    EXPECT_TRUE(now == a || now == b) << "torn file of " << now.size() << " bytes";
    leftAfterKill += Others();
    // The next save removes whatever the killed one left.
    SaveRawToFile(a, name);
    EXPECT_EQ(Others(), 0u) << "trial " << trial;
  }
  RecordProperty("left_after_kill", int(leftAfterKill));
  // An unnamed temporary has a name only between its link and its rename.
  if (GetParam()) {
    EXPECT_LE(leftAfterKill, 2u);
  }
}

TEST_P(AtomicSaveKill, OnlyStaleTemporariesOfTheSameTargetAreRemoved) {
  const String name = Utf8ToString((dir_ / "config.xml").string());
  const auto write = [this](const std::string& file) { std::ofstream(dir_ / file) << "x"; };
  write(".config.xml.htsave-0123456789abcdef.tmp");  // stale: removed
  write(".other.xml.htsave-0123456789abcdef.tmp");   // another target's
  write(".config.xml.htsave-0123.tmp");              // not of our making
  write("config.xml.bak");
  SaveRawToFile("new", name);
  EXPECT_FALSE(fs::exists(dir_ / ".config.xml.htsave-0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / ".other.xml.htsave-0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / ".config.xml.htsave-0123.tmp"));
  EXPECT_TRUE(fs::exists(dir_ / "config.xml.bak"));
  EXPECT_EQ(httest::ReadFile((dir_ / "config.xml").string()), "new");
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicSaveKill, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("Unnamed") : std::string("Named");
                         });

}  // namespace
}  // namespace ht
