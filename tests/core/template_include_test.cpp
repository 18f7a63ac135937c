// Template include against a templates folder that changes under it: a folder
// swapped for a symbolic link while including, links, FIFOs and other files that
// are not regular, on both ways of opening beneath a folder.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/io/files.h"
#include "core/templates/template.h"
#include "core/templates/template_functions.h"
#include "test_util.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// root/templates/parts/head.html says "inside", root/outside/head.html "SECRET",
// root/templates/other is a link to root/outside.
class TemplateInclude : public testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run side by side from deleting
  // each other's tree. The removal comes first because creating the link throws when an earlier
  // run left one behind.
  void SetUp() override {
    root_ = fs::path(httest::TempDir()) / ("template_include_race_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(templates() / "parts");
    fs::create_directories(root_ / "outside");
    std::ofstream(templates() / "parts" / "head.html") << "inside";
    std::ofstream(root_ / "outside" / "head.html") << "SECRET";
    fs::create_directory_symlink(root_ / "outside", templates() / "other");
    // The include folder is a global setting, so the old value is kept before it is replaced and
    // TearDown puts it back for the tests that follow.
    saved_ = TemplateIncludeFolder();
    SetTemplateIncludeFolder(Utf8ToString(templates().string()));
  }
  void TearDown() override {
    SetTemplateIncludeFolder(saved_);
    fs::remove_all(root_);
  }
  fs::path templates() const { return root_ / "templates"; }

  // Swaps templates/parts and templates/other (folder and link) in a loop until
  // stopped, each swap atomic.
  std::thread Swapper(std::atomic<bool>& stop) {
    // Both paths are copied into the thread, since these locals are gone once the function
    // returns. The flag is captured by reference, so the caller must keep it alive until it has
    // joined the thread.
    const std::string a = (templates() / "parts").string(), b = (templates() / "other").string();
    return std::thread([a, b, &stop] {
      while (!stop.load()) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
  }

  String Include(StringView path) {
    THtTemplate t(u"{{#include}}" + String(path) + u"{{/include}}");
    return t.Render(nullptr);
  }

  fs::path root_;
  String saved_;
};

TEST_F(TemplateInclude, FolderSwappedForALinkNeverLeadsOutside) {
  std::atomic<bool> stop{false};
  std::thread swapper = Swapper(stop);
  int inside = 0, refused = 0, leaked = 0;
  for (int i = 0; i < 3000; ++i) {
    try {
      const String text = Include(u"parts/head.html");
      // Any text other than "inside" counts as a leak, so a partial or empty read would fail the
      // test as well as "SECRET" would.
      if (text == u"inside")
        ++inside;
      else
        ++leaked;
    } catch (const EHtTemplate&) {
      // Refusing is a correct outcome here: at that moment "parts" may be the link. The count is
      // only reported, because it depends on timing.
      ++refused;
    } catch (const EFOpenError&) {
      ++refused;
    }
  }
  // The flag must be set before the join, or the swapping loop would never end.
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << inside << " inside, " << refused << " refused";
  RecordProperty("inside", inside);
  RecordProperty("refused", refused);
}

TEST_F(TemplateInclude, ComponentWiseOpeningHoldsTheRaceToo) {
  // The descriptor holds the templates folder itself, so only the step to "parts" below it is open
  // to the swap.
  const int dir = ::open(templates().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  std::atomic<bool> stop{false};
  std::thread swapper = Swapper(stop);
  int leaked = 0, opened = 0;
  for (int i = 0; i < 3000; ++i) {
    // The last argument turns openat2 off, which leaves the walk through the path one component at
    // a time. A failure comes back as a negative errno value, not through errno.
    const int fd = OpenBeneath(dir, "parts/head.html", O_RDONLY, false);
    if (fd < 0) {
      EXPECT_TRUE(fd == -ELOOP || fd == -ENOTDIR || fd == -ENOENT) << fd;
      continue;
    }
    ++opened;
    // Reading does not take over the descriptor; it is closed below in each round that opened one,
    // or 3000 rounds could use up the process's limit.
    if (LoadFileFromFd(fd, u"head.html") != "inside") ++leaked;
    ::close(fd);
  }
  stop = true;
  swapper.join();
  ::close(dir);
  EXPECT_EQ(leaked, 0) << opened << " opened";
}

TEST_F(TemplateInclude, LinksAndWaysOutAreRefusedOnBothWays) {
  fs::create_symlink(templates() / "parts" / "head.html", templates() / "alias.html");
  const int dir = ::open(templates().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  struct Case {
    const char* path;
    // Otherwise the exact negative errno value that both ways of opening must return.
    int result;  // 0: opens
  } cases[] = {
      {"parts/head.html", 0},       {"./parts//head.html", 0},        {"other/head.html", -ELOOP},
      {"alias.html", -ELOOP},       {"../outside/head.html", -EXDEV}, {"/etc/hostname", -EXDEV},
      {"parts/none.html", -ENOENT}, {"parts/head.html/x", -ENOTDIR},
  };
  // The same table runs over both ways, so they must agree on the error code too, not only on
  // whether the path opens.
  for (const bool openat2 : {true, false}) {
    for (const Case& c : cases) {
      const int fd = OpenBeneath(dir, c.path, O_RDONLY, openat2);
      if (c.result == 0) {
        EXPECT_GE(fd, 0) << c.path << " openat2 " << openat2;
        if (fd >= 0) ::close(fd);
      } else {
        EXPECT_EQ(fd, c.result) << c.path << " openat2 " << openat2;
      }
    }
  }
  ::close(dir);
  // Include refuses every link, also one that points inside the folder.
  EXPECT_THROW(Include(u"alias.html"), EHtTemplate);
  EXPECT_THROW(Include(u"other/head.html"), EHtTemplate);
  EXPECT_EQ(Include(u"parts/head.html"), u"inside");
}

TEST_F(TemplateInclude, OnlyRegularFilesAreRead) {
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The include
  // therefore runs on another thread with a time limit.
  const fs::path fifo = templates() / "pipe.html";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto pending = std::async(std::launch::async, [this] {
    try {
      Include(u"pipe.html");
    } catch (const EHtTemplate& e) {
      return e.Message();
    }
    return String(u"no error");
  });
  if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Unblock the reader before failing, so the test ends.
    const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening and closing the write end gives a waiting reader its end of file. O_NONBLOCK makes
    // this open fail at once, instead of hanging too, when no reader is there.
    if (w >= 0) ::close(w);
    pending.wait();
    FAIL() << "include of a FIFO blocked";
  }
  EXPECT_EQ(pending.get(), u"Include file is not a regular file: pipe.html");
  try {
    // A folder can be opened read-only without an error, so a successful open alone does not prove
    // that the path is a file.
    Include(u"parts");
    ADD_FAILURE() << "a folder was included";
  } catch (const EHtTemplate& e) {
    EXPECT_EQ(e.Message(), u"Include file is not a regular file: parts");
  }
}

}  // namespace
}  // namespace ht
