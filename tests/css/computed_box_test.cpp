/*
 * Checks the sizes, margins, paddings and table spacing that a style computes, with the geometry a
 * layout would supply filled in by hand. A test builds a tree, links elements through Container,
 * sets InnerWidth or InnerHeight on the containers and then converts the measures to pixels.
 * Percentages depend on those links, so they have to be in place before the conversion.
 */
#include <gtest/gtest.h>

#include "css/cascade.h"
#include "css/element_style.h"
#include "css_test_util.h"

using namespace ht;

namespace {

// A styled tree with box sizes set by hand in place of a layout.
// Box tests always read an author sheet, empty or not.
struct TTree : csstest::TStyledTree {
  explicit TTree(StringView Html, StringView Css = u"") : TStyledTree(Html, Css) {}
};

}  // namespace

TEST(ComputedBox, WidthAgainstContainer) {
  TTree t(
      u"<div id=d><p id=p style='width:50%'>x</p><p id=q>y</p><p id=a "
      u"style='width:auto'>z</p></div>");
  t.E(u"p")->Container = t.E(u"d");
  t.E(u"d")->InnerWidth = 400;
  // The measure keeps its link to the container instead of a pixel value: 50% gives 200 while the
  // container is 400 wide and 150 once it is 300. It must therefore not outlive the tree.
  const TMeasure w = t.S(u"p").Width();
  EXPECT_FLOAT_EQ(w.ToPixels(), 200);
  t.E(u"d")->InnerWidth = 300;  // the base is read when converting
  EXPECT_FLOAT_EQ(w.ToPixels(), 150);
  EXPECT_TRUE(t.S(u"q").Width().GetAuto());
  EXPECT_TRUE(t.S(u"a").Width().GetAuto());
  EXPECT_EQ(t.S(u"q").Width().Parent, nullptr);
}

TEST(ComputedBox, CellHeightAgainstTable) {
  TTree t(u"<table id=t><tr id=r><td id=c style='height:50%'>x</td></tr></table>");
  TStyledHTMLNode *table = t.E(u"t"), *row = t.E(u"r"), *cell = t.E(u"c");
  cell->Container = row;
  row->Container = table;
  // The percentage goes past the row to the table: 50% of 120 is 60, where the row's 30 would give
  // 15.
  table->InnerHeight = 120;
  row->InnerHeight = 30;
  ASSERT_EQ(t.S(u"c").Display(), TDisplayStyle::dsTableCell);
  EXPECT_FLOAT_EQ(t.S(u"c").Height().ToPixels(), 60);
}

TEST(ComputedBox, MaxHeightWalksToDefiniteContainer) {
  TTree t(u"<div id=a><div id=b><div id=c style='max-height:50%'>x</div></div></div>");
  t.E(u"c")->Container = t.E(u"b");
  t.E(u"b")->Container = t.E(u"a");
  // The outermost container is its own container. The walk passes b, whose height is not marked
  // definite (it would give 5), and stops at a, where 50% of 400 is 200.
  t.E(u"a")->Container = t.E(u"a");
  t.E(u"b")->InnerHeight = 10;
  t.E(u"a")->InnerHeight = 400;
  t.E(u"a")->SizeFlags.include(TCSSSizeFlag::sfDefiniteHeight);
  EXPECT_FLOAT_EQ(t.S(u"c").MaxHeight().ToPixels(), 200);
}

TEST(ComputedBox, MarginsAndPaddings) {
  struct Case {
    StringView Css;
    float (TBaseElementStyle::*Getter)() const;
    float Px;
  };
  // The em cases use the font size 10 and the percentages the container width 300, even for the
  // top margin: 10% is 30, and calc(10% + 5px) is 35. Absolute units count 96 px to the inch, so
  // 12pt is 16 and 2.54cm is 96. With three padding values the left side copies the right.
  const Case cases[] = {
      {u"margin-top:2em", &TBaseElementStyle::MarginTopPx, 20},
      {u"margin-top:1in", &TBaseElementStyle::MarginTopPx, 96},
      {u"margin-top:10%", &TBaseElementStyle::MarginTopPx, 30},
      {u"margin-left:12pt", &TBaseElementStyle::MarginLeftPx, 16},
      {u"margin-left:calc(10% + 5px)", &TBaseElementStyle::MarginLeftPx, 35},
      {u"margin:3px 4px", &TBaseElementStyle::MarginRightPx, 4},
      {u"padding:1px 2px 3px", &TBaseElementStyle::PaddingTopPx, 1},
      {u"padding:1px 2px 3px", &TBaseElementStyle::PaddingLeftPx, 2},
      {u"padding:1px 2px 3px", &TBaseElementStyle::PaddingRightPx, 2},
      {u"padding:1px 2px 3px", &TBaseElementStyle::PaddingBottomPx, 3},
      {u"padding-left:2.54cm", &TBaseElementStyle::PaddingLeftPx, 96},
      {u"padding-left:0", &TBaseElementStyle::PaddingLeftPx, 0},
      {u"padding-top:5px", &TBaseElementStyle::PaddingBottomPx, 0},
  };
  for (const Case& c : cases) {
    TTree t(u"<div id=d><span id=s style='" + String(c.Css) + u"'>x</span></div>");
    t.E(u"s")->Container = t.E(u"d");
    t.E(u"d")->InnerWidth = 300;
    t.S(u"s").IntFontSize = 10;
    EXPECT_NEAR((t.S(u"s").*c.Getter)(), c.Px, 1e-3) << StringToUtf8(c.Css);
  }
  TTree t(u"<span id=s style='padding:1px 2px 3px'>x</span>");
  EXPECT_FLOAT_EQ(t.S(u"s").PaddingBottom().ToPixels(), 3);
  EXPECT_FLOAT_EQ(t.S(u"s").PaddingLeft().ToPixels(), 2);
  // Undeclared left and top margins differ: the left one carries mfZero and the top one does not,
  // so the flag cannot serve as a general test for a missing margin.
  const TMeasure zero = t.S(u"s").MarginLeft();
  EXPECT_FALSE(zero.GetAuto());
  EXPECT_TRUE(zero.Flags.contains(TMeasureFlag::mfZero));
  EXPECT_FALSE(t.S(u"s").MarginTop().Flags.contains(TMeasureFlag::mfZero));
}

TEST(ComputedBox, BorderSpacingAndBoxSizing) {
  TTree t(
      u"<table id=a style='border-spacing:2px 5px'></table><table id=b "
      u"style='border-spacing:4px'></table><div id=p style='box-sizing:border-box'><span id=c "
      u"style='box-sizing:inherit'>x</span><i id=n>y</i></div>");
  // Of two spacing values the first is horizontal and the second vertical; a single one serves
  // both.
  EXPECT_FLOAT_EQ(t.S(u"a").BorderSpacingY().ToPixels(), 5);
  EXPECT_FLOAT_EQ(t.S(u"a").BorderSpacingX().ToPixels(), 2);
  EXPECT_FLOAT_EQ(t.S(u"b").BorderSpacingY().ToPixels(), 4);
  EXPECT_EQ(t.S(u"c").BoxSizing(), TBoxSizing::bsBorderbox);
  // Box sizing passes to a child only through an explicit inherit.
  EXPECT_EQ(t.S(u"n").BoxSizing(), TBoxSizing::bsContentbox);
  EXPECT_EQ(t.S(u"p").BoxSizing(), TBoxSizing::bsBorderbox);
}
