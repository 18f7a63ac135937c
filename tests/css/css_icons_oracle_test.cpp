// The built-in icon style sheet and fonts against Font Awesome's own metadata
// (names, aliases, code points, free styles) and, through fontTools, the glyphs
// of the embedded TrueType files: every icon class gives the metadata's code
// point in the family of its style, and that font has a glyph for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

TEST(CSSIconsOracle, IconClassesAgreeWithTheIconSetAndItsFonts) {
  // The package is fetched into the build tree beside htcli.
  const std::filesystem::path meta = std::filesystem::path(HT_HTCLI).parent_path() /
                                     "icon_fonts/node_modules/@fortawesome/fontawesome-free/"
                                     "metadata/icon-families.json";
  ASSERT_TRUE(std::filesystem::exists(meta)) << meta;
  const std::string dir = httest::TempDir();
  int status = 0;
  for (const char* r : {"HTFONTAWESOMESOLID", "HTFONTAWESOME"}) {
    httest::RunCommand(httest::Htcli(std::string("css-resource ") + r + " > " + dir + r + ".ttf"),
                       &status);
    ASSERT_EQ(status, 0) << r;
  }
  const std::string classes = dir + "icon_classes.txt";
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("icon_oracle.py") +
                             " " + meta.string() + " " + dir + "HTFONTAWESOMESOLID.ttf " + dir +
                             "HTFONTAWESOME.ttf " + classes,
                         &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(theirs.size(), 2000u * 10);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("css-icons " + classes)), theirs);
}
