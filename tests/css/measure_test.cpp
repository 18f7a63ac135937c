/*
 * Checks CSS lengths from text to pixels. Most tests parse a bare measure through Parsed; calc()
 * and keyword tests go through Declared, which runs the whole declaration parser and may give
 * another unit for the same text. Relative units get their base from the element style or from the
 * Parent pointer, and are resolved when ToPixels is called, not when the text is read.
 */
#include "css/measure.h"

#include <gtest/gtest.h>

#include "css/css_parser.h"
#include "css_test_util.h"

using namespace ht;
using csstest::TTestElement;

namespace {

// Parent is given the address of the percentage base, so the caller's variable has to outlive the
// returned measure. Init comes first, as it sets up the state that Parse then fills.
TMeasure Parsed(StringView s, TBaseElementStyle* style = nullptr, const float* parent = nullptr) {
  TMeasure m;
  m.Init(style);
  m.Parent = parent;
  m.Parse(s);
  return m;
}

// The first declaration of "x{width:VALUE}" prepared as a length.
TCSSValue Declared(StringView value) {
  // The value is wrapped in a width rule because the property decides how its tokens are prepared.
  TCSSParser p(u"x{width:" + String(value) + u"}", true);
  EXPECT_TRUE(p.ParseRule());
  EXPECT_EQ(p.Section->Values.size(), 1u);
  return p.Section->Values.at(0);
}

// The ch unit is the advance of "0" per em of the element's font times its
// font size (half an em for an element no font can be measured for), read
// from a declaration and written back as it was.
TEST(Measure, ChCountsTheZeroOfTheFont) {
  TTestElement e;
  e.CreateStyle();
  e.BaseStyle()->IntFontSize = 16;
  // 30 * 0.5 * 16 = 240: this element has no measurable font, so the half em applies.
  EXPECT_FLOAT_EQ(Parsed(u"30ch", e.BaseStyle()).ToPixels(), 240);
  EXPECT_EQ(Parsed(u"30ch", e.BaseStyle()).ToPixelsRounded(), 240);
  EXPECT_EQ(Parsed(u"2.5ch").AsString(), u"2.5ch");
}

}  // namespace

TEST(Measure, AbsoluteUnitsAreNinetySixPerInch) {
  // Each text is one inch: 72 points, 6 picas of 16 px, or 25.4 mm. The tolerance allows for float
  // error in the metric conversions.
  for (StringView s : {u"1in", u"25.4mm", u"72pt", u"2.54cm", u"6pc", u"96px"})
    EXPECT_NEAR(Parsed(s).ToPixels(), 96, 1e-4) << StringToUtf8(s);
  // Without a style an ex counts as 11 px.
  EXPECT_EQ(Parsed(u"2ex").ToPixels(), 22);
  EXPECT_EQ(Parsed(u"1in").ToPixelsRounded(), 96);
}

TEST(Measure, PercentagesAndFactors) {
  const float base = 300, sixteen = 16;
  EXPECT_EQ(Parsed(u"50%", nullptr, &base).ToPixels(), 150);
  // Without a base a percentage is worth 0, while a plain factor keeps its own value, as the 1.5
  // below shows.
  EXPECT_EQ(Parsed(u"50%").ToPixels(), 0);
  EXPECT_EQ(Parsed(u"1.5", nullptr, &sixteen).ToPixels(), 24);
  EXPECT_EQ(Parsed(u"1.5").ToPixels(), 1.5f);
}

TEST(Measure, RootAndViewportUnitsGoThroughTheElement) {
  TTestElement html, body;
  html.SetTag(u"html");
  body.SetTag(u"body");
  html.CreateStyle();
  body.CreateStyle();
  // 2rem without a parent element: 13 px per rem.
  EXPECT_EQ(Parsed(u"2rem", body.BaseStyle()).ToPixels(), 26);
  // A tree html > body: rem follows the html element's font size.
  auto owned = std::make_unique<TTestElement>();
  TTestElement* b = owned.get();
  b->SetTag(u"body");
  b->CreateStyle();
  // release() hands the element over to the node list of html; b stays usable as a plain pointer.
  html.GetNodes().Add(owned.release());
  b->SetParent(&html);
  html.TestStyle()->FontSizePx = 20;
  EXPECT_EQ(Parsed(u"2rem", b->BaseStyle()).ToPixels(), 40);
  html.TestStyle()->FontSizePx = 10.5f;
  EXPECT_EQ(Parsed(u"2rem", b->BaseStyle()).ToPixelsRounded(), 22);  // root rounded to 11 first
  // vw / vh against the viewport, divided by the pixel scale.
  b->Viewport = {0, 0, 800, 400};
  b->Scale = 2;
  // Half of 800 is 400, divided by the scale 2 gives 200; the height goes the same way, 400 to 200
  // to 100.
  EXPECT_EQ(Parsed(u"50vw", b->BaseStyle()).ToPixels(), 200);
  EXPECT_EQ(Parsed(u"50vh", b->BaseStyle()).ToPixels(), 100);
}

TEST(Measure, Rounding) {
  // Pixel values round halves away from zero, in both directions; the em case further down rounds
  // them to even instead.
  EXPECT_EQ(Parsed(u"10.5px").ToPixelsRounded(), 11);
  EXPECT_EQ(Parsed(u"-2.5px").ToPixelsRounded(), -3);
  // Numbers beyond the 32-bit range round to its bounds.
  EXPECT_EQ(Parsed(u"444414444444444444444444px").ToPixelsRounded(), INT32_MAX);
  EXPECT_EQ(Parsed(u"-444414444444444444444444px").ToPixelsRounded(), INT32_MIN);
  TTestElement e;
  e.CreateStyle();
  e.BaseStyle()->IntFontSize = 14;
  EXPECT_EQ(Parsed(u"0.75em", e.BaseStyle()).ToPixelsRounded(), 10);  // 10.5, halves to even
  // Zoom doubles the 10px to 20, but the percentage is not zoomed: half of 300 stays 150.
  e.BaseStyle()->Zoom = 2;
  const float base = 300;
  EXPECT_EQ(Parsed(u"10px", e.BaseStyle()).ToPixelsRounded(), 20);
  EXPECT_EQ(Parsed(u"50%", e.BaseStyle(), &base).ToPixelsRounded(), 150);
}

TEST(Measure, Parse) {
  // The "e" is read as an exponent when digits follow it; in -0.5em it belongs to the unit.
  TMeasure m = Parsed(u"1e2");
  EXPECT_EQ(m.FValue, 100);
  EXPECT_EQ(m.FMUnit, TMeasureUnit::muNone);
  m = Parsed(u"12");
  EXPECT_EQ(m.FValue, 12);
  EXPECT_EQ(m.FMUnit, TMeasureUnit::muNone);
  m = Parsed(u"-0.5em");
  EXPECT_EQ(m.FValue, -0.5f);
  EXPECT_EQ(m.FMUnit, TMeasureUnit::muEM);
  struct Row {
    const char16_t* text;
    TMeasureUnit unit;
  };
  // Parse leaves ms and deg without a unit, so 10ms must not be taken for seconds by its last
  // letter. A full declaration does give deg its own unit, as DecodeKeywords shows.
  for (Row r : {Row{u"10ms", TMeasureUnit::muNone}, Row{u"10s", TMeasureUnit::muS},
                Row{u"10rem", TMeasureUnit::muREM}, Row{u"10deg", TMeasureUnit::muNone},
                Row{u"10%", TMeasureUnit::muPercent}, Row{u"1vh", TMeasureUnit::muVH},
                Row{u"30ch", TMeasureUnit::muCH}})
    EXPECT_EQ(Parsed(r.text).FMUnit, r.unit) << StringToUtf8(r.text);
  m = Parsed(u"12px");
  m.Parse(u"abc");  // no number: the previous value stays
  EXPECT_EQ(m.FValue, 12);
  EXPECT_FALSE(m.GetAuto());
  m.Parse(u"1.2.3px");  // unreadable number: the same
  EXPECT_EQ(m.FValue, 12);
  // Unlike unreadable text, auto replaces the old value: the 12 is reset to 0.
  m.Parse(u"auto");
  EXPECT_TRUE(m.GetAuto());
  EXPECT_EQ(m.FValue, 0);
  m.Parse(u"inherit");
  EXPECT_TRUE(m.Flags.contains(TMeasureFlag::mfInherit));
}

TEST(Measure, SetValueAndAsString) {
  TMeasure m;
  m.Init(nullptr);
  m.SetValue(0);  // equal to the value held: stays auto
  EXPECT_TRUE(m.GetAuto());
  EXPECT_EQ(m.AsString(), u"auto");
  // Text output keeps at most three decimals, so 1.23456 is written as 1.235.
  m.SetPx(1.23456f);
  EXPECT_EQ(m.AsString(), u"1.235px");
  m.SetValue(0);
  // Zero is written without a unit, although the measure was in pixels just before.
  EXPECT_EQ(m.AsString(), u"0");
  EXPECT_TRUE(m.Flags.contains(TMeasureFlag::mfZero));
  m.SetValue(2.5f);
  // Setting the unit directly converts nothing: the 2.5 stays and is now counted in em.
  m.FMUnit = TMeasureUnit::muEM;
  EXPECT_EQ(m.AsString(), u"2.5em");
}

TEST(Measure, Calc) {
  struct Row {
    const char16_t* value;
    float px;
  };
  const float parent = 300;
  // The first row takes 100% of 300 and subtracts 20, giving 280. The second multiplies before
  // adding: 6 + 4 = 10. Division by zero leaves the left operand, so 10px / 0 is still 10.
  for (Row r : {Row{u"calc(100% - 20px)", 280}, Row{u"calc(2 * 3px + 4px)", 10},
                Row{u"calc(-10px * 2)", -20}, Row{u"calc(10px / 0)", 10},
                Row{u"calc((1px + 2px) * 3)", 9}, Row{u"calc(1in - 6px)", 90},
                Row{u"calc(10px + calc(2px * 3))", 16}, Row{u"calc(10px / 4)", 2.5f}}) {
    TCSSValue v = Declared(r.value);
    // The base is set after parsing, so the percentage inside calc() has to be kept until
    // conversion.
    v.Measure.Parent = &parent;
    // ASSERT, because without a stored expression the pixel checks below would say nothing about
    // calc().
    ASSERT_NE(v.Measure.Calc, nullptr) << StringToUtf8(r.value);
    EXPECT_FALSE(v.Measure.GetAuto());
    EXPECT_EQ(v.Measure.ToPixels(), r.px) << StringToUtf8(r.value);
    EXPECT_EQ(v.Measure.ToPixels(), r.px) << "conversion must not change the measure";
  }
}

TEST(Measure, DecodeKeywords) {
  struct Row {
    const char16_t* value;
    float v;
    TMeasureUnit unit;
  };
  using enum TMeasureUnit;
  // Keywords become numbers: positions and larger turn into percentages, sizes and thick into
  // pixels. A bare 12 gets the pixel unit here, where Parse alone leaves it without one.
  for (Row r : {Row{u"center", 50, muPercent}, Row{u"right", 100, muPercent},
                Row{u"x-large", 24, muPX}, Row{u"thick", 3, muPX}, Row{u"larger", 120, muPercent},
                Row{u"12", 12, muPX}, Row{u"3em", 3, muEM}, Row{u"7deg", 7, muDeg}}) {
    const TCSSValue v = Declared(r.value);
    EXPECT_EQ(v.Measure.FValue, r.v) << StringToUtf8(r.value);
    EXPECT_EQ(v.Measure.FMUnit, r.unit) << StringToUtf8(r.value);
  }
  EXPECT_TRUE(Declared(u"auto").Measure.GetAuto());
  EXPECT_TRUE(Declared(u"none").Measure.GetAuto());
  const TCSSValue n = Declared(u"normal");
  // Unlike auto and none, normal counts as not auto, but is marked as the initial value.
  EXPECT_EQ(n.Measure.Flags, (TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfInitial}));
  // A second length goes to Measure2; with a single length Measure2 keeps only its initial mark.
  EXPECT_EQ(Declared(u"1px 2px").Measure2.FValue, 2);
  EXPECT_EQ(Declared(u"1px").Measure2.Flags, TMeasureFlags{TMeasureFlag::mfInitial});
}
