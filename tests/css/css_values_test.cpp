/*
 * Parses single CSS values into background, gradient, transform and shadow objects and checks the
 * resulting fields. Value() wraps the text in a rule and runs the real rule parser, so the value
 * parsers get their tokens as they would from a sheet. They read them through a TCSSTokenSequence
 * made from a pointer to a local token list, so the list has to stay alive until parsing is done.
 * Many checks fix what is filled in for parts left out, such as stop positions, a second argument
 * or the centre of a gradient.
 */
#include "css/css_values.h"

#include <gtest/gtest.h>

#include "css/css_parser.h"

using namespace ht;
using enum TMeasureUnit;

namespace {

// The prepared tokens of "x{content:VALUE}".
TCSSTokens Value(StringView value) {
  TCSSParser p(u"x{content:" + String(value) + u"}", true);
  EXPECT_TRUE(p.ParseRule());
  // A value that broke up into several declarations, or gave none, is reported here. The return
  // below still copes with an empty list, so the test can go on to its other checks.
  EXPECT_EQ(p.Section->Values.size(), 1u) << StringToUtf8(value);
  return p.Section->Values.empty() ? TCSSTokens() : p.Section->Values[0].Tokens;
}

TElementBackground Background(StringView value) {
  TCSSTokens t = Value(value);
  TCSSTokenSequence seq(&t);
  TElementBackground b;
  b.Parse(seq);
  return b;
}

// Takes the bare numbers; the unit of a stop has to be checked apart from this.
std::vector<float> StopPositions(const TElementBackground& b) {
  std::vector<float> r;
  for (const TGradientStop& s : b.Gradient.Stops) r.push_back(s.Position.FValue);
  return r;
}

}  // namespace

TEST(CSSValues, LinearGradients) {
  struct Row {
    const char16_t* value;
    float angle;
  };
  // Angles run clockwise from the top, so "to right" is 90, and 180 is the default without a
  // direction. They are not brought into 0 to 360: "to top left" is -45, not 315, and the
  // comparison is exact.
  for (Row r :
       {Row{u"linear-gradient(red, blue)", 180}, Row{u"linear-gradient(to right, red, blue)", 90},
        Row{u"linear-gradient(to top left, red, blue)", -45},
        Row{u"linear-gradient(top, red, blue)", 180}, Row{u"linear-gradient(45deg, red, blue)", 45},
        Row{u"linear-gradient(to bottom right, red, blue)", 135},
        Row{u"linear-gradient(left, red, blue)", -90}})
    EXPECT_EQ(Background(r.value).Gradient.Angle, r.angle) << StringToUtf8(r.value);
  TElementBackground b = Background(u"linear-gradient(red, blue)");
  EXPECT_EQ(StopPositions(b), (std::vector<float>{0, 100}));
  EXPECT_EQ(b.Gradient.Stops[0].Color, 0xFFFF0000u);
  EXPECT_EQ(b.Gradient.Stops[1].Position.FMUnit, muPercent);
  // Stops without a position are spread evenly, so the middle one of three lands at 50. A position
  // that is given stays, as the 10 below, and the last stop still gets 100.
  EXPECT_EQ(StopPositions(Background(u"linear-gradient(red, #0f0, blue)")),
            (std::vector<float>{0, 50, 100}));
  EXPECT_EQ(StopPositions(Background(u"linear-gradient(red 10%, blue)")),
            (std::vector<float>{10, 100}));
  EXPECT_EQ(StopPositions(Background(u"linear-gradient(red)")), (std::vector<float>{0}));
  b = Background(u"linear-gradient(to bottom, rgb(255,0,0), rgba(0,0,255,0.5) 80%)");
  // The commas inside rgb() and rgba() do not separate stops, so there are two. ASSERT stops the
  // test before a missing stop would be indexed.
  ASSERT_EQ(b.Gradient.Stops.size(), 2u);
  EXPECT_EQ(b.Gradient.Stops[1].Color, 0x800000FFu);
  EXPECT_EQ(b.Gradient.Stops[1].Position.FValue, 80);
}

TEST(CSSValues, RadialGradients) {
  TElementBackground b = Background(u"radial-gradient(circle at 20% 30%, red, blue)");
  EXPECT_TRUE(b.Gradient.Radial);
  EXPECT_EQ(b.Gradient.CenterX.FValue, 20);
  EXPECT_EQ(b.Gradient.CenterY.FValue, 30);
  // The shape and centre before the first comma are not counted as a stop.
  EXPECT_EQ(b.Gradient.Stops.size(), 2u);
  b = Background(u"radial-gradient(circle, red, blue)");
  EXPECT_EQ(b.Gradient.CenterX.FValue, 50);
  EXPECT_EQ(b.Gradient.CenterY.FMUnit, muPercent);
  // Without a shape the first colour is the first stop.
  EXPECT_EQ(Background(u"radial-gradient(red, blue)").Gradient.Stops.size(), 2u);
}

TEST(CSSValues, BackgroundShorthand) {
  TElementBackground b = Background(u"url(img.png) no-repeat right top");
  EXPECT_EQ(b.ImageURL, u"img.png");
  EXPECT_EQ(b.Repeat, TBackgroundRepeat::brNoRepeat);
  // The keywords turn into percentages, right into 100 and top into 0; top also leaves its flag,
  // so it can be told from a plain 0.
  EXPECT_EQ(b.PositionX.FValue, 100);
  EXPECT_EQ(b.PositionX.FMUnit, muPercent);
  EXPECT_EQ(b.PositionY.FValue, 0);
  EXPECT_TRUE(b.PositionY.Flags.contains(TMeasureFlag::mfTop));
  b = Background(u"url(img%20a.png) 10px 20px fixed cover border-box");
  // The %20 is decoded to a space, while the data URL further down keeps its %3D as written.
  EXPECT_EQ(b.ImageURL, u"img a.png");
  EXPECT_EQ(b.PositionX.FValue, 10);
  EXPECT_EQ(b.PositionY.FValue, 20);
  EXPECT_EQ(b.Attachment, TBackgroundAttachment::baFixed);
  EXPECT_EQ(b.Size, TBackgroundSize::bsCover);
  EXPECT_EQ(b.Origin, TBackgroundOrigin::boBorderBox);
  b = Background(u"url(a.png) 50% 50%");
  EXPECT_TRUE(b.PositionX.GetAuto());
  b = Background(u"-webkit-linear-gradient(red, blue)");
  // The prefixed name is not read as a gradient, so no stops are left behind.
  EXPECT_TRUE(b.Gradient.Stops.empty());
  b = Background(u"url(data:image/png;base64,AA%3D) center middle");
  EXPECT_EQ(b.ImageURL, u"data:image/png;base64,AA%3D");
  EXPECT_EQ(b.PositionY.FValue, 50);
}

TEST(CSSValues, Transforms) {
  auto parse = [](StringView value) {
    TCSSTokens t = Value(value);
    TCSSTokenSequence seq(&t);
    TTransform tr;
    tr.Parse(seq);
    return tr;
  };
  TTransform t = parse(u"translate(10px)");
  ASSERT_EQ(t.Items.size(), 1u);
  ASSERT_EQ(t.Items[0].Args.size(), 2u);
  EXPECT_EQ(t.Items[0].Args[0].FValue, 10);
  // A missing second argument depends on the function: translate() gets 0 px, while scale(2) below
  // repeats its 2 for the other axis.
  EXPECT_EQ(t.Items[0].Args[1].FValue, 0);
  EXPECT_EQ(t.Items[0].Args[1].FMUnit, muPX);
  t = parse(u"scale(2)");
  EXPECT_EQ(t.Items[0].Args[1].FValue, 2);
  t = parse(u"rotate(45deg) translateX(5px) rotateY(3deg) scale(9)");
  // Nothing from rotateY() on is kept, not even the valid scale(9) after it; GetScaleX(false)
  // below therefore finds nothing.
  ASSERT_EQ(t.Items.size(), 2u);
  EXPECT_EQ(t.Items[0].Kind, TTransformType::ttRotate);
  EXPECT_EQ(t.Items[0].Args[0].FMUnit, muDeg);
  EXPECT_EQ(t.Items[1].Kind, TTransformType::ttTranslateX);
  EXPECT_EQ(t.GetTranslateX(false)->FValue, 5);
  EXPECT_EQ(t.GetScaleX(false), nullptr);
  // With true a missing scale is supplied instead of null. It has the neutral value 1 and reports
  // auto, so it can be told from a scale that was declared.
  TMeasure* s = t.GetScaleY(true);
  EXPECT_EQ(s->FValue, 1);
  EXPECT_TRUE(s->GetAuto());
  t = parse(u"translate(50%, 10px)");
  EXPECT_EQ(t.GetTranslateY(false)->FValue, 10);
  // The two keywords may come in either order; each goes to its own axis.
  for (StringView origin : {u"top left", u"left top"}) {
    TCSSTokens o = Value(origin);
    TCSSTokenSequence seq(&o);
    TTransform tr;
    tr.ParseOrigin(seq);
    EXPECT_EQ(tr.OriginX.FValue, 0) << StringToUtf8(origin);
    EXPECT_TRUE(tr.OriginX.Flags.contains(TMeasureFlag::mfLeft)) << StringToUtf8(origin);
    EXPECT_TRUE(tr.OriginY.Flags.contains(TMeasureFlag::mfTop)) << StringToUtf8(origin);
  }
}

TEST(CSSValues, Shadows) {
  auto box = [](StringView value) {
    TCSSTokens t = Value(value);
    TCSSTokenSequence seq(&t);
    TElementShadow s;
    s.ParseBoxShadow(seq);
    return s;
  };
  auto text = [](StringView value) {
    TCSSTokens t = Value(value);
    TCSSTokenSequence seq(&t);
    TElementShadow s;
    s.ParseTextShadow(seq);
    return s;
  };
  TElementShadow s = box(u"inset 2px 3px 4px red");
  EXPECT_TRUE(s.Inset);
  EXPECT_EQ(s.X.FValue, 2);
  EXPECT_EQ(s.Y.FValue, 3);
  EXPECT_EQ(s.Blur.FValue, 4);
  EXPECT_EQ(s.Color, 0xFFFF0000u);
  EXPECT_EQ(s.Factor, 1);
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_TRUE(box(u"none").IsEmpty());
  s = box(u"2px 2px red");
  EXPECT_FALSE(s.Blur.GetAuto());
  EXPECT_EQ(s.Blur.FValue, 0);
  EXPECT_EQ(s.Color, 0u);
  s = box(u"1px 2px 3px 4px #00f");  // the spread is passed over
  EXPECT_EQ(s.Color, 0xFF0000FFu);
  // A text shadow takes its colour before or after the lengths, with the same result.
  const TElementShadow a = text(u"red 1px 1px 2px"), b = text(u"1px 1px 2px red");
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.Blur.FValue, b.Blur.FValue);
  EXPECT_EQ(a.Factor, 1);
  EXPECT_TRUE(text(u"1px 1px").IsEmpty());
}
