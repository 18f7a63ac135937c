/*
 * Checks the conversion of a sheet's colours for a dark theme, on parsed sheets and from text to
 * text. Text and border colours are made light, light backgrounds become transparent, dark
 * backgrounds are inverted, and values that are not colours stay.
 */
#include <gtest/gtest.h>

#include "css/css_section.h"
#include "css/style_sheet.h"

using namespace ht;

namespace {

// The first token of the first declaration after converting "p{Decl}".
String Converted(StringView Decl) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"p{" + String(Decl) + u"}");
  sheet.ConvertLighttoDark();
  // at() throws when the rule or value is missing, so a failed parse fails the test instead of
  // reading out of bounds.
  const TCSSToken& t = sheet.Sections().at(0)->Values.at(0).Tokens.at(0);
  // A hash token's Name lacks the "#", so it is put back for the comparison.
  return t.Is(TCSSTokenType::ctHash) ? u"#" + t.Name : t.Name;
}

}  // namespace

TEST(LightToDark, Rules) {
  struct Case {
    StringView Decl, Want;
  };
  // For example #808080 as a background gives 255 - 128 = 127, or 7f, in each channel.
  const Case cases[] = {
      {u"color:#000000", u"#f2f2f2"},
      {u"color:#ffffff", u"#999999"},
      {u"border-left-color:black", u"#f2f2f2"},
      {u"background-color:#ffffff", u"transparent"},
      {u"background-color:#f0f0f0", u"transparent"},
      {u"background-color:#000000", u"#ffffff"},
      {u"background-color:#808080", u"#7f7f7f"},
      {u"background:white", u"transparent"},
      {u"background:none", u"none"},
      {u"background:transparent", u"transparent"},
      {u"color:#ff0000", u"#e05252"},  // saturation capped at 0.7, lightness 0.6 (colorsys)
      {u"width:10px", u"10px"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.Decl), c.Want) << StringToUtf8(c.Decl);
}

TEST(LightToDark, KeepsAlphaAndReplacesColourFunctions) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"p{color:rgba(0,0,0,0.5)}");
  sheet.ConvertLighttoDark();
  const TCSSValue& v = sheet.Sections().at(0)->Values.at(0);
  ASSERT_EQ(v.Tokens.size(), 1u);  // the arguments went with the function
  // The top byte is alpha: 0.5 * 255 = 127.5, rounded to 128, or 0x80.
  EXPECT_EQ(v.Tokens[0].Color >> 24, 0x80u);
  const String text =
      TCSSStyleSheet::LighttoDark(u"p{color:rgb(0,0,0);background:#fff url(a.png)}");
  EXPECT_NE(text.find(u"#f2f2f2"), String::npos) << StringToUtf8(text);
  EXPECT_EQ(text.find(u"rgb"), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(u"transparent"), String::npos) << StringToUtf8(text);
}
