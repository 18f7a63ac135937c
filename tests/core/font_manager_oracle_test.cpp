// Font files against fontconfig's own choice (fc-match).
#include <gtest/gtest.h>

#include "core/system/font_manager.h"
#include "test_util.h"

namespace {

using ht::THtFontStyle;
using ht::THtFontStyles;

// Gives the path of the file fontconfig picks, with no newline after it. fc-match names a closest
// font even for an unknown family, so an empty result means the tool did not work. The pattern
// stands in single quotes and must not contain one.
std::string FcMatch(const std::string& pattern) {
  return httest::RunCommand("fc-match -f '%{file}' '" + pattern + "'");
}

// Each case is judged twice: the path printed by the command-line tool against fc-match's, then
// the bytes GetFont returns in this process against the contents of that file.
TEST(FontManagerOracle, FileIsTheOneFontconfigNames) {
  // pattern repeats only bold and italic from styles. Underline and strike-out select no font
  // file, so the DejaVu Sans Mono case expects the plain face.
  struct Case {
    const char* family;
    THtFontStyles styles;
    const char* pattern;
  } cases[] = {
      {"DejaVu Sans", {THtFontStyle::hfsBold}, "DejaVu Sans:bold"},
      {"DejaVu Sans", {}, "DejaVu Sans"},
      {"DejaVu Sans", {THtFontStyle::hfsItalic}, "DejaVu Sans:italic"},
      {"DejaVu Serif",
       {THtFontStyle::hfsBold, THtFontStyle::hfsItalic},
       "DejaVu Serif:bold:italic"},
      {"DejaVu Sans Mono",
       {THtFontStyle::hfsUnderline, THtFontStyle::hfsStrikeOut},
       "DejaVu Sans Mono"},
      {"Liberation Serif", {THtFontStyle::hfsBold}, "Liberation Serif:bold"},
      {"Arial", {}, "Arial"},  // a metric-compatible substitute
      {"Times New Roman", {THtFontStyle::hfsItalic}, "Times New Roman:italic"},
      {"Calibri", {THtFontStyle::hfsBold}, "Calibri:bold"},
      {"Cambria", {}, "Cambria"},
      {"No Such Family Here", {}, "No Such Family Here"},
  };
  for (const auto& c : cases) {
    const std::string expected = FcMatch(c.pattern);
    // Stops the test here, since with an empty path the comparisons below would say nothing.
    ASSERT_FALSE(expected.empty()) << c.pattern << ": is fontconfig installed?";
    EXPECT_EQ(httest::RunCommand(httest::Htcli("font-file '" + std::string(c.family) + "'") +
                                 (c.styles.contains(THtFontStyle::hfsBold) ? " bold" : "") +
                                 (c.styles.contains(THtFontStyle::hfsItalic) ? " italic" : "")),
              expected)
        << c.pattern;
    const ht::THtBytes font = ht::THtFontManager::GetFont(ht::Utf8ToString(c.family), c.styles);
    EXPECT_EQ(std::string(font.begin(), font.end()), httest::ReadFile(expected)) << c.pattern;
  }
}

TEST(FontManagerOracle, DejaVuBoldIsTheBoldFile) {
  const std::string file = FcMatch("DejaVu Sans:bold");
  // Checks the oracle itself first: fc-match must name a bold file, or the comparison below would
  // prove little.
  EXPECT_NE(file.find("DejaVuSans-Bold"), std::string::npos) << file;
  EXPECT_EQ(ht::Utf8ToString(file),
            ht::THtFontManager::GetFontFileName(u"DejaVu Sans", {THtFontStyle::hfsBold}));
  // The other style bits leave the choice alone.
  for (auto s : {THtFontStyle::hfsUnderline, THtFontStyle::hfsLight, THtFontStyle::hfsBlack})
    EXPECT_EQ(ht::THtFontManager::GetFontFileName(u"DejaVu Sans", {s}),
              ht::Utf8ToString(FcMatch("DejaVu Sans")));
  // This command takes the style by its enum name and writes the font's bytes, not its path.
  const std::string bytes = httest::RunCommand(httest::Htcli("font 'DejaVu Sans' hfsBold"));
  EXPECT_EQ(bytes, httest::ReadFile(file));
}

// A name is installed as itself or as the family fontconfig's metric aliases bind it to
// (fc-list lists that family); a name it only substitutes is not.
TEST(FontManagerOracle, InstalledFamilyIsTheNameOrItsMetricEqual) {
  const struct {
    const char16_t* name;
    const char* family;  // "": not installed
  } cases[] = {
      {u"DejaVu Sans", "DejaVu Sans"},
      {u"dejavu serif", "DejaVu Serif"},
      {u"Arial", "Liberation Sans"},
      {u"Times New Roman", "Liberation Serif"},
      {u"Courier New", "Liberation Mono"},
      {u"Calibri", "Carlito"},
      {u"Cambria", "Caladea"},
      {u"Segoe UI", ""},
      {u"Tahoma", ""},
      {u"No Such Family Here", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.name));
    // The answer is the family's own spelling, whatever the case of the question: "dejavu serif"
    // gives "DejaVu Serif".
    EXPECT_EQ(httest::U8(ht::THtFontManager::InstalledFamily(c.name)), c.family);
    // For names expected to be absent family is empty, and there is nothing to look up in fc-list.
    if (*c.family) {
      EXPECT_NE(httest::RunCommand("fc-list -f '%{family}\\n' '" + std::string(c.family) + "'"),
                "");
    }
  }
}

// The family a missing character is drawn with is the one fc-match picks for the family
// and the character.
TEST(FontManagerOracle, FallbackFamilyIsFontconfigsChoiceForTheCharacter) {
  // pattern has to say the same as the other three fields, with ch in hexadecimal: 0x20BD is
  // charset=20bd.
  const struct {
    const char16_t* family;
    THtFontStyles style;
    char32_t ch;
    const char* pattern;
  } cases[] = {
      {u"Liberation Sans", {}, 0x20BD, "Liberation Sans:charset=20bd"},
      {u"Arial", {THtFontStyle::hfsBold}, 0x20BD, "Arial:bold:charset=20bd"},
      {u"Liberation Serif", {}, 0x4E2D, "Liberation Serif:charset=4e2d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // A font may carry several family names, and family[0] takes the first alone, so that one name
    // is compared with one name.
    const std::string family =
        httest::RunCommand("fc-match -f '%{family[0]}' '" + std::string(c.pattern) + "'");
    ASSERT_FALSE(family.empty());
    EXPECT_EQ(httest::U8(ht::THtFontManager::FallbackFamily(c.family, c.style, c.ch)), family);
  }
  // No font has a noncharacter.
  EXPECT_EQ(ht::THtFontManager::FallbackFamily(u"Liberation Sans", {}, 0xFFFE), u"");
}

}  // namespace
