/*
 * Checks the border, radius, outline, column-rule and shadow values that an element's style object
 * computes from inline declarations. TOne parses a small tree, runs the cascade over it and finds
 * the element under test, whose style the tests then query through S(). No layout runs here, so
 * the test of percentage radii sets the element's inner size by hand before it asks.
 */
#include <gtest/gtest.h>

#include "css/cascade.h"
#include "css/css_values.h"
#include "css/element_style.h"

using namespace ht;

namespace {

// Css lands inside a single-quoted style attribute, so it must not contain a single quote. E
// points into Root's tree, so neither E nor the reference from S() may outlive the TOne.
struct TOne {
  TStyledHTMLNode Root;
  TStyledHTMLNode* E = nullptr;
  explicit TOne(StringView Css, StringView Tag = u"span") {
    // The parent's text shadow is what the NoTextShadow() checks in the last test rely on.
    Root.Parse(u"<div id=d style='text-shadow:1px 1px 2px red'><" + String(Tag) + u" id=s style='" +
               String(Css) + u"'>x</" + String(Tag) + u"></div>");
    CalcTreeStyles(&Root, nullptr);
    for (THtNode* n = Root.NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"s") E = static_cast<TStyledHTMLNode*>(n);
  }
  TBaseElementStyle& S() { return *E->BaseStyle(); }
};

constexpr uint32_t kRed = 0xFFFF0000u, kGrey = 0xFF808080u;

}  // namespace

TEST(ComputedBorder, Sides) {
  struct Case {
    StringView Css;
    int Side;
    TLineStyle Style;
    float Width, WidthPx;
    uint32_t Color;
  };
  // Sides run 0 top, 1 right, 2 bottom, 3 left. With three values the left side copies the right,
  // so "solid dashed dotted" makes side 3 dashed. A style without a width gives 3 px and "thick"
  // gives 5, but a width without a style is no border: 5px on top reads back as width 0 and colour
  // 0. With border:none the width is 0 too, yet the colour is the default grey.
  const Case cases[] = {
      {u"border:1px solid red", 0, TLineStyle::lsSolid, 1, 1, kRed},
      {u"border:1px solid red", 3, TLineStyle::lsSolid, 1, 1, kRed},
      {u"border-top-style:solid", 0, TLineStyle::lsSolid, 3, 3, kGrey},
      {u"border-top-style:solid", 1, TLineStyle::lsNone, 0, 0, 0},
      {u"border-top-width:5px", 0, TLineStyle::lsNone, 0, 0, 0},
      {u"border-style:solid dashed dotted", 0, TLineStyle::lsSolid, 3, 3, kGrey},
      {u"border-style:solid dashed dotted", 1, TLineStyle::lsDashed, 3, 3, kGrey},
      {u"border-style:solid dashed dotted", 2, TLineStyle::lsDotted, 3, 3, kGrey},
      {u"border-style:solid dashed dotted", 3, TLineStyle::lsDashed, 3, 3, kGrey},
      {u"border:thick double", 0, TLineStyle::lsDouble, 5, 5, kGrey},
      {u"border-left:2px dashed #00ff00", 3, TLineStyle::lsDashed, 2, 2, 0xFF00FF00u},
      {u"border:none", 0, TLineStyle::lsNone, 0, 0, kGrey},
  };
  for (const Case& c : cases) {
    TOne o(c.Css);
    const std::string what = StringToUtf8(c.Css) + " side " + std::to_string(c.Side);
    EXPECT_EQ(o.S().BorderSideStyle(c.Side), c.Style) << what;
    EXPECT_FLOAT_EQ(o.S().BorderWidth(c.Side).ToPixels(), c.Width) << what;
    EXPECT_FLOAT_EQ(o.S().BorderWidthPx(c.Side), c.WidthPx) << what;
    EXPECT_EQ(o.S().BorderSideColor(c.Side), c.Color) << what;
  }
}

TEST(ComputedBorder, TableCellWithoutDeclarations) {
  TStyledHTMLNode root;
  root.Parse(u"<table><tr><td id=c>x</td></tr></table>");
  CalcTreeStyles(&root, nullptr);
  TStyledHTMLNode* cell = nullptr;
  for (THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (n->Tag() == u"td") cell = static_cast<TStyledHTMLNode*>(n);
  ASSERT_NE(cell, nullptr);
  // Nothing is declared for this cell: the width on the node alone makes its left side solid and
  // grey, and the top side stays without a style.
  cell->BorderLeft = 1;
  EXPECT_EQ(cell->BaseStyle()->BorderLeftStyle(), TLineStyle::lsSolid);
  EXPECT_EQ(cell->BaseStyle()->BorderTopStyle(), TLineStyle::lsNone);
  EXPECT_EQ(cell->BaseStyle()->BorderLeftColor(), kGrey);
}

TEST(ComputedBorder, OneStyleAndPresence) {
  EXPECT_TRUE(TOne(u"border:1px solid red").S().BorderOneStyle());
  EXPECT_FALSE(TOne(u"border:1px solid red;border-left-color:blue").S().BorderOneStyle());
  EXPECT_FALSE(TOne(u"border:1px solid red;border-left-width:2px").S().BorderOneStyle());
  // Four sides without a border are alike too, so a true result does not mean there is a border to
  // draw.
  EXPECT_TRUE(TOne(u"color:red").S().BorderOneStyle());
  // Only the top-left corner counts. (The "border-radius" shorthand is split into
  // the corners when parsed, so it declares that corner too.)
  EXPECT_FALSE(TOne(u"border-top-right-radius:4px").S().BorderPresent());
  EXPECT_TRUE(TOne(u"border-radius:4px;border-top-left-radius:4px").S().BorderPresent());
  EXPECT_TRUE(TOne(u"border-bottom:1px solid").S().BorderPresent());
}

TEST(ComputedBorder, Radii) {
  TOne o(u"border-top-left-radius:10% / 20%");
  // Both sizes must be set before the radii are read: 10% of the width 200 and 20% of the height
  // 100 each give 20.
  o.E->InnerWidth = 200;
  o.E->InnerHeight = 100;
  TMeasure rx, ry;
  o.S().BorderTopLeftRadius(rx, ry);
  EXPECT_FLOAT_EQ(rx.ToPixels(), 20);
  EXPECT_FLOAT_EQ(ry.ToPixels(), 20);
  o.E->InnerWidth = 1000;  // converted at once
  EXPECT_FLOAT_EQ(rx.ToPixels(), 20);

  EXPECT_TRUE(TOne(u"color:red").S().BorderOneRadius(0, 0, 100));
  EXPECT_TRUE(TOne(u"border-radius:4px").S().BorderOneRadius(4, 4, 100));
  EXPECT_FALSE(
      TOne(u"border-radius:4px;border-top-right-radius:6px").S().BorderOneRadius(4, 4, 100));
  // Each axis has its own maximum, so the pair can mix corners: x is max(3, 8) = 8 from the bottom
  // right, y is max(5, 2) = 5 from the top left.
  TOne m(u"border-top-left-radius:3px / 5px;border-bottom-right-radius:8px / 2px");
  float x = 0, y = 0;
  m.S().MaxBorderRadiusXY(x, y);
  EXPECT_FLOAT_EQ(x, 8);
  EXPECT_FLOAT_EQ(y, 5);
  EXPECT_EQ(m.S().MaxBorderRadius(), 8);
}

// The outline shorthand takes its words in any order; a missing width is 0 and a missing
// colour the element's default border colour.
TEST(ComputedBorder, OutlineShorthandForms) {
  struct Case {
    StringView Css;
    TLineStyle Style;
    float Width;
    uint32_t Color;
  };
  // Order decides the last two cases: a later longhand replaces just the colour, a later shorthand
  // also replaces the earlier dotted style.
  const Case cases[] = {
      {u"outline:red dashed 2px", TLineStyle::lsDashed, 2, kRed},
      {u"outline:2px dashed red", TLineStyle::lsDashed, 2, kRed},
      {u"outline:2px solid #00f", TLineStyle::lsSolid, 2, 0xFF0000FFu},
      {u"outline:thick double rgb(255,0,0)", TLineStyle::lsDouble, 5, kRed},
      {u"outline:dotted", TLineStyle::lsDotted, 0, kGrey},
      {u"outline:none", TLineStyle::lsNone, 0, kGrey},
      {u"outline:3px solid", TLineStyle::lsSolid, 3, kGrey},
      {u"outline:2px dashed red;outline-color:#00f", TLineStyle::lsDashed, 2, 0xFF0000FFu},
      {u"outline-style:dotted;outline:1px solid red", TLineStyle::lsSolid, 1, kRed},
  };
  for (const Case& c : cases) {
    TOne o(c.Css);
    SCOPED_TRACE(StringToUtf8(c.Css));
    EXPECT_EQ(o.S().OutlineStyle(), c.Style);
    EXPECT_FLOAT_EQ(o.S().OutlineWidthPx(), c.Width);
    EXPECT_EQ(o.S().OutlineColor(), c.Color);
  }
}

TEST(ComputedBorder, OutlineColumnRuleShadows) {
  TOne o(u"outline:solid red");
  EXPECT_EQ(o.S().OutlineStyle(), TLineStyle::lsSolid);
  EXPECT_EQ(o.S().OutlineColor(), kRed);
  EXPECT_FLOAT_EQ(o.S().OutlineWidthPx(), 0);
  EXPECT_FLOAT_EQ(TOne(u"outline:2px dotted").S().OutlineWidthPx(), 2);
  // With no outline at all the colour is 0, not the grey of an outline declared without a colour.
  EXPECT_EQ(TOne(u"color:red").S().OutlineColor(), 0u);

  TOne r(u"column-rule:2px dotted blue");
  const TCSSColumnRule rule = r.S().ColumnRule();
  EXPECT_FLOAT_EQ(rule.Width.ToPixels(), 2);
  EXPECT_EQ(rule.Style, TLineStyle::lsDotted);
  EXPECT_EQ(rule.Color, 0xFF0000FFu);

  TOne child(u"color:red");
  EXPECT_FALSE(child.S().NoTextShadow());  // the parent declares one
  EXPECT_TRUE(child.S().NoShadow());
  // Opacity 0 hides the parent's shadow from this check, although it is still declared there.
  TOne faded(u"opacity:0");
  EXPECT_TRUE(faded.S().NoTextShadow());
  TOne box(u"box-shadow:2px 3px 4px red");
  EXPECT_FALSE(box.S().NoShadow());
  EXPECT_FLOAT_EQ(box.S().BoxShadow().Y.ToPixels(), 3);
}
