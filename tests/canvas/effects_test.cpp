/*
 * Draws widgets, image fills and shadows on a test canvas that logs each call as text, then
 * compares the log with the expected geometry. GeometryCanvas replaces the image and path logging
 * so that positions and sizes can be read; calls it does not override keep the base canvas's log
 * lines. The order of the log entries matters, since it is the order of painting. Tests that draw
 * more than once often clear the log in between, so that the next comparison sees only its own
 * calls.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/shadow.h"
#include "canvas/test_canvas.h"

namespace ht {
namespace {

// Formats with %g, so 75.0 reads as "75" and log lines can be compared as text.
std::string N(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", double(v));
  return b;
}

// Logs image draws and path points, so that geometry can be read back.
class GeometryCanvas : public THtTestCanvas {
 public:
  GeometryCanvas() : THtTestCanvas(&TestCanvasClass()) {}
  void DrawImage(THtImage*, const TRectF& R, float) override {
    Log.push_back("Image " + N(R.Left) + " " + N(R.Top) + " " + N(R.Width()) + " " + N(R.Height()));
  }
  void DrawPath(THtPen* Pen, THtPath* Path) override {
    std::string s = "Path";
    const THtCustomPath* p = Path->CustomPath();
    for (int i = 0; i < p->Count(); ++i) {
      const THtPathRec* r = p->GetRec(i);
      // Only moves, lines and arcs are written out; a record of another kind adds nothing to the
      // line.
      if (r->Kind == THtPathRecKind::prMoveTo || r->Kind == THtPathRecKind::prLineTo)
        s += " " + N(r->Point.X) + "," + N(r->Point.Y);
      else if (r->Kind == THtPathRecKind::prArc)
        s += " arc " + N(r->Points[0].X) + "," + N(r->Points[0].Y) + "," + N(r->Points[1].X) + "," +
             N(r->Points[1].Y);
    }
    char c[48];
    std::snprintf(c, sizeof c, " #%08x w%g", Pen->Color(), double(Pen->Width()));
    Log.push_back(s + c);
  }
};

TEST(Widgets, CheckBox) {
  GeometryCanvas c;
  // The outline lies 1 pixel inside the 13 pixel box, from 1 to 12. The first flag adds the tick,
  // drawn as two separate lines of width 2.
  c.DrawCheck({0, 0, 13, 13}, 96, true, false, false, false);
  EXPECT_EQ(c.Log,
            (std::vector<std::string>{"Path 1,1 12,1 12,12 1,12 #ff000000 w1",
                                      "Path 4,5 6,8 #ff000000 w2", "Path 6,8 11,3 #ff000000 w2"}));
  c.Log.clear();
  // The last flag greys the outline even though the third is set too; with the third alone, below,
  // the outline is dark blue.
  c.DrawCheck({0, 0, 13, 13}, 96, false, false, true, true);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Path 1,1 12,1 12,12 1,12 #ffaaaaaa w1"}));
  c.Log.clear();
  c.DrawCheck({0, 0, 13, 13}, 96, false, false, true, false);
  // The last 12 characters are the colour (9 with its #), a space and "w1", so the check does not
  // depend on the points.
  EXPECT_EQ(c.Log[0].substr(c.Log[0].size() - 12), "#ff000050 w1");
}

TEST(Widgets, Radio) {
  GeometryCanvas c;
  c.DrawRadio({0, 0, 13, 13}, 96, true, false, false, false);
  ASSERT_EQ(c.Log.size(), 2u);
  EXPECT_EQ(c.Log[0], "Path arc 0,0,10,10 #ff000000 w1");
  // The dot is a filled path, which GeometryCanvas does not override, so this line has the base
  // canvas's format.
  EXPECT_EQ(c.Log[1], "FillPath #ff000000 3 3 7 7");
}

TEST(Widgets, WavyLine) {
  GeometryCanvas c;
  THtPen* pen = c.GetPen(0xFFFF0000, 1);
  // The end is x2, the third argument; y2 is not used.
  c.DrawWavyLine(0, 5, 10, 0, pen);
  // Points are 3 apart and swing 1 below and above y = 5. With x2 = 10 the line ends at the whole
  // step 9; with x2 = 8 the last point is pulled back from 9 to 8. An x2 left of the start, as in
  // the next call, leaves the start point alone.
  c.DrawWavyLine(0, 5, 8, 99, pen);
  c.DrawWavyLine(5, 5, 0, 5, pen);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Path 0,6 3,4 6,6 9,4 #ffff0000 w1",
                                             "Path 0,6 3,4 6,6 8,4 #ffff0000 w1",
                                             "Path 5,6 #ffff0000 w1"}));
}

TEST(Widgets, ButtonGradient) {
  GeometryCanvas c;
  c.DrawButton({0, 0, 80, 20}, 96, false, true, false, false);
  ASSERT_EQ(c.Log.size(), 2u);
  EXPECT_EQ(c.Log[1].substr(c.Log[1].size() - 12), "#ff505090 w1");
}

// An image with a size but no data, enough for the fill code to lay out tiles without decoding
// anything.
struct Sized : THtImage {
  Sized(int32_t w, int32_t h) {
    Width = w;
    Height = h;
  }
};

TEST(ImageFill, CoverAndContain) {
  Sized img(100, 50);
  THtBackgroundFill fill;
  // The 100 x 50 image could grow 2 times across or 4 times down in the 200 x 200 area. Contain
  // takes the smaller factor, giving 200 x 100, and cover the larger, giving 400 x 200.
  fill.Size = TBackgroundSize::bsContain;
  GeometryCanvas c;
  c.FillBackgroundImage({0, 0, 200, 200}, &img, 0, 0, fill, 1, 0);
  fill.Size = TBackgroundSize::bsCover;
  c.FillBackgroundImage({0, 0, 200, 200}, &img, 0, 0, fill, 1, 0);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image 0 0 200 100", "Image 0 0 400 200"}));
  // An image without a size gives nothing to scale from, and no draw is logged.
  THtImage empty;
  c.Log.clear();
  c.FillBackgroundImage({0, 0, 200, 200}, &empty, 0, 0, fill, 1, 0);
  EXPECT_TRUE(c.Log.empty());
}

TEST(ImageFill, NoRepeatPositionsAndOrigin) {
  Sized img(50, 50);
  THtBackgroundFill fill;
  fill.Repeat = TBackgroundRepeat::brNoRepeat;
  fill.PosX.Center = fill.PosY.Center = true;
  GeometryCanvas c;
  c.FillBackgroundImage({0, 0, 200, 100}, &img, 0, 0, fill, 1, 0);
  // Centring gives (200 - 50) / 2 = 75 and (100 - 50) / 2 = 25. The origin is then subtracted: 75
  // - 10 = 65 and 25 - 20 = 5.
  c.FillBackgroundImage({0, 0, 200, 100}, &img, 10, 20, fill, 1, 0);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image 75 25 50 50", "Image 65 5 50 50"}));
}

TEST(ImageFill, RepeatXWithVerticalOffset) {
  Sized img(40, 40);
  THtBackgroundFill fill;
  fill.Repeat = TBackgroundRepeat::brRepeatX;
  fill.PosY.NotAuto = true;
  fill.PosY.Px = 10;
  GeometryCanvas c;
  c.FillBackgroundImage({0, 0, 100, 100}, &img, 0, 0, fill, 1, 0);
  // Tiles start at 0, 40 and 80; the last one runs to 120, past the area's edge at 100. The single
  // row sits at the offset of 10.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image 0 10 40 40", "Image 40 10 40 40",
                                             "Image 80 10 40 40"}));
}

TEST(ImageFill, TiledOrigin) {
  Sized img(40, 40);
  GeometryCanvas c;
  // Subtracting the origin puts a tile at 0 - (-10) = 10, and one more at 10 - 40 = -30 is needed
  // to cover the area from its left edge.
  c.DrawTiledImage(&img, 40, 40, {0, 0, 50, 30}, {-10, 0}, true, false, 1, 0);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image -30 0 40 40", "Image 10 0 40 40"}));
  c.Log.clear();
  c.DrawTiledImage(&img, 1e-9f, 1e-9f, {0, 0, 500, 500}, {0, 0}, true, true, 1, 0);
  EXPECT_TRUE(c.Log.empty());  // absurd tile counts draw nothing
}

// A recording whose one record notes the transform it is played under.
struct MatrixProbe : THtMetaCanvasRec {
  void Draw(THtCanvas& Canvas, float) override {
    // The matrix is copied, because the canvas is back at the identity once the recording has been
    // played.
    matrix = *Canvas.CurrentMatrix();
    ++plays;
  }
  std::string Describe() const override { return "probe"; }
  THtMatrixData matrix;
  int plays = 0;
};

TEST(ImageFill, RecordedImageIsScaledByWidth) {
  auto meta = new THtMetaList(false);
  MatrixProbe probe;
  meta->Add(&probe);
  THtImage img;
  img.Width = 100;
  img.Height = 50;
  img.SetMeta(meta, false);
  THtTestCanvas c(&TestCanvasClass());
  c.DrawImage(&img, {10, 20, 210, 120}, 1);
  EXPECT_EQ(probe.plays, 1);
  // The target is 200 wide and the image 100, a scale of 2, so (1, 1) lands at (1 * 2 + 10, 1 * 2
  // + 20).
  EXPECT_EQ(probe.matrix.TransformPoint(TPointF{1, 1}), (TPointF{12, 22}));
  EXPECT_EQ(c.CurrentMatrix()->Flags, THtMatrixFlag::mfIdentity);
}

TEST(TextShadow, DrawsShadowThenText) {
  THtTestCanvas c(&TestCanvasClass());
  THtTextStyle ts;
  c.DrawTextShadow(u"ab", {0, 0, 20, 10}, ts, nullptr, 2, 3, 0, 0xFF000000);
  // The shadow is the same text moved by (2, 3). It has to come first, or it would cover the text.
  EXPECT_EQ(c.Log,
            (std::vector<std::string>{"DrawString 'ab' 2 3 22 13", "DrawString 'ab' 0 0 20 10"}));
}

TEST(BoxShadow, SmallBoxBitmap) {
  THtTestCanvas c(&TestCanvasClass());
  THtShadowProps p;
  p.Init({10, 10, 110, 110}, 0, true, 5, 5, 4, 0xFF000000, 128, false);
  c.DrawShadow(nullptr, p);
  ASSERT_EQ(c.Log.size(), 1u);
  // The box moved by 5 spans 15 to 115, and the blur of 4 adds 3 * 4 = 12 on each side: 3 to 127,
  // which is 124 pixels. The opacity of 128 becomes 128 / 255.
  EXPECT_EQ(c.Log[0], "DrawBitmap 124x124 0 0 124 124 -> 3 3 127 127 " + N(128.0f / 255));
}

TEST(BoxShadow, LargeBoxCachedPieces) {
  THtTestCanvas c(&TestCanvasClass());
  THtCanvasScene s;
  s.Init({0, 0, 1000, 1000}, nullptr);
  c.BeginScene(s);
  THtShadowProps p;
  p.Init({0, 0, 300, 300}, 0, true, 5, 5, 4, 0xFF000000, 255, false);
  c.DrawShadow(nullptr, p);
  ASSERT_NE(c.ShadowCache(), nullptr);
  EXPECT_EQ(c.ShadowCache()->B->Width(), 58);
  ASSERT_EQ(c.Log.size(), 8u);
  // The shadow spans 5 - 12 = -7 to 305 + 12 = 317. Corners are 24 pixels square and copied
  // unscaled; from the fifth entry on come the edges. The top edge stretches a column 1 pixel wide
  // from -7 + 24 = 17 to 317 - 24 = 293, so a small bitmap serves a box of any length.
  EXPECT_EQ(c.Log[0], "DrawBitmap 58x58 0 0 24 24 -> -7 -7 17 17 1");
  EXPECT_EQ(c.Log[4], "DrawBitmap 58x58 24 0 25 19 -> 17 -7 293 12 1");
  p.Opacity = 10;
  p.HasBackground = true;
  p.BackgroundColor = 0xFFFFFFFF;
  c.DrawShadow(nullptr, p);
  // Opacity and background are applied when drawing, so changing them reuses the cached bitmap.
  // The blur shapes the bitmap itself and forces a new one.
  EXPECT_EQ(c.ShadowCache()->RenderCount, 1);
  p.Blur = 5;
  c.DrawShadow(nullptr, p);
  EXPECT_EQ(c.ShadowCache()->RenderCount, 2);
}

// A wide blur around a small box is blurred at a reduced scale: its bitmap
// stays within a million pixels and is stretched over the whole shadow.
TEST(BoxShadow, WideBlurIsMadeSmallAndStretched) {
  THtTestCanvas c(&TestCanvasClass());
  THtShadowProps p;
  p.Init({0, 0, 50, 20}, 0, true, 0, 0, 1300, 0xFF000000, 255, false);
  c.DrawShadow(nullptr, p);
  ASSERT_EQ(c.Log.size(), 1u);
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(c.Log[0].c_str(), "DrawBitmap %dx%d", &w, &h), 2) << c.Log[0];
  EXPECT_LE(double(w) * h, 1 << 20) << c.Log[0];
  // The lower bound keeps the scale from dropping further than the limit demands. At full size the
  // shadow would be 7850 x 7820, about 61 million pixels.
  EXPECT_GE(double(w) * h, 0.95 * (1 << 20)) << c.Log[0];
  // The blur reaches 3 * 1300 = 3900 beyond the box on each side, hence 50 + 3900 = 3950 and 20 +
  // 3900 = 3920.
  EXPECT_NE(c.Log[0].find(" -> -3900 -3900 3950 3920 1"), std::string::npos) << c.Log[0];
}

TEST(BoxShadow, HugeBlurIsDrawnUnblurred) {
  THtTestCanvas c(&TestCanvasClass());
  THtShadowProps p;
  p.Init({0, 0, 10, 10}, 0, true, 0, 0, 100000, 0xFF000000, 255, false);
  c.DrawShadow(nullptr, p);
  // The fill covers just the box itself, with no margin for the blur; a larger box with the same
  // blur takes the same path.
  EXPECT_EQ(c.Log, (std::vector<std::string>{"FillPath #fe000000 0 0 10 10"}));
  p.R = {0, 0, 1000, 1000};
  c.Log.clear();
  c.DrawShadow(nullptr, p);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"FillPath #fe000000 0 0 1000 1000"}));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(ImageFill, FromCSSBackgroundLayer) {
  struct Img : THtImage {
    Img() { Width = Height = 40; }
  } img;
  TElementBackground bg;
  bg.Repeat = TBackgroundRepeat::brRepeatX;
  bg.PositionY.Parse(u"10px");
  GeometryCanvas c;
  c.FillImage({0, 0, 100, 100}, &img, 0, 0, &bg, 1, 0);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image 0 10 40 40", "Image 40 10 40 40",
                                             "Image 80 10 40 40"}));
  c.Log.clear();
  bg.Repeat = TBackgroundRepeat::brNoRepeat;
  bg.PositionX.Parse(u"5px");
  // Only the width is set, so the height stays at the image's 40 and the tile is 20 x 40 rather
  // than keeping its proportions.
  bg.SizeX.Parse(u"20px");
  c.FillImage({0, 0, 100, 100}, &img, 0, 0, &bg, 1, 0);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"Image 5 10 20 40"}));
  c.Log.clear();
  // Without a background layer there is nothing to place, and the image is not drawn.
  c.FillImage({0, 0, 100, 100}, &img, 0, 0, nullptr, 1, 0);
  EXPECT_TRUE(c.Log.empty());
}

}  // namespace
}  // namespace ht
