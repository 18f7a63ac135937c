/*
 * Drives a canvas of the test class through paging, scenes, the state stack, pens, view tests and
 * text measuring. The test canvas writes each fill or stroke to Log as text with the colour and
 * bounds, and the tests compare those lines instead of pixels. A scene takes effect through
 * BeginScene, so a test that changes its scene calls BeginScene again before it looks at the
 * result.
 */
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include "canvas/test_canvas.h"

namespace ht {
namespace {

std::unique_ptr<THtTestCanvas> NewCanvas() {
  auto c = TestCanvasClass().CreateCanvas();
  // The cast is valid because the test canvas class creates this type; release() hands the
  // ownership over, so the canvas is freed once, by the returned pointer.
  return std::unique_ptr<THtTestCanvas>(static_cast<THtTestCanvas*>(c.release()));
}

TEST(Canvas, Construction) {
  auto c = NewCanvas();
  EXPECT_EQ(c->HPages, 1);
  EXPECT_EQ(c->VPages, 1);
  EXPECT_EQ(c->DPI, 96);
  EXPECT_EQ(c->ScaleFactor(), 1);
  EXPECT_EQ(c->MultipageOrientation, TCSSOrientation::coDefault);
  EXPECT_FALSE(c->Paged());
  EXPECT_EQ(c->ClassType(), &TestCanvasClass());
}

TEST(Canvas, Paging) {
  auto c = NewCanvas();
  c->BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  // 210 mm at 96 dpi is 210 * 96 / 25.4 = 793.7, rounded to 794; 297 mm gives 1122.5 and so 1123.
  EXPECT_EQ(c->PageWidthPixels(), 794);
  EXPECT_EQ(c->PageHeightPixels(), 1123);
  EXPECT_EQ(c->PageCount(), 1);
  EXPECT_EQ(c->GetPage(0)->Number, 1);
  c->NewPage(TCSSOrientation::coLandscape);
  EXPECT_EQ(c->PageCount(), 2);
  EXPECT_EQ(c->GetPage(1)->Number, 2);
  EXPECT_EQ(c->GetPage(1)->Orientation, TCSSOrientation::coLandscape);
  // A second BeginPaging drops both earlier pages and numbers again from 1.
  c->BeginPaging(297, 210, 96, TCSSOrientation::coLandscape);
  EXPECT_EQ(c->PageCount(), 1);
  EXPECT_EQ(c->GetPage(0)->Number, 1);
  EXPECT_EQ(c->GetPage(0)->WidthPx, 1123);
  EXPECT_EQ(c->GetPage(0)->HeightPx, 794);
  EXPECT_TRUE(c->Paged());
}

TEST(Canvas, SceneScrollWidensUpdateRects) {
  struct Case {
    float scrollY;
    TRect want;
  } cases[] = {{20, {0, 10, 100, 60}}, {-20, {0, 30, 100, 70}}};
  for (const Case& k : cases) {
    auto c = NewCanvas();
    THtCanvasScene s;
    s.Init({0, 0, 100, 70}, nullptr);
    s.UpdateRects->push_back({0, 30, 100, 60});
    s.ScrollY = k.scrollY;
    c->BeginScene(s);
    EXPECT_EQ((*s.UpdateRects)[0], k.want);  // shared with the caller's scene
  }
}

TEST(Canvas, SceneRootMatrix) {
  auto c = NewCanvas();
  THtCanvasScene s;
  s.Init({10, 20, 110, 120}, nullptr);
  s.OffsetX = 5;
  s.Scale = 2;
  c->BeginScene(s);
  // The view port corner and the offset are scaled along with the point: (1 + 10 + 5) * 2 = 32 and
  // (1 + 20) * 2 = 42. The scene's placement stays in RootMatrix, so the current matrix is still
  // the identity.
  EXPECT_EQ(c->RootMatrix.TransformPoint(TPointF{1, 1}), (TPointF{32, 42}));
  EXPECT_EQ(c->CurrentMatrix()->Flags, THtMatrixFlag::mfIdentity);
}

TEST(Canvas, StateStack) {
  auto c = NewCanvas();
  c->RestoreState();  // nothing saved: no change
  c->TranslateTransform(5, 0);
  c->SaveState();
  c->ScaleTransform(2, 2);
  c->RestoreState();
  // The scale was undone and the translation, made before the save, was kept: 1 + 5 = 6.
  EXPECT_EQ(c->CurrentMatrix()->TransformPoint(TPointF{1, 1}), (TPointF{6, 1}));
  c->SaveState();
  c->SaveState();
  c->RestoreState();
  c->RestoreState();
  EXPECT_EQ(c->StateStackCapacity(), 2);  // never shrinks
  // A copy, because CurrentMatrix returns a pointer to the live matrix and a comparison through it
  // would compare the matrix with itself.
  const THtMatrixData before = *c->CurrentMatrix();
  c->ScaleTransform(1, 1);
  c->TranslateTransform(0, 0);
  EXPECT_EQ(c->CurrentMatrix()->Flags, before.Flags);
  EXPECT_EQ(c->CurrentScale(), 1);
}

TEST(Canvas, ClearMapsClipBackThroughTransform) {
  auto c = NewCanvas();
  THtCanvasScene s;
  s.Init({0, 0, 100, 50}, nullptr);
  c->BeginScene(s);
  c->ScaleTransform(2, 2);
  c->Clear(0xFFFF0000);
  ASSERT_EQ(c->Log.size(), 1u);
  // Clear fills in the coordinates of the current transform, so under a scale of 2 the 100 by 50
  // clip is covered by a path of 50 by 25.
  EXPECT_EQ(c->Log[0], "FillPath #ffff0000 0 0 50 25");
  c->Log.clear();
  s.UpdateRects->push_back({10, 10, 20, 20});
  c->BeginScene(s);
  c->Clear(0xFF00FF00);
  // With an update rectangle present just that part is filled. The numbers are not halved, which
  // shows that BeginScene also dropped the earlier scale.
  EXPECT_EQ(c->Log, (std::vector<std::string>{"FillPath #ff00ff00 10 10 20 20"}));
}

TEST(Canvas, ReusablePenIsReset) {
  auto c = NewCanvas();
  THtPen* p = c->GetPen(0xFF000000, 3);
  p->SetLineCap(THtLineCap::lcRound);
  p->SetStyle(THtPenStyle::hpsDash);
  p->SetLineJoin(THtLineJoin::ljRound);
  p->SetDashes({6, 3});
  // GetPen hands out one pen per canvas and sets it back to flat caps, miter joins, solid style
  // and no dashes. A caller must finish with the first pen before asking for the next, since both
  // pointers are the same object; brushes work alike.
  THtPen* q = c->GetPen(0xFF00FF00, 2);
  EXPECT_EQ(p, q);
  EXPECT_EQ(q->Color(), 0xFF00FF00u);
  EXPECT_EQ(q->Width(), 2);
  EXPECT_EQ(q->LineCap(), THtLineCap::lcFlat);
  EXPECT_EQ(q->LineJoin(), THtLineJoin::ljMiter);
  EXPECT_EQ(q->Style(), THtPenStyle::hpsSolid);
  EXPECT_TRUE(q->Dashes.empty());
  EXPECT_EQ(c->GetBrush(1), c->GetBrush(2));
  EXPECT_EQ(c->GetBrush(3)->Color(), 3u);
}

TEST(Canvas, RectInView) {
  auto c = NewCanvas();
  THtCanvasScene s;
  s.Init({0, 0, 100, 100}, nullptr);
  s.ClipRect = {10, 10, 50, 50};
  c->BeginScene(s);
  // Right and bottom edges are exclusive, so a rectangle that starts at 50 misses a clip that ends
  // at 50.
  EXPECT_FALSE(c->CanvasRectInView({50, 10, 60, 20}));  // touches the right edge only
  EXPECT_TRUE(c->CanvasRectInView({49, 10, 60, 20}));
  EXPECT_FALSE(c->DocumentRectInView({60, 60, 70, 70}));
  EXPECT_TRUE(c->DocumentRectInView({49.6f, 20, 60, 30}));  // widened to whole pixels
  // 50.6 widens down to 50, which is already past the clip, whereas 49.6 above widens to 49 and
  // overlaps by one pixel.
  EXPECT_FALSE(c->DocumentRectInView({50.6f, 20, 60, 30}));
  s.UpdateRects->push_back({10, 10, 20, 20});
  c->BeginScene(s);
  // Inside the clip, but once there are update rectangles a rectangle must also meet one of them.
  EXPECT_FALSE(c->CanvasRectInView({30, 30, 40, 40}));
  EXPECT_TRUE(c->CanvasRectInView({15, 15, 40, 40}));
  // The view port test ignores both the clip and the update rectangles: 90 to 100 lies outside
  // both and still counts.
  EXPECT_TRUE(c->DocumentRectInViewPort({90, 90, 200, 200}));
  EXPECT_FALSE(c->DocumentRectInViewPort({100, 0, 200, 200}));
}

TEST(Canvas, SimpleShapes) {
  auto c = NewCanvas();
  THtBrush* b = c->GetBrush(0xFF0000FF);
  c->FillRoundRect(b, {0, 0, 10, 10}, 0, 0);
  c->FillRoundRect(b, {0, 0, 10, 10}, 2, 2);
  c->FillEllipse(b, 0, 0, 10, 20);
  c->DrawLine(c->GetPen(0xFF000000, 1), 1, 2, 3, 4);
  // The log holds the bounds of a path and not its shape, so the square and the rounded rectangle
  // give equal lines. For the line, the 1 after the colour is the pen width.
  EXPECT_EQ(c->Log, (std::vector<std::string>{
                        "FillPath #ff0000ff 0 0 10 10", "FillPath #ff0000ff 0 0 10 10",
                        "FillPath #ff0000ff 0 0 10 20", "DrawPath #ff000000 1 1 2 3 4"}));
}

// The test canvas's pens keep whether they stroke inside the shape; the log and a
// clone show it, with a style other than solid.
TEST(Canvas, TestPenKeepsItsStyleAndInsetAlignment) {
  auto c = NewCanvas();
  THtPen* p = c->GetPen(0xFF000000, 2);
  p->SetAlignInset(true);
  p->SetStyle(THtPenStyle::hpsDash);
  c->DrawLine(p, 0, 0, 10, 0);
  // Cloned before the pen is set back, so the copy must carry the inset and the dash style on its
  // own.
  const std::unique_ptr<THtPen> copy = p->Clone();
  EXPECT_TRUE(copy->AlignInset());
  EXPECT_EQ(copy->Style(), THtPenStyle::hpsDash);
  p->SetAlignInset(false);
  p->SetStyle(THtPenStyle::hpsSolid);
  c->DrawLine(p, 0, 0, 10, 0);
  THtPen other;
  other.Assign(*copy);  // the base pen has no inset alignment to keep
  EXPECT_FALSE(other.AlignInset());
  EXPECT_EQ(c->Log, (std::vector<std::string>{"DrawPath #ff000000 2 0 0 10 0 dash inset",
                                              "DrawPath #ff000000 2 0 0 10 0"}));
}

TEST(Canvas, TextStyleReset) {
  THtTextStyle t;
  t.LetterSpacing = 3;
  t.FontFeatures = u"liga";
  t.Reset();
  EXPECT_EQ(t.LetterSpacing, 0);
  // Opacity goes back to 1 and not 0, so clearing the whole record to zeros would be no substitute
  // for Reset.
  EXPECT_EQ(t.Opacity, 1);
  EXPECT_TRUE(t.FontFeatures.empty());
  EXPECT_EQ(THtTextStyle::Default().Opacity, 1);
}

TEST(TestCanvas, SyntheticMetrics) {
  auto fc = TestCanvasClass().CreateFontCollection();
  THtFont* f = fc->GetFont(u"whatever", 16, {});
  EXPECT_EQ(f->Ascent, 12);
  EXPECT_EQ(f->Descent, 4);
  EXPECT_EQ(f->LineHeight, 16);
  // The letters are 0.7 of the size high, in whole pixels (11.2 gives 11, 10.5 gives 11).
  EXPECT_EQ(f->XHeight, 11);
  EXPECT_EQ(fc->GetFont(u"whatever", 15, {})->XHeight, 11);
  EXPECT_EQ(fc->GetFont(u"whatever", 20, {})->XHeight, 14);
  THtTextStyle ts;
  // The widths fit half the size for a letter and a quarter for a space: 3 * 8 + 4 = 28. The range
  // in the next line holds one letter and one space, 8 + 4 = 12.
  EXPECT_EQ(TestCanvasClass().MeasureString(u"ab c", f, ts, 1, 1, -1), 28);
  EXPECT_EQ(TestCanvasClass().MeasureString(u"ab c", f, ts, 1, 2, 2), 12);
  ts.LetterSpacing = 1;
  ts.WordSpacing = 2;
  // Letter spacing is added for all 4 characters and word spacing for the one space: 28 + 4 * 1 +
  // 2 = 34.
  EXPECT_EQ(TestCanvasClass().MeasureString(u"ab c", f, ts, 1, 1, -1), 34);
  // Sets a global, so the test class remains the default for whatever runs later in the same
  // process.
  UseTestCanvasClass();
  EXPECT_EQ(DefaultCanvasClass, &TestCanvasClass());
}

}  // namespace
}  // namespace ht
