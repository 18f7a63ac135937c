// Formula drawing, read from a canvas that logs every call: the centring of
// the formula, the dotted boxes of empty slots, glyph and drawn fences, over
// marks, menclose figures and the fraction bar's pen.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "canvas/drawing_objects.h"
#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "math/math_element.h"
#include "test_util.h"

namespace ht {
namespace {

std::string Num(float V) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", double(V));
  return b;
}

std::string PenText(const THtPen* P) {
  std::string s = "w" + Num(P ? P->Width() : 0);
  if (P && P->Style() == THtPenStyle::hpsDot) s += " dot";
  return s;
}

// The test canvas, logging lines, rectangles, ellipses and rounded rectangles too.
class LogCanvas : public THtTestCanvas {
 public:
  LogCanvas() : THtTestCanvas(&TestCanvasClass()) {}
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override {
    Log.push_back("DrawLine " + PenText(Pen) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " +
                  Num(y2));
  }
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override {
    Log.push_back("DrawRectangle " + PenText(Pen) + " " + Num(X) + " " + Num(Y) + " " + Num(w) +
                  " " + Num(h));
  }
  using THtCanvas::DrawRectangle;
  void DrawEllipse(THtPen*, float, float, float, float) override { Log.push_back("DrawEllipse"); }
  void RoundRect(THtPen*, const TRectF&, float, float) override { Log.push_back("RoundRect"); }
  int CountOf(const std::string& Prefix) const {
    int n = 0;
    for (const auto& l : Log) n += l.rfind(Prefix, 0) == 0;
    return n;
  }
  std::string Joined() const {
    std::string s;
    for (const auto& l : Log) s += l + "\n";
    return s;
  }
};

class MathDraw : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMathElements(); }
  std::unique_ptr<TMathDocument> Paint(StringView Xml, bool EditorMode = false,
                                       TRectF R = TRectF{0, 0, 0, 0}) {
    auto d = std::make_unique<TMathDocument>(String(Xml));
    d->EditorMode = EditorMode;
    d->Color = 0xFF112233;
    d->Calc(&TestCanvasClass());
    if (R.Right == 0) R = TRectF{0, 0, d->OuterWidth(), d->InnerHeight};
    d->Paint(&Canvas, R);
    return d;
  }
  LogCanvas Canvas;
};

TEST_F(MathDraw, FormulaIsCentredOnWholePixels) {
  auto d = Paint(u"<math><mi>ab</mi></math>", false, TRectF{10, 20, 110.4f, 80});
  // 28 x 27 (the 26 px font's line: 20 + 7) in 100.4 x 60: (10 + 36.2, 20 + 16.5)
  // rounded, the half to even.
  EXPECT_EQ(d->FLeftOffset, 46);
  EXPECT_EQ(d->FTopOffset, 36);
  EXPECT_EQ(d->Canvas(), &Canvas);
  ASSERT_EQ(Canvas.CountOf("DrawString 'ab'"), 1) << Canvas.Joined();
  EXPECT_EQ(Canvas.Log.back(), "DrawString 'ab' 47 36 75 63");
}

TEST_F(MathDraw, EmptySlotIsDottedAndShrunkOutsideTheEditor) {
  Paint(u"<math></math>", true);
  ASSERT_EQ(Canvas.Log.size(), 1u);
  EXPECT_EQ(Canvas.Log[0], "DrawRectangle w1 dot 0 0 26 26");
  Canvas.Log.clear();
  Paint(u"<math></math>", false);
  ASSERT_EQ(Canvas.Log.size(), 1u);
  // Round(26 / 6) = 4 on every side.
  EXPECT_EQ(Canvas.Log[0], "DrawRectangle w1 dot 4 4 18 18");
}

TEST_F(MathDraw, LowFencesAreGlyphsTallOnesDrawnPaths) {
  Paint(u"<math><mfenced><mi>a</mi></mfenced></math>");
  EXPECT_EQ(Canvas.CountOf("DrawString '('"), 1) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawString ')'"), 1);
  EXPECT_EQ(Canvas.CountOf("DrawPath"), 0);
  Canvas.Log.clear();
  Paint(
      u"<math><mfenced open=\"[\" "
      u"close=\"}\"><mfrac><mi>a</mi><mi>b</mi></mfrac></mfenced></math>");
  EXPECT_EQ(Canvas.CountOf("DrawString '['"), 0) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawPath"), 2);
}

TEST_F(MathDraw, OverArrowIsDrawnAndOtherScriptsAreGlyphs) {
  Paint(u"<math><mover><mi>v</mi><mo>\u2192</mo></mover></math>");
  EXPECT_EQ(Canvas.CountOf("DrawString '\u2192'"), 0) << Canvas.Joined();
  // The shaft and two barbs.
  EXPECT_EQ(Canvas.CountOf("DrawLine"), 3);
  Canvas.Log.clear();
  Paint(u"<math><mover><mi>v</mi><mi>a</mi></mover></math>");
  EXPECT_EQ(Canvas.CountOf("DrawString 'a'"), 1) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawLine"), 0);
}

TEST_F(MathDraw, HorizontalBracesAreDrawnOverAndUnder) {
  Paint(u"<math><mover><mi>abc</mi><mo>\u23DE</mo></mover></math>");
  // Over the content the brace is a path from y 3u below its top, tip up.
  ASSERT_EQ(Canvas.CountOf("DrawPath"), 1) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawString '\u23DE'"), 0);
  Canvas.Log.clear();
  Paint(u"<math><munder><mi>abc</mi><mo>\u23DF</mo></munder></math>");
  ASSERT_EQ(Canvas.CountOf("DrawPath"), 1) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawString 'abc'"), 1);
}

TEST_F(MathDraw, EncloseNotations) {
  const struct {
    const char16_t* Notation;
    const char* Figure;
    int Count;
  } cases[] = {
      {u"box", "DrawRectangle w1 ", 1},  {u"circle", "DrawEllipse", 1},
      {u"roundedbox", "RoundRect", 1},   {u"updiagonalstrike", "DrawLine", 1},
      {u"actuarial", "DrawLine", 2},     {u"box circle", "DrawRectangle w1 ", 0},
      {u"box circle", "DrawEllipse", 0}, {u"unknown", "DrawLine", 0},
  };
  for (const auto& c : cases) {
    Canvas.Log.clear();
    Paint(u"<math><menclose notation=\"" + String(c.Notation) + u"\"><mi>x</mi></menclose></math>");
    EXPECT_EQ(Canvas.CountOf(c.Figure), c.Count) << httest::U8(c.Notation) << "\n"
                                                 << Canvas.Joined();
  }
}

TEST_F(MathDraw, FractionBarPen) {
  Paint(u"<math><mfrac linethickness=\"3px\"><mi>a</mi><mi>b</mi></mfrac></math>");
  ASSERT_EQ(Canvas.CountOf("DrawLine w3 "), 1) << Canvas.Joined();
  Canvas.Log.clear();
  Paint(u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>");
  // Inside the fraction's margins, below the numerator's line of 27, snapped to
  // the middle of a pixel: 29.6 -> 29.5.
  EXPECT_EQ(Canvas.CountOf("DrawLine w1 1 29.5 16 29.5"), 1) << Canvas.Joined();
  Canvas.Log.clear();
  Paint(u"<math><mfrac><mi>a</mi></mfrac></math>");
  EXPECT_EQ(Canvas.CountOf("DrawLine"), 0) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawString 'a'"), 1);
}

TEST_F(MathDraw, RadicalAndRoot) {
  Paint(u"<math><msqrt><mi>x</mi></msqrt><mroot><mi>y</mi><mn>3</mn></mroot></math>");
  EXPECT_EQ(Canvas.CountOf("DrawPath"), 2) << Canvas.Joined();
  EXPECT_EQ(Canvas.CountOf("DrawString '3'"), 1);
}

TEST_F(MathDraw, DeepFormulaDrawsItsCutAsOneBox) {
  String xml = u"<math>";
  for (int i = 0; i < 400; ++i) xml += u"<msqrt>";
  xml += u"<mi>x</mi>";
  for (int i = 0; i < 400; ++i) xml += u"</msqrt>";
  xml += u"</math>";
  Paint(xml);
  EXPECT_EQ(Canvas.CountOf("DrawString"), 0);
  EXPECT_EQ(Canvas.CountOf("DrawRectangle w1 dot"), 1);
  EXPECT_EQ(Canvas.CountOf("DrawPath"), MathMaxDepth);
}

TEST_F(MathDraw, RecordingCanvasRecordsTheFormula) {
  UseTestCanvasClass();
  auto d =
      std::make_unique<TMathDocument>(String(u"<math><msup><mi>x</mi><mn>2</mn></msup></math>"));
  d->Color = 0xFF000000;
  d->Calc(&TestCanvasClass());
  auto meta = MetaCanvasClass().CreateCanvas();
  THtCanvasScene scene;
  scene.Init({0, 0, 100, 50}, nullptr);
  meta->BeginScene(scene);
  d->Paint(meta.get(), TRectF{0, 0, 100, 50});
  auto* m = dynamic_cast<THtMetaCanvas*>(meta.get());
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->Meta());
  EXPECT_GT(m->Meta()->Count(), 0);
}

}  // namespace
}  // namespace ht
