// CHM members against extract_chmLib (libchm-bin) and libmspack's CHM reader, over
// an archive chmcmd (fp-utils) compiles from data/chm.
#include <gtest/gtest.h>
#include <mspack.h>

#include <filesystem>
#include <string>

#include "office/archives/chm_document.h"
#include "test_util.h"

using namespace ht;

namespace {

// Compiles the fixture project in a folder of this test run.
std::string Compile() {
  // Compiled once per process and shared by the tests. A failure returns an empty path and is not
  // remembered, so callers check for empty first.
  static std::string chm;
  if (!chm.empty()) return chm;
  const std::string dir = httest::TempDir() + "chmproj/";
  std::filesystem::copy(httest::DataPath("chm"), dir, std::filesystem::copy_options::recursive);
  // The copied folder may bring along a ready help.chm; without removing it, the existence check
  // below could pass on an archive chmcmd did not build.
  std::filesystem::remove(dir + "help.chm");
  int status = 0;
  httest::RunCommand("cd '" + dir + "' && chmcmd help.hhp >/dev/null 2>&1", &status);
  if (status != 0 || !std::filesystem::exists(dir + "help.chm")) return {};
  chm = dir + "help.chm";
  return chm;
}

// The comparison runs from the extracted files to the reader: a member the reader lacks or decodes
// differently fails, while an extra one in the reader goes unnoticed.
TEST(CHMOracle, EveryMemberEqualsExtractChmLib) {
  const std::string chm = Compile();
  ASSERT_FALSE(chm.empty()) << "chmcmd failed";
  const std::string out = httest::TempDir() + "chmlib_out";
  int status = 0;
  httest::RunCommand("extract_chmLib '" + chm + "' '" + out + "' >/dev/null", &status);
  ASSERT_EQ(status, 0);
  TCHMDocument doc(Utf8ToString(chm));
  doc.LoadDirectory();
  int compared = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(out)) {
    if (!f.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(f.path(), out).string();
    EXPECT_EQ(doc.GetFile(Utf8ToString(name)), httest::ReadFile(f.path().string())) << name;
    ++compared;
  }
  // Keeps the test from passing when the tool extracts nothing or next to nothing.
  EXPECT_GE(compared, 10);
}

TEST(CHMOracle, EveryMemberEqualsLibmspack) {
  const std::string chm = Compile();
  ASSERT_FALSE(chm.empty()) << "chmcmd failed";
  // chmcmd writes the first header GUID twice; libmspack insists on the second.
  std::string bytes = httest::ReadFile(chm);
  // Stops here if the byte is not the expected one, so the patch never lands on a different
  // header. Only libmspack opens the patched copy; TCHMDocument reads the archive as compiled.
  ASSERT_EQ(bytes[0x28], '\x10');
  bytes[0x28] = '\x11';
  const std::string fixed = httest::TempFile("mspack.chm", bytes);
  mschm_decompressor* d = mspack_create_chm_decompressor(nullptr);
  ASSERT_NE(d, nullptr);
  mschmd_header* h = d->open(d, fixed.c_str());
  ASSERT_NE(h, nullptr);
  TCHMDocument doc(Utf8ToString(chm));
  doc.LoadDirectory();
  int compared = 0, odd = 0;
  for (mschmd_file* f = h->files; f; f = f->next) {
    if (f->length == 0) continue;
    const std::string out = httest::TempDir() + "mspack_member";
    ASSERT_EQ(d->extract(d, f, out.c_str()), MSPACK_ERR_OK) << f->filename;
    std::string name = f->filename;
    // FindEntry takes names without the leading slash.
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    const TCHMContentObject* e = doc.FindEntry(Utf8ToString(name));
    ASSERT_NE(e, nullptr) << name;
    // Counts members of section 1 that start in an odd 32768-byte block: offset 40000 is in block
    // 1 and counts, offset 70000 is in block 2 and does not.
    if (e->Section == 1 && (e->Offset / 32768) % 2 == 1) ++odd;
    EXPECT_EQ(doc.ReadEntry(*e), httest::ReadFile(out)) << name;
    ++compared;
  }
  // The header came from this decompressor, so it is closed before the decompressor is destroyed.
  d->close(d, h);
  mspack_destroy_chm_decompressor(d);
  EXPECT_GE(compared, 10);
  EXPECT_GE(odd, 1);  // members starting in an odd block were among them
}

TEST(CHMOracle, HtcliExtractsAsExtractChmLib) {
  const std::string chm = Compile();
  ASSERT_FALSE(chm.empty());
  const std::string out = httest::TempDir() + "htcli_member";
  int status = 0;
  httest::RunCommand(httest::Htcli("chm-extract '" + chm + "' sub/two.htm '" + out + "'"), &status);
  ASSERT_EQ(status, 0);
  // The expected bytes come from the project's source file, so this test does not run
  // extract_chmLib itself.
  EXPECT_EQ(httest::ReadFile(out), httest::ReadFile(httest::DataPath("chm/sub/two.htm")));
  const std::string list = httest::RunCommand(httest::Htcli("chm-list '" + chm + "'"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(list.find("sub/two.htm\t1\t"), std::string::npos) << list;
  const std::string page =
      httest::RunCommand(httest::Htcli("chm-page '" + chm + "' index.htm"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(page.find("<style>body { color: red }"), std::string::npos);
}

}  // namespace
