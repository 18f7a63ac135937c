/*
 * Checks the built-in icon resources, byte counts included, and what installing them does to the
 * user-agent sheet and to the styles of parsed elements. The engine and its default sheet are
 * shared by the whole process, so every test that installs the icon rules restarts the engine
 * before it ends. Installation has two separate results: rules added to the sheet, and font data
 * handed to a callback that may be null or may throw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/css_value.h"
#include "css/icon_fonts.h"
#include "css/style_sheet.h"
#include "css_test_util.h"

using namespace ht;

namespace {

// The engine's start-up with the icon step, as the program runs it; the fonts
// handed over are kept.
struct TStartedWithIcons {
  // Family and byte count of each font, in the order of the callback's calls; the data itself is
  // not kept.
  std::vector<std::pair<String, size_t>> Fonts;
  TStartedWithIcons() {
    DoneCssEngine();
    InitCssEngine();
    InstallIconFonts([this](StringView Family, const std::string& Data) {
      Fonts.emplace_back(String(Family), Data.size());
    });
  }
  // A second restart drops the icon rules, so later tests see the plain built-in sheet.
  ~TStartedWithIcons() {
    DoneCssEngine();
    InitCssEngine();
  }
};

// The winning declaration of the element's ::before rules in the user-agent sheet.
String BeforeContent(TStyledHTMLNode* E) {
  // Gathers the ::before rules matching E and returns the winner's whole declaration, such as
  // content:'0'; with name and semicolon. The result is empty when no rule sets content.
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  TCSSWeightList wl;
  ua->GetElementSelectors(E, wl, *ua->Before, {TCSSPseudoClass::pcBefore});
  const TCSSValue* v = wl.Winner(TCSSProperty::cspContent);
  return v ? v->AsString() : String();
}

}  // namespace

TEST(IconFonts, ResourcesAreBuiltIn) {
  const std::string_view solid = IconFontResource(u"HTFONTAWESOMESOLID");
  const std::string_view regular = IconFontResource(u"HTFONTAWESOME");
  EXPECT_EQ(solid.size(), 394628u);
  EXPECT_EQ(regular.size(), 63952u);  // the package's regular face
  // The explicit length 4 is needed because the literal starts with a NUL, at which a view built
  // from the bare pointer would end.
  for (std::string_view font : {solid, regular})
    EXPECT_EQ(font.substr(0, 4), std::string_view("\0\1\0\0", 4));
  const std::string_view css = IconFontResource(u"HTFONTAWESOMECSS");
  EXPECT_GT(css.size(), 100000u);
  EXPECT_EQ(css.find("@font-face"), std::string_view::npos);
  EXPECT_EQ(css.find("var(--fa-style-family"), std::string_view::npos);
  size_t lf = 0, crlf = 0, before = 0;
  for (size_t i = 0; i < css.size(); ++i) {
    // ASSERT stops at the first byte outside ASCII and prints its offset, where EXPECT would
    // report each one.
    ASSERT_LT(uint8_t(css[i]), 0x80u) << i;
    if (css[i] == '\n') {
      ++lf;
      // Testing i first avoids reading before the start of the text. A newline without a carriage
      // return raises lf alone, and the comparison below then fails.
      if (i && css[i - 1] == '\r') ++crlf;
    }
  }
  EXPECT_EQ(lf, crlf);
  // The pattern holds a CRLF, so this count depends on the line endings checked above. The ++p
  // steps past the start of a match so that the next search cannot find it again.
  for (size_t p = 0; (p = css.find("::before {\r\n  content:", p)) != std::string_view::npos; ++p)
    ++before;
  EXPECT_EQ(before, 1951u);
  EXPECT_TRUE(IconFontResource(u"HTNOSUCH").empty());
}

TEST(IconFonts, StartUpInstallsFontsAndRules) {
  TStartedWithIcons started;
  // The lines below index Fonts, so a wrong count has to end the test here.
  ASSERT_EQ(started.Fonts.size(), 2u);
  EXPECT_EQ(started.Fonts[0], std::make_pair(String(u"Font Awesome 6 Free"), size_t(63952)));
  EXPECT_EQ(started.Fonts[1], std::make_pair(String(u"Font Awesome 6 Free Solid"), size_t(394628)));
  csstest::TStyledTree t(
      u"<p><i id=info class='fa-solid fa-circle-info'></i><i id=far class=far></i>"
      u"<i id=old class='far fa-plus-square-o'></i><i id=zero class='fa fa-0'></i>"
      u"<i id=brand class='fab fa-github'></i></p>");
  EXPECT_EQ(t.S(u"info").FontFamily(), u"Font Awesome 6 Free Solid");
  EXPECT_TRUE(t.S(u"info").TextStyle().contains(THtFontStyle::hfsBlack) ||
              t.S(u"info").TextStyle().contains(THtFontStyle::hfsBold));
  EXPECT_EQ(t.S(u"info").Display(), TDisplayStyle::dsInlineBlock);
  EXPECT_EQ(BeforeContent(t.E(u"info")), u"content:'\uF05A';");
  EXPECT_EQ(t.S(u"far").FontFamily(), u"Font Awesome 6 Free");
  EXPECT_EQ(BeforeContent(t.E(u"far")), u"");
  EXPECT_EQ(BeforeContent(t.E(u"old")), u"");               // a name the set no longer has
  EXPECT_EQ(BeforeContent(t.E(u"zero")), u"content:'0';");  // a string, quoted
  EXPECT_EQ(t.S(u"zero").FontFamily(), u"Font Awesome 6 Free");
  EXPECT_EQ(t.S(u"brand").FontFamily(), u"Font Awesome 6 Brands");
  // The icon rules come after the built-in ones.
  EXPECT_GT(GetDefaultStyleSheet()->Sections().size(), 2000u);
  // The first section having specificity 0 and the last one more than 0 shows that the icon rules
  // were appended, not put in front.
  EXPECT_EQ(GetDefaultStyleSheet()->Sections()[0]->Selectors[0]->Specificity, 0);
  EXPECT_GT(GetDefaultStyleSheet()->Sections().back()->Selectors[0]->Specificity, 0);
}

TEST(IconFonts, AsALibraryOnlyTheRulesAreInstalled) {
  DoneCssEngine();
  InitCssEngine();
  // With a null callback no font is handed over, yet the family name still reaches the element
  // through the rules.
  InstallIconFonts(nullptr);
  csstest::TStyledTree t(u"<i id=x class='fa-solid fa-circle-info'></i>");
  EXPECT_EQ(t.S(u"x").FontFamily(), u"Font Awesome 6 Free Solid");
  DoneCssEngine();
  InitCssEngine();
}

TEST(IconFonts, ARefusedFontIsLeftOut) {
  std::vector<String> added;
  // Only its destructor matters here: the restart below discards the rules it installed.
  TStartedWithIcons started;  // restarts the engine afterwards
  DoneCssEngine();
  InitCssEngine();
  InstallIconFonts([&](StringView Family, const std::string&) {
    // The regular face comes first, so the solid one arriving afterwards shows that the exception
    // is caught per font and does not end the installation.
    if (Family == u"Font Awesome 6 Free") throw std::runtime_error("refused");
    added.emplace_back(Family);
  });
  EXPECT_EQ(added, std::vector<String>{u"Font Awesome 6 Free Solid"});
}
