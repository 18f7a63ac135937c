/*
 * Checks loading and saving of whole files: text whose encoding is judged from its bytes, raw
 * bytes with or without a limit, and saves that replace a file in one step or leave the old one as
 * it was. The FilesTest fixture gives each of its tests a folder of its own and names files in two
 * forms, a String for the code under test and a native path for the standard library. Many checks
 * write with one side and read with the other, so that a mistake shared by loader and saver cannot
 * cancel out. Counting the folder's entries after a save shows whether a temporary file was left
 * behind.
 */
#include "core/io/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/encoding/codepage.h"
#include "test_util.h"

namespace ht {
namespace {

namespace fs = std::filesystem;
using httest::ReadFile;

// A fresh folder per test, removed afterwards.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = httest::TempDir() + "ht_files_XXXXXX";
    // mkdtemp overwrites the six X's in the buffer it is given, so tmpl holds the real name only
    // after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // A test that took write permission off the folder may stop before giving it back, and the
    // entries could not be removed then. The error_code overloads keep a failed clean-up from
    // throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  String Path(const std::string& name) const { return Utf8ToString((dir_ / name).string()); }
  std::string Native(const std::string& name) const { return (dir_ / name).string(); }
  // Goes round the saver under test. The temporary stream is closed at the end of the statement,
  // so the bytes are in the file when this returns.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  // Counts direct entries without "." and ".."; hidden names count too, so a leftover temporary
  // file shows up whatever its name.
  size_t EntryCount() const {
    return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// A UTF-16 mark, or a zero as the second byte, settles the encoding; otherwise valid UTF-8 is
// preferred to ANSI. CF F0 cannot be UTF-8, since CF needs a byte from 80 to BF after it, so that
// case falls to code page 1251, where CF is U+041F.
TEST(DecodeFileText, JudgesTheFirstTwoBytes) {
  // Literals that contain zero bytes are given with their length, because a std::string built from
  // a plain literal ends at the first zero.
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {"", u""},
      {std::string("\xFF\xFE\x41\x00", 4), u"A"},
      {std::string("\x41\x00\x42\x00", 4), u"AB"},               // UTF-16 without a mark
      {std::string("\x41\x00\x42", 3), u"A"},                    // odd trailing byte dropped
      {std::string("\xFE\xFF\x00\x41\x04\x1F", 6), u"A\u041F"},  // big-endian mark: swapped
      {"\xEF\xBB\xBF\xD0\x9C\xD0\xB8\xD1\x80", u"\u041C\u0438\u0440"},
      {"\xD0\x9C\xD0\xB8\xD1\x80 ok", u"\u041C\u0438\u0440 ok"},  // valid UTF-8, no mark
      {"\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},  // ANSI (1251)
      {"A", u"A"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeFileText(c.bytes), c.text) << httest::Hex(c.bytes);
}

TEST_F(FilesTest, LoadsTextFilesOfEveryKind) {
  Write("le.txt", std::string("\xFF\xFE\x41\x00", 4));
  Write("nomark.txt", std::string("\x41\x00\x42\x00", 4));
  Write("utf8.txt", "\xEF\xBB\xBFh\xC3\xA9llo");
  Write("empty.txt", "");
  EXPECT_EQ(LoadFileToStr(Path("le.txt")), u"A");
  EXPECT_EQ(LoadFileToStr(Path("nomark.txt")), u"AB");
  EXPECT_EQ(LoadFileToStr(Path("utf8.txt")), u"h\u00E9llo");
  EXPECT_EQ(LoadFileToStr(Path("empty.txt")), u"");
  // The raw loader keeps the three mark bytes that the text loader drops.
  EXPECT_EQ(LoadFileToRaw(Path("utf8.txt")), "\xEF\xBB\xBFh\xC3\xA9llo");
}

// Whole files and pipes (whose length the system does not tell) of lengths around the first
// buffer and the probe read that finds the end, whole or cut at a limit.
TEST_F(FilesTest, LoadsEveryByteOfFilesAndPipesOfAnyLength) {
  for (const size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097),
                            size_t(8192), size_t(10000), size_t(60000)}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // i * 7 alone repeats every 256 bytes, so a block read twice or out of order could go unseen.
    // The slow i / 251 term breaks the repetition: byte 0 is 0 and byte 4096 is 16.
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
    SaveBytesAtomically(Path("f.bin"), bytes);
    EXPECT_EQ(LoadFileToRaw(Path("f.bin")), bytes);
    // Limits inside the file, on the 4096 edge and past the end. substr also stops at whichever
    // comes first, so size + 1 expects the whole contents.
    for (const size_t limit : {size_t(5), size_t(4096), size + 1})
      EXPECT_EQ(LoadFileToRaw(Path("f.bin"), limit), bytes.substr(0, limit));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nobody reads yet, so the pipe has to take everything in one write. 60000 bytes fit Linux's
    // usual 64 KiB pipe buffer; a size beyond that would block here for good.
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fds[1]);
    // The write end had to be closed first: while it is open, a reader that has drained the pipe
    // waits for more instead of seeing the end.
    EXPECT_EQ(LoadFileFromFd(fds[0], u"pipe"), bytes);
    ::close(fds[0]);
  }
}

TEST_F(FilesTest, SaveThenLoadRoundTrips) {
  const String texts[] = {u"", u"plain", u"\u041F\u0440\u0438\u0432\u0435\u0442, \U0001F600 \u00E9",
                          String(100000, u'\u0416')};
  for (const auto& t : texts) {
    SaveUnicodeToFile(t, Path("u.txt"));
    const std::string bytes = ReadFile(Native("u.txt"));
    // Two bytes of mark and two for each UTF-16 unit, so "plain" takes 12 bytes and U+1F600, a
    // surrogate pair, takes four of its own.
    ASSERT_EQ(bytes.size(), 2 + 2 * t.size());
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(LoadFileToStr(Path("u.txt")), t);
  }
  // Zero, FF and CR LF must come through unchanged; the length is given because the text starts
  // with a zero.
  const std::string raw("\x00\x01\xFFzz\r\n", 7);
  SaveRawToFile(raw, Path("raw.bin"));
  EXPECT_EQ(LoadFileToRaw(Path("raw.bin")), raw);
  SaveAnsiToFile("abc", Path("raw.bin"));
  EXPECT_EQ(ReadFile(Native("raw.bin")), "abc");
  EXPECT_EQ(EntryCount(), 2u);  // no temporary files left behind
}

TEST_F(FilesTest, PartsAreSavedOneAfterAnother) {
  const std::string big(100000, 'b');
  const struct Case {
    std::vector<std::string_view> parts;
    std::string bytes;
  } cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"one"}, "one"},
      {{"a", "", "bc", std::string_view("\0d", 2)}, std::string("abc\0d", 5)},
      {{big, "|", big}, big + "|" + big},
  };
  // Both ways of making the temporary file must give the same result. The switch outlives the
  // test, so it is set back to true after the loop.
  for (const bool unnamed : {true, false}) {
    SetAtomicSaveUnnamedTemp(unnamed);
    for (const Case& c : cases) {
      // Old contents are put back before each save, so that a save of no parts has to leave an
      // empty file rather than skip the work.
      Write("parts.bin", "old contents");
      SaveBytesAtomically(Path("parts.bin"), c.parts);
      EXPECT_EQ(ReadFile(Native("parts.bin")), c.bytes) << c.parts.size() << " parts";
    }
  }
  SetAtomicSaveUnnamedTemp(true);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, FileNamesMayBeNonAscii) {
  const String name = Path("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt");
  SaveUnicodeToFile(u"x", name);
  EXPECT_TRUE(fs::exists(FileNameToPath(name)));
  EXPECT_EQ(LoadFileToStr(name), u"x");
}

TEST_F(FilesTest, NamesAtTheLengthLimitCanBeSaved) {
  // 255 bytes is the longest name common Linux file systems take, so a temporary name built by
  // adding to the target's would not fit. The first save creates the file and the second replaces
  // it.
  const std::string name(255, 'n');
  SaveRawToFile("x", Path(name));
  EXPECT_EQ(ReadFile(Native(name)), "x");
  SaveRawToFile("y", Path(name));
  EXPECT_EQ(ReadFile(Native(name)), "y");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, MissingFileRaisesOpenError) {
  try {
    LoadFileToRaw(Path("none.txt"));
    FAIL();
  } catch (const EFOpenError& e) {
    // rfind with position 0 matches only at the start, so the message must begin with this text;
    // what follows it is left open.
    EXPECT_EQ(e.Message().rfind(u"Cannot open file \"" + Path("none.txt") + u"\". ", 0), 0u)
        << e.what();
  }
  EXPECT_THROW(LoadFileToStr(Utf8ToString(dir_.string())), EFOpenError);  // a folder
}

TEST_F(FilesTest, SaveIntoMissingFolderRaises) {
  EXPECT_THROW(SaveRawToFile("x", Path("no/such/folder.txt")), EFCreateError);
  EXPECT_THROW(SaveRawToFile("x", Utf8ToString(dir_.string())), EFCreateError);  // a folder
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileIntact) {
  Write("keep.txt", "old contents");
  // Limit the size of files this process may write, so that the write fails part-way.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call fails with an error instead.
  auto* prevHandler = ::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights.
  struct rlimit small = {4096, old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is kept in a flag so that the limit and the handler are restored before it is
  // judged.
  bool raised = false;
  try {
    SaveRawToFile(std::string(1 << 20, 'n'), Path("keep.txt"));
  } catch (const EWriteError& e) {
    raised = true;
    EXPECT_NE(std::string(e.what()).find("keep.txt"), std::string::npos);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, prevHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFile(Native("keep.txt")), "old contents");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FilesTest, UnwritableFolderLeavesTheOldFileIntact) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  Write("keep.txt", "old");
  // The folder can still be searched but takes no new entries, so the save cannot create its
  // replacement file. keep.txt itself is still writable, and the save must not fall back on
  // writing into it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(SaveRawToFile("new", Path("keep.txt")), EFCreateError);
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(Native("keep.txt")), "old");
}

TEST_F(FilesTest, ReplacingKeepsPermissionsAndFollowsLinks) {
  Write("target.txt", "old");
  fs::permissions(Native("target.txt"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(Native("target.txt"), Native("link.txt"));
  SaveRawToFile("new", Path("link.txt"));
  // Renaming a new file onto link.txt would have turned the link into a plain file, so the save
  // has to replace the file the link points to.
  EXPECT_TRUE(fs::is_symlink(Native("link.txt")));
  EXPECT_EQ(ReadFile(Native("target.txt")), "new");
  EXPECT_EQ(fs::status(Native("target.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A new file gets the usual permissions (0666 less the umask), not a temporary file's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  SaveRawToFile("x", Path("fresh.txt"));
  struct stat st;
  ASSERT_EQ(::stat(Native("fresh.txt").c_str(), &st), 0);
  // With a umask of 022 this is 0644. The umask can only be read by setting it, hence the pair of
  // calls above.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

}  // namespace
}  // namespace ht
