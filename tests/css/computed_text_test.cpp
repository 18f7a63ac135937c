/*
 * Checks the text values a style computes: font, line height, alignment, decoration and related
 * settings. Each test parses a small tree, runs the cascade and queries elements by id. Many of
 * the elements declare nothing themselves, so the results show which values come from an ancestor,
 * which from another property such as direction, and which are defaults.
 */
#include <gtest/gtest.h>

#include "css/cascade.h"
#include "css/element_style.h"
#include "css_test_util.h"

using namespace ht;

namespace {

using TTree = csstest::TStyledTree;

}  // namespace

TEST(ComputedText, FontFamily) {
  TTree t(
      u"<div id=d style='font-family: Times New Roman, serif'><span id=s>x</span><b id=i "
      u"style='font-family:inherit'>y</b></div><i id=n>z</i>");
  // Only the first family of the list is returned, and the span without a declaration gets the
  // same one from its parent.
  EXPECT_EQ(t.S(u"d").FontFamily(), u"Times New Roman");
  EXPECT_EQ(t.S(u"s").FontFamily(), u"Times New Roman");
  EXPECT_EQ(t.S(u"i").FontFamily(), u"Arial");
  EXPECT_EQ(t.S(u"n").FontFamily(), u"Arial");
}

TEST(ComputedText, FontSizeAndLineHeight) {
  TTree t(
      u"<!DOCTYPE html><div id=d><p id=p style='font-size:2em'>x</p><p id=q>y</p>"
      u"<p id=f style='font: bold 12px/1.5 Arial'>z</p><span id=i style='line-height:1'>w</span>"
      u"<div id=b style='line-height:1'>v</div><div id=n>u</div></div>");
  // This size is the base for the children: 2em becomes 20, and a paragraph without a font size
  // reports 10 as a real length, not auto.
  t.S(u"d").IntFontSize = 10;
  EXPECT_FLOAT_EQ(t.S(u"p").FontSize().ToPixels(), 20);
  const TMeasure q = t.S(u"q").FontSize();
  EXPECT_FALSE(q.GetAuto());
  EXPECT_FLOAT_EQ(q.ToPixels(), 10);
  EXPECT_FLOAT_EQ(t.S(u"f").FontSize().ToPixels(), 12);
  // The 1.5 after the slash stays a multiplier without a unit; it is not turned into 18 px here. A
  // missing line height has the same form, with 1.2.
  const TMeasure lh = t.S(u"f").LineHeight();
  EXPECT_EQ(lh.MUnit(), TMeasureUnit::muNone);
  EXPECT_FLOAT_EQ(lh.Value(), 1.5f);
  // A plain tree answers quirks mode: small multipliers of inline elements stay.
  EXPECT_FLOAT_EQ(t.S(u"i").LineHeight().Value(), 1.0f);
  EXPECT_FLOAT_EQ(t.S(u"b").LineHeight().Value(), 1.0f);
  const TMeasure none = t.S(u"n").LineHeight();
  EXPECT_FLOAT_EQ(none.Value(), 1.2f);
  EXPECT_EQ(none.MUnit(), TMeasureUnit::muNone);
}

TEST(ComputedText, TextAlignByDirection) {
  struct Case {
    StringView Css;
    THAlign Want;
  };
  // Start and end depend on the direction: start is right in rtl text, and end is right in ltr
  // text. With no text-align, the direction alone decides.
  const Case cases[] = {
      {u"text-align:start;direction:rtl", THAlign::thRight},
      {u"text-align:end", THAlign::thRight},
      {u"text-align:start", THAlign::thLeft},
      {u"text-align:center", THAlign::thCenter},
      {u"direction:rtl", THAlign::thRight},
      {u"color:red", THAlign::thLeft},
  };
  for (const Case& c : cases) {
    TTree t(u"<div id=d style='" + String(c.Css) + u"'>x</div>");
    EXPECT_EQ(t.S(u"d").TextAlign(), c.Want) << StringToUtf8(c.Css);
  }
  TTree inh(u"<div style='text-align:center'><p id=p>x</p></div>");
  EXPECT_EQ(inh.S(u"p").TextAlign(), THAlign::thCenter);
}

TEST(ComputedText, VerticalAlignThroughInlineAncestors) {
  // An element without its own alignment looks up through its inline ancestors. It takes "super"
  // from one, but "middle" is not passed down, so b stays on the baseline. A value declared on the
  // element itself, as on c, is used directly.
  TTree t(
      u"<p><span style='vertical-align:super'><b id=a>x</b></span><span "
      u"style='vertical-align:middle'><b id=b>y</b></span><span id=c "
      u"style='vertical-align:top'>z</span></p><div style='vertical-align:super'><b "
      u"id=d>w</b></div>");
  EXPECT_EQ(t.S(u"a").VerticalAlign(), TVAlign::vaSuper);
  EXPECT_EQ(t.S(u"b").VerticalAlign(), TVAlign::vaBaseLine);
  EXPECT_EQ(t.S(u"c").VerticalAlign(), TVAlign::vaTop);
  EXPECT_EQ(t.S(u"d").VerticalAlign(), TVAlign::vaBaseLine);  // a block ends the walk
}

TEST(ComputedText, OtherValues) {
  TTree t(
      u"<div id=d style='text-transform:uppercase;word-break:break-all;color:red'><span id=s "
      u"style='font-weight:bold;font-style:italic;text-decoration:underline'>x</span><i id=e "
      u"style='contenteditable:false'>y</i></div>");
  // Underline is left out of FontStyle() and shows up only in TextStyle(), so code that needs
  // decorations must ask the latter.
  const THtFontStyles fs = t.S(u"s").FontStyle();
  EXPECT_TRUE(fs.contains(THtFontStyle::hfsBold));
  EXPECT_TRUE(fs.contains(THtFontStyle::hfsItalic));
  EXPECT_FALSE(fs.contains(THtFontStyle::hfsUnderline));
  EXPECT_TRUE(t.S(u"s").TextStyle().contains(THtFontStyle::hfsUnderline));
  EXPECT_EQ(t.S(u"s").TextTransform(), TCSSTextTransform::cttUpperCase);
  EXPECT_EQ(t.S(u"s").WordBreak(), TCSSWordBreak::wbBreakAll);
  EXPECT_EQ(t.S(u"s").TextColor(), 0xFFFF0000u);
  // No decoration colour is declared, so it follows the text colour, here the red inherited from
  // the parent.
  EXPECT_EQ(t.S(u"s").TextDecorationColor(), 0xFFFF0000u);
  EXPECT_EQ(t.S(u"s").Direction(), TCSSDirection::cdLTR);
  // The false value sits on the sibling e and must not affect s, which is editable by default.
  EXPECT_TRUE(t.S(u"s").ContentEditable());
}
