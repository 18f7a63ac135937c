// Colour text to ARGB and back: markers, "#" forms, functions, names, system colours.
#include "core/html/html_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/html/html_node.h"
#include "core/html/parser_unit.h"

namespace {

using ht::HTMLColorToAlphaColor;

// A provider whose answer shows the index it was asked for.
uint32_t FakeTheme(int32_t index) {
  return 0xFF000000u | uint32_t(index) * 0x010101u;
}

// A provider that knows no colour: system names then resolve to nothing.
uint32_t NoTheme(int32_t) {
  return 0;
}

class HtmlColors : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ht::THtmlNode::ThemeColorPrc();
    ht::THtmlNode::SetThemeColorPrc(NoTheme);
  }
  void TearDown() override { ht::THtmlNode::SetThemeColorPrc(saved_); }
  ht::THtThemeColorProc saved_ = nullptr;
};

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

TEST_F(HtmlColors, ParsingTable) {
  struct Case {
    const char16_t* text;
    uint32_t argb;
  } cases[] = {
      // markers
      {u"", 0xFF000000},
      {u"transparent", 0x00FFFFFF},
      {u"none", 0x1FFFFFFF},
      {u"Transparent", 0x00000001},  // keywords are case-sensitive
      {u"NONE", 0x00000001},
      // "#" forms
      {u"#F0A", 0xFFFF00AA},
      {u"#f0a8", 0x88FF00AA},
      {u"#ff8000", 0xFFFF8000},
      {u"#FF8000x", 0x00000001},  // every character must be a hex digit
      {u"#ff80001", 0xFFFF8000},  // an eighth character is ignored
      {u"#ff000080", 0x80FF0000},
      {u"#123456789", 0x78123456},
      {u"#", 0x00000001},
      {u"#1", 0x00000001},
      {u"#12", 0x00000001},
      {u"#12345", 0x00000001},
      {u"#xyz", 0x00000001},
      // bare hexadecimal is tried last
      {u"ff8000", 0xFFFF8000},
      {u"abc", 0xFFAABBCC},
      {u"nocolor", 0x00000001},
      // rgba(): no clamping needed, colour text, missing alpha
      {u"rgba(255,0,0,0.5)", 0x80FF0000},
      {u"rgba( 255 , 0 , 0 , .5 )", 0x80FF0000},
      {u"rgba(red,0.5)", 0x80FF0000},
      {u"rgba(red, 1)", 0xFFFF0000},
      {u"rgba(#00f8, 1)", 0xFF0000FF},  // the inner alpha is replaced
      {u"rgba(0,0,255)", 0x000000FF},   // a missing alpha is 0
      {u"rgba(xyz, 0.5)", 0x00000001},
      // clamping
      {u"rgba(300,-5,0,2)", 0xFFFF0000},
      {u"rgba(0,0,0,-1)", 0x00000000},
      {u"rgba(127.5,0,0,1)", 0xFF800000},
      // rgb(): opaque unless an alpha is given; percentages; space syntax
      {u"rgb(255, 128, 0)", 0xFFFF8000},
      {u"rgb(100%,50%,0%)", 0xFFFF8000},
      {u"rgb(255 128 0 / 50%)", 0x80FF8000},
      {u"rgb(255px, 1, 2)", 0xFFFF0102},
      {u"rgb(0,0,0,0.25)", 0x40000000},
      {u"rgb(blue)", 0xFF0000FF},
      {u"RGB(1,2,3)", 0x00000001},  // function names are case-sensitive
      // hsl()
      {u"hsl(0, 100%, 50%)", 0xFFFF0000},
      {u"hsl(120,100%,25%)", 0xFF008000},
      {u"hsl(240deg 100% 50%)", 0xFF0000FF},
      {u"hsl(-120, 100%, 50%)", 0xFF0000FF},
      {u"hsl(0.5turn,100%,50%)", 0xFF00FFFF},
      {u"hsla(240,100%,50%,0.5)", 0x800000FF},
      {u"hsl(0,0%,100%)", 0xFFFFFFFF},
      {u"hsl(30, 200%, -10%)", 0xFF000000},
      // names
      {u"red", 0xFFFF0000},
      {u"Red", 0xFFFF0000},
      {u"RED", 0xFFFF0000},
      {u"indianred", 0xFFCD5C5C},
      {u"indigo", 0xFF4B0082},
      {u"black", 0xFF000000},
      {u"grey", 0xFF808080},
      {u"LightGrey", 0xFFD3D3D3},
      {u"darkgrey", 0x00000001},
      {u"rebeccapurple", 0x00000001},
      {u" red", 0x00000001},
      // system names when the provider knows none: only the two fallbacks
      {u"window", 0xFFFFFFFF},
      {u"windowtext", 0xFF000000},
      {u"ButtonFace", 0x00000001},
      {u"Window", 0x00000001},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(HTMLColorToAlphaColor(c.text)), Hex(c.argb)) << ht::StringToUtf8(c.text);
}

TEST_F(HtmlColors, SystemColoursComeFromTheProvider) {
  ht::THtmlNode::SetThemeColorPrc(FakeTheme);
  bool isSystem = false;
  EXPECT_EQ(ht::HTMLColorToAlphaColorEx(u"ButtonFace", isSystem), FakeTheme(15));
  EXPECT_TRUE(isSystem);
  EXPECT_EQ(ht::HTMLColorToAlphaColorEx(u"red", isSystem), 0xFFFF0000);
  EXPECT_FALSE(isSystem);
  EXPECT_EQ(ht::HTMLColorToAlphaColorEx(u"#123", isSystem), 0xFF112233);
  EXPECT_FALSE(isSystem);
  EXPECT_EQ(HTMLColorToAlphaColor(u"window"), FakeTheme(5));
  EXPECT_EQ(HTMLColorToAlphaColor(u"WINDOWTEXT"), FakeTheme(8));
  EXPECT_EQ(HTMLColorToAlphaColor(u"Highlight2"), FakeTheme(130));
  EXPECT_EQ(HTMLColorToAlphaColor(u"scrollbar"), FakeTheme(0));
  EXPECT_EQ(ht::SystemColorByName(u"C3DFACE"), FakeTheme(15));
  EXPECT_EQ(ht::SystemColorByName(u"threedface"), 0u);
  EXPECT_EQ(ht::SystemColorByName(u"red"), 0u);
  // Every name of the table is found through the search.
  for (const auto& e : ht::kHtSystemColors)
    EXPECT_EQ(ht::SystemColorByName(ht::AsciiUpper(e.Name)), FakeTheme(e.Index))
        << ht::StringToUtf8(e.Name);
}

TEST_F(HtmlColors, StartUpProviderGivesTheSystemThemeColours) {
  ht::THtmlNode::SetThemeColorPrc(ht::SysThemeColor);
  bool isSystem = false;
  EXPECT_EQ(Hex(ht::HTMLColorToAlphaColorEx(u"buttonface", isSystem)), Hex(ht::SysThemeColor(15)));
  EXPECT_TRUE(isSystem);
  EXPECT_EQ(Hex(HTMLColorToAlphaColor(u"Window")), Hex(ht::SysThemeColor(5)));
}

TEST_F(HtmlColors, Tables) {
  EXPECT_TRUE(std::is_sorted(std::begin(ht::kHtSystemColors), std::end(ht::kHtSystemColors),
                             [](const auto& a, const auto& b) { return a.Name < b.Name; }));
  for (const auto& e : ht::kHtNamedColors) {
    EXPECT_EQ(ht::NamedColorByName(e.Name), 0xFF000000 | e.Value) << ht::StringToUtf8(e.Name);
    EXPECT_EQ(e.Name, ht::AsciiLower(e.Name));
  }
  EXPECT_EQ(ht::NamedColorByName(u"nosuchcolour"), 0u);
  EXPECT_EQ(ht::NamedColorByName(u""), 0u);
}

TEST_F(HtmlColors, ToText) {
  EXPECT_EQ(ht::HTMLColortoStr(0xFF102030), u"#102030");
  EXPECT_EQ(ht::HTMLColortoStr(0x00FFFFFF), u"#ffffff00");
  EXPECT_EQ(ht::HTMLColortoStr(0x80FF0000), u"#ff000080");
  EXPECT_EQ(ht::HTMLColortoStr(0xFEABCDEF), u"#abcdeffe");
  EXPECT_EQ(ht::HTMLColortoHex(0x80ABCDEF), u"abcdef");
  EXPECT_EQ(ht::HTMLColortoHex(0), u"000000");
  // Text and back for every alpha form.
  for (uint32_t c : {0xFF102030u, 0x80FF0000u, 0x00000000u, 0x7F0A0B0Cu})
    EXPECT_EQ(HTMLColorToAlphaColor(ht::HTMLColortoStr(c)), c) << Hex(c);
}

}  // namespace
