// RAR archives through libarchive, over stored RAR 4 and RAR 5 archives of a test-only
// writer (archive_writers.h; bsdtar and lsar check the same bytes in the oracle tests).
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "office/archive_writers.h"
#include "office/office_converters.h"
#include "office/archives/rar_archive.h"
#include "test_util.h"

using namespace ht;

namespace {

// The tests depend on this order and on the sizes. Between them the four entries cover a plain
// file, a directory, a nested name with an upper-case extension and a name with no extension.
std::vector<archtest::Entry> Sample() {
  std::vector<archtest::Entry> e = {
      {"a.txt", "alpha"}, {"dir", ""}, {"dir/B.TXT", "beta beta"}, {"noext", "x"}};
  e[1].Directory = true;
  return e;
}

// Each archive in a folder of its own (a RAR reader may take similar names beside
// it for volumes).
std::string Write(const std::string& Name, const std::string& Bytes) {
  const std::string dir = httest::TempDir() + Name + ".d/";
  // An existing folder is no error here, and the stream below truncates, so a repeated run
  // replaces the old archive.
  std::filesystem::create_directories(dir);
  const std::string path = dir + Name;
  // The unnamed stream is closed at the end of this statement, so the bytes are on disk before a
  // reader opens the returned path.
  std::ofstream(path, std::ios::binary) << Bytes;
  return path;
}

class RarVersions : public ::testing::TestWithParam<int> {
 protected:
  std::string Archive(const std::vector<archtest::Entry>& E) {
    return GetParam() == 4 ? archtest::Rar4(E) : archtest::Rar5(E);
  }
};

TEST_P(RarVersions, HeadersAndData) {
  THtRar rar;
  // The parameter is part of the name (h4.rar, h5.rar), which keeps the two runs on separate
  // files.
  rar.Open(Utf8ToString(Write("h" + std::to_string(GetParam()) + ".rar", Archive(Sample()))));
  TRarFileHeader h;
  std::vector<std::string> names;
  ASSERT_TRUE(rar.ReadNextHeader(h));
  EXPECT_EQ(h.FileName, u"a.txt");
  EXPECT_EQ(h.FileSize, 5);
  EXPECT_FALSE(h.IsDirectory);
  EXPECT_FALSE(h.Encrypted);
  // The bounds are three days apart, so the check does not depend on the exact hour or time zone.
  EXPECT_GT(h.Modified, EncodeDate(2024, 5, 5));
  EXPECT_LT(h.Modified, EncodeDate(2024, 5, 8));
  std::string data;
  rar.ReadFile(data);
  EXPECT_EQ(data, "alpha");
  ASSERT_TRUE(rar.ReadNextHeader(h));
  EXPECT_EQ(h.FileName, u"dir");
  EXPECT_TRUE(h.IsDirectory);
  // Two headers in a row: the first entry's data is skipped.
  ASSERT_TRUE(rar.ReadNextHeader(h));
  // The entry just passed is dir/B.TXT. Its nine bytes were never read, yet the next header must
  // still be found.
  ASSERT_TRUE(rar.ReadNextHeader(h));
  EXPECT_EQ(h.FileName, u"noext");
  rar.ReadFile(data);
  EXPECT_EQ(data, "x");
  // The end of the archive is reported by a false result, not by an exception.
  EXPECT_FALSE(rar.ReadNextHeader(h));
  rar.Close();
}

TEST_P(RarVersions, FindFileIgnoresCase) {
  THtRar rar;
  rar.Open(Utf8ToString(Write("f" + std::to_string(GetParam()) + ".rar", Archive(Sample()))));
  // The whole path is matched, folder included: DIR/b.txt finds dir/B.TXT. The reader is left on
  // that entry, so ReadFile returns its data.
  ASSERT_TRUE(rar.FindFile(u"DIR/b.txt"));
  std::string data;
  rar.ReadFile(data);
  EXPECT_EQ(data, "beta beta");
  EXPECT_FALSE(rar.FindFile(u"a.txt"));  // behind us now
}

INSTANTIATE_TEST_SUITE_P(Rar, RarVersions, ::testing::Values(4, 5));

TEST(Rar, EncryptedEntryListsAndRaisesOnExtraction) {
  std::vector<archtest::Entry> e = {{"plain.txt", "abc"}, {"secret.txt", "0123456789abcdef"}};
  e[1].Encrypted = true;
  THtRar rar;
  rar.Open(Utf8ToString(Write("enc.rar", archtest::Rar4(e))));
  // Finding an encrypted entry succeeds; the error is expected only once its data is read.
  ASSERT_TRUE(rar.FindFile(u"secret.txt"));
  std::string data;
  try {
    rar.ReadFile(data);
    // Reached only if nothing was thrown; without it a silent success would pass the test.
    FAIL();
  } catch (const ERarException& x) {
    EXPECT_EQ(x.Message(), u"Error reading RAR");
  }
  // The first reader has already moved past plain.txt, so the flags are checked from the start
  // with a new one.
  THtRar again;
  again.Open(Utf8ToString(Write("enc2.rar", archtest::Rar4(e))));
  TRarFileHeader h;
  ASSERT_TRUE(again.ReadNextHeader(h));
  EXPECT_FALSE(h.Encrypted);
  ASSERT_TRUE(again.ReadNextHeader(h));
  EXPECT_TRUE(h.Encrypted);
}

TEST(Rar, BadArchivesRaise) {
  const std::string path = Write("bad.rar", std::string(300, 'z'));
  THtRar rar;
  try {
    // Open and the first header read share the try block, so the error may come from either call.
    rar.Open(Utf8ToString(path));
    TRarFileHeader h;
    rar.ReadNextHeader(h);
    FAIL();
  } catch (const ERarException& x) {
    EXPECT_EQ(x.Message(), u"Incorrect RAR archive " + Utf8ToString(path));
  }
  // A damaged file header.
  std::string bytes = archtest::Rar4(Sample());
  // In RAR 4 the 7-byte marker and 13-byte main header fill bytes 0 to 19. Offset 22 is then the
  // first byte after the file header's two-byte checksum.
  bytes[20 + 2] ^= 0x55;
  THtRar broken;
  // Open stands outside the try block: the start of the archive is intact, so the damage must
  // surface in ReadNextHeader.
  broken.Open(Utf8ToString(Write("broken.rar", bytes)));
  TRarFileHeader h;
  try {
    broken.ReadNextHeader(h);
    FAIL();
  } catch (const ERarException& x) {
    EXPECT_EQ(x.Message(), u"RAR file header broken");
  }
}

// The names in the temporary folder that the listing copies into.
std::set<std::string> TempCopies(const std::string& Dir) {
  std::set<std::string> out;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const auto& f : std::filesystem::directory_iterator(Dir))
    if (f.path().filename().string().rfind("htrar_", 0) == 0) out.insert(f.path().string());
  return out;
}

// Points TMPDIR at a folder of its own, so a leftover copy can be noticed. Both TMPDIR and the
// converter registration are process-wide, so TearDown undoes them.
class RarListing : public ::testing::Test {
 protected:
  void SetUp() override {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
    dir_ = httest::TempDir() + "rartmp";
    std::filesystem::create_directories(dir_);
    // The value is copied into a string because setenv may invalidate the pointer from getenv. An
    // unset variable is kept as an empty string, which TearDown takes as a cue to unset it.
    old_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_.c_str(), 1);
    THtDocumentConverter::UnRegisterImageConverter();
  }
  std::string dir_, old_;
};

TEST_F(RarListing, EntriesIconsAndLinks) {
  THtRarDocument doc;
  // A stream carries no name, so both are set by hand: FileName becomes the link prefix, ShortName
  // the heading.
  doc.FileName = u"/d/arc.rar";
  doc.ShortName = u"arc.rar";
  std::istringstream in(archtest::Rar5(Sample()));
  doc.LoadfromStream(in);
  // The extension keeps its case in the icon name: B.TXT gives TXT.svg, while noext gives just
  // .svg.
  EXPECT_EQ(httest::U8(doc.AsHTML()),
            "<div class=\"docbody part\"><h3>arc.rar</h3>"
            "<div class=\"file\"><a href=\"doc?name=/d/arc.rar/a.txt\"><img width=\"24\" "
            "height=\"24\" class=\"icon\" src=\"icons/txt.svg\"/>a.txt</a></div>"
            "<div class=\"file\"><a href=\"doc?name=/d/arc.rar/dir\"><img width=\"24\" "
            "height=\"24\" class=\"icon\" src=\"icons/folder.svg\"/>dir</a></div>"
            "<div class=\"file\"><a href=\"doc?name=/d/arc.rar/dir/B.TXT\"><img width=\"24\" "
            "height=\"24\" class=\"icon\" src=\"icons/TXT.svg\"/>dir/B.TXT</a></div>"
            "<div class=\"file\"><a href=\"doc?name=/d/arc.rar/noext\"><img width=\"24\" "
            "height=\"24\" class=\"icon\" src=\"icons/.svg\"/>noext</a></div></div>");
  // The document is still alive here, so the copy must be gone without waiting for its destructor.
  EXPECT_TRUE(TempCopies(dir_).empty());
}

TEST_F(RarListing, TemporaryCopyIsGoneAfterAFailure) {
  THtRarDocument doc;
  std::istringstream in(std::string(1000, 'n'));
  EXPECT_THROW(doc.LoadfromStream(in), ERarException);
  EXPECT_TRUE(TempCopies(dir_).empty());
}

TEST_F(RarListing, ConvertsThroughTheRegistry) {
  InitOfficeConverters();
  auto conv = THtDocumentConverter::GetConverter(u"RAR");
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(conv->DocumentClass(), "THtRarDocument");
  const std::string path = Write("reg.rar", archtest::Rar4(Sample()));
  // Given only a path, the converter must derive both names: the bare file name for the heading
  // and the full path for the links.
  const std::string html = httest::U8(conv->ConvertFile(Utf8ToString(path), {}));
  EXPECT_NE(html.find("<h3>reg.rar</h3>"), std::string::npos);
  EXPECT_NE(html.find("doc?name=" + path + "/dir/B.TXT"), std::string::npos);
  FinalizeOfficeConverters();
}

}  // namespace
