/*
 * Checks the remaining computed values, among them flex, columns, lists, overflow, paging, opacity
 * and pixel scaling. Most tests style a tree from inline declarations and compare getters with
 * literal values, first for an element that declares nothing. Two go beyond declarations: one puts
 * a running transition in the style, the other overrides the node's pixel scale.
 */
#include <gtest/gtest.h>

#include "css/cascade.h"
#include "css/element_style.h"
#include "css/keyframes.h"
#include "css_test_util.h"

using namespace ht;

namespace {

using TTree = csstest::TStyledTree;

// The reference points into T's tree, so T must stay alive while it is used.
TBaseElementStyle& One(TTree& T) {
  return T.S(u"s");
}

}  // namespace

TEST(ComputedOther, Defaults) {
  TTree t(u"<div id=s>x</div>");
  TBaseElementStyle& s = One(t);
  EXPECT_EQ(s.AlignSelf(), TCSSAlignItems::aiInherit);
  EXPECT_EQ(s.AlignItems(), TCSSAlignItems::aiNormal);
  EXPECT_FLOAT_EQ(s.FlexShrink(), 1);
  EXPECT_FLOAT_EQ(s.FlexGrow(), 0);
  EXPECT_EQ(s.ColumnCount(), 1);
  const TMeasure gap = s.ColumnGap();
  EXPECT_EQ(gap.MUnit(), TMeasureUnit::muEM);
  EXPECT_FLOAT_EQ(gap.Value(), 1);
  EXPECT_FALSE(gap.GetAuto());
  EXPECT_TRUE(s.ColumnWidth().GetAuto());
  EXPECT_EQ(s.ListStyleType(), TListStyleType::lstDisk);
  EXPECT_FALSE(s.BackgroundPresent());
  EXPECT_EQ(s.Page(), 0);
  EXPECT_EQ(s.PageSize(), u"");
  EXPECT_FLOAT_EQ(s.Opacity(), 1);
}

TEST(ComputedOther, Declared) {
  TTree t(
      u"<ul id=u style='list-style-type:square'><li id=l>x</li></ul>"
      u"<div id=o style='overflow:hidden;flex-grow:2;column-count:3'>y</div>"
      u"<div id=b style='background-image:url(a.png)'>z</div>"
      u"<div id=p style='page-break-inside:avoid'><p id=q>w</p><div id=g><p id=h>v</p></div></div>"
      u"<div id=z style='size:A4 landscape;page:odd'>u</div>");
  EXPECT_EQ(t.S(u"l").ListStyleType(), TListStyleType::lstSquare);
  EXPECT_EQ(t.S(u"o").OverflowY(), TElementOverflow::eoHidden);
  EXPECT_EQ(t.S(u"o").OverflowX(), TElementOverflow::eoHidden);
  EXPECT_FLOAT_EQ(t.S(u"o").FlexGrow(), 2);
  EXPECT_EQ(t.S(u"o").ColumnCount(), 3);
  // An image alone makes a background present, even though the colour is still 0.
  EXPECT_TRUE(t.S(u"b").BackgroundPresent());
  EXPECT_EQ(t.S(u"b").BackgroundColor(), 0u);
  EXPECT_EQ(t.S(u"q").PageBreakInside(), TCSSPageBreak::pbAvoid);
  // With the flag set on g, the "avoid" of the outer element no longer reaches h. The flag is set
  // after the cascade has run, so the getter must look at it when called.
  t.E(u"g")->FIgnorePageBreakInside = true;
  EXPECT_EQ(t.S(u"h").PageBreakInside(), TCSSPageBreak::pbAuto);
  EXPECT_EQ(t.S(u"z").PageSize(), u"A4 landscape");
  EXPECT_EQ(t.S(u"z").Page(), -9992);
}

TEST(ComputedOther, FlexWrapKeywords) {
  // Keywords match in either case. The unknown "reverse-wrap" is dropped, so the earlier valid
  // declaration stays in force.
  const std::pair<StringView, TCSSFlexWrap> cases[] = {
      {u"flex-wrap:nowrap", TCSSFlexWrap::fwNowrap},
      {u"flex-wrap:wrap", TCSSFlexWrap::fwWrap},
      {u"flex-wrap:wrap-reverse", TCSSFlexWrap::fwReverse},
      {u"flex-wrap:WRAP-REVERSE", TCSSFlexWrap::fwReverse},
      {u"flex-wrap:wrap;flex-wrap:reverse-wrap", TCSSFlexWrap::fwWrap},
  };
  for (const auto& [css, wrap] : cases) {
    TTree t(u"<div id=s style='display:flex;" + String(css) + u"'>x</div>");
    EXPECT_EQ(One(t).FlexWrap(), wrap) << StringToUtf8(css);
  }
}

TEST(ComputedOther, PageNumbers) {
  struct Case {
    StringView Css;
    int32_t Page;
  };
  // The names odd, even and last become negative codes, which keeps them apart from real page
  // numbers, while "first" is simply page 1. An unknown name gives 0, the same as no declaration.
  const Case cases[] = {{u"page:3", 3},     {u"page:odd", -9992},  {u"page:even", -9993},
                        {u"page:first", 1}, {u"page:last", -9991}, {u"page:x", 0}};
  for (const Case& c : cases) {
    TTree t(u"<div id=s style='" + String(c.Css) + u"'>x</div>");
    EXPECT_EQ(One(t).Page(), c.Page) << StringToUtf8(c.Css);
  }
}

TEST(ComputedOther, OpacityFromRunningTransition) {
  TTree t(u"<div id=s style='opacity:0.2'>x</div>");
  TBaseElementStyle& s = One(t);
  EXPECT_FLOAT_EQ(s.Opacity(), 0.2f);
  // EnsureTransitions() has to come first, because the map is reached through the pointer from
  // Transitions() below. Entries are keyed by property name, and the map takes ownership of the
  // transition. While it runs, its 0.7 wins over the declared 0.2.
  s.EnsureTransitions().clear();
  auto tr = std::make_unique<TCSSTransition>();
  tr->Prop = FindCSSProp(u"opacity");
  tr->Value = 0.7f;
  tr->Running = true;
  (*s.Transitions())[u"opacity"] = std::move(tr);
  EXPECT_FLOAT_EQ(s.Opacity(), 0.7f);
}

TEST(ComputedOther, ScaleRect) {
  struct TScaled : TStyledHTMLNode {
    float PixelScale() const override { return 1.5f; }
  } e;
  // No cascade runs on this node, so its style must be created before BaseStyle() is used.
  e.CreateStyle();
  // Scaling by 1.5 gives 1.5, 3, 4.5 and 6. Halves round up, so 4.5 becomes 5 and not the even 4.
  EXPECT_EQ(e.BaseStyle()->ScaleRect(TRect{1, 2, 3, 4}), (TRect{2, 3, 5, 6}));
}
