// The layout tables of installed fonts written back by our writer: fontTools reads the
// same lookups from them, tables we cannot write come back byte for byte, and
// ots-sanitize accepts the fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "font_test_util.h"
#include "fonts/otf_layout.h"

namespace {

using namespace fonttest;
using httest::RunCommand;

bool HaveFontTools() {
  int status = 0;
  RunCommand(std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null", &status);
  return status == 0;
}

std::string Xml(const std::string& path, const std::string& names, const std::string& tag) {
  return RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                    "/tests/fonts/fonttools_dump.py xml '" + path + "' '" + names + "' " + tag +
                    " 2>&1");
}

class LayoutOracle : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = httest::TempDir() + "ht_layout_oracle_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(LayoutOracle, WrittenTablesReadBackAlike) {
  if (!HaveFontTools())
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)";
  const struct {
    const char* font;
    const char* tag;
    bool parsed;  // written from the parsed form (else from the loaded bytes)
  } cases[] = {{kNimbusSans, "GSUB", true},     {kNimbusSans, "GPOS", true},
               {kLiberationSans, "GSUB", true}, {kLiberationSans, "GPOS", false},
               {kDejaVuSans, "GSUB", false},    {kDejaVuSans, "GPOS", false},
               {kDejaVuSans, "kern", false}};
  for (const auto& c : cases) {
    if (!Exists(c.font)) {
      ADD_FAILURE() << c.font << " is not installed (see tools/packages.txt)";
      continue;
    }
    const TBytes source = ReadBytes(c.font);
    if (TableBytes(source, c.tag).empty()) continue;  // DejaVu Sans has no kern table
    ht::TOTFFont font;
    font.LoadFromBytes(source);
    auto* table = dynamic_cast<ht::TOTFUnknownTable*>(font.FindTable(Tag(c.tag)));
    ASSERT_NE(table, nullptr) << c.font << " " << c.tag;
    if (auto* layout = dynamic_cast<ht::TOTFGPOSTable*>(table)) {
      EXPECT_TRUE(layout->Parsed) << c.font << " " << c.tag;
      EXPECT_GT(layout->LookupCount(), 0) << c.font << " " << c.tag;
      EXPECT_EQ(layout->Writable(), c.parsed) << c.font << " " << c.tag;
    }
    const TBytes saved = font.SaveToBytes();
    const std::string out = dir + std::filesystem::path(c.font).filename().string() + "." + c.tag;
    {
      std::ofstream f(out, std::ios::binary);
      f.write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    }
    if (c.parsed) {
      EXPECT_NE(TableBytes(saved, c.tag), TableBytes(source, c.tag)) << c.font << " " << c.tag;
      const std::string theirs = Xml(c.font, c.font, c.tag);
      EXPECT_GT(theirs.size(), 1000u) << theirs;
      EXPECT_TRUE(Xml(out, c.font, c.tag) == theirs) << c.font << " " << c.tag;
    } else {
      EXPECT_TRUE(TableBytes(saved, c.tag) == TableBytes(source, c.tag)) << c.font << " " << c.tag;
    }
    int status = 0;
    const std::string ots = RunCommand("ots-sanitize '" + out + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << c.font << " " << c.tag << "\n" << ots;
  }
}

}  // namespace
