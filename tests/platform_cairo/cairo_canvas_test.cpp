// The Cairo canvas against its contract: scenes and their state, the pixels of
// rectangles, clips, transforms, gradients and pictures, path questions and the
// text measures the layout reads.
#include "platform/cairo/cairo_canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "canvas/image_codecs.h"
#include "core/base/exception.h"
#include "linked_libraries.h"
#include "platform/cairo/cairo_fonts.h"

namespace {

using namespace ht;

// The ARGB pixel of an ARGB32 surface.
uint32_t PixelAt(cairo_surface_t* S, int X, int Y) {
  cairo_surface_flush(S);
  const uint8_t* row =
      cairo_image_surface_get_data(S) + size_t(Y) * size_t(cairo_image_surface_get_stride(S));
  return reinterpret_cast<const uint32_t*>(row)[X];
}

struct Scene {
  THtCanvasCairo Canvas;
  explicit Scene(int W = 40, int H = 30) {
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, W, H}, nullptr);
    Canvas.BeginScene(sc);
  }
};

TEST(CairoCanvas, FillsRectanglesThroughTheTransformAndTheClip) {
  Scene s;
  THtCanvasCairo& c = s.Canvas;
  c.FillRectangle(c.GetBrush(0xFFFF0000u), 0, 0, 40, 30);
  c.SaveState();
  c.TranslateTransform(10, 5);
  c.IntersectClip(TRectF{0, 0, 10, 10});
  c.FillRectangle(c.GetBrush(0xFF0000FFu), 0, 0, 30, 30);  // clipped to 10 x 10 at (10, 5)
  c.RestoreState();
  c.FillRectangle(c.GetBrush(0xFF00FF00u), 30, 20, 10, 10);  // the transform is gone again
  c.EndScene();
  cairo_surface_t* out = c.Surface();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(PixelAt(out, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(out, 10, 5), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(out, 19, 14), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(out, 20, 14), 0xFFFF0000u);  // outside the clip
  EXPECT_EQ(PixelAt(out, 10, 15), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(out, 35, 25), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(out, 29, 25), 0xFFFF0000u);
}

TEST(CairoCanvas, RestoreWithoutASavedStateRaises) {
  Scene s;
  EXPECT_THROW(s.Canvas.RestoreState(), Exception);
  s.Canvas.SaveState();
  EXPECT_EQ(s.Canvas.OpenStates(), 1);
  s.Canvas.RestoreState();
  EXPECT_EQ(s.Canvas.OpenStates(), 0);
  EXPECT_THROW(s.Canvas.RestoreState(), Exception);
}

TEST(CairoCanvas, AHostContextGetsItsStateBack) {
  TCairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
  TCairoPtr<cairo_t> cr(cairo_create(surface.get()));
  cairo_translate(cr.get(), 5, 5);
  THtCanvasCairo c;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, 20, 20}, cr.get());
  c.BeginScene(sc);
  // Drawn through the host's own translation.
  c.FillRectangle(c.GetBrush(0xFF0000FFu), 0, 0, 2, 2);
  // States the scene leaves open are closed by EndScene.
  c.SaveState();
  c.ScaleTransform(3, 3);
  c.IntersectClip(TRectF{0, 0, 1, 1});
  c.EndScene();
  EXPECT_EQ(PixelAt(surface.get(), 5, 5), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(surface.get(), 4, 4), 0u);
  cairo_matrix_t m;
  cairo_get_matrix(cr.get(), &m);
  EXPECT_EQ(m.xx, 1);
  EXPECT_EQ(m.x0, 5);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr.get(), &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2 - x1, 20);
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
}

TEST(CairoCanvas, DrawsIntoTheScenesBitmapAndBlursIt) {
  // As a shadow is made: a scene on a bitmap, whose native canvas is its surface.
  std::unique_ptr<THtBitmap> bmp = CairoCanvasClass().CreateBitmap(30, 30, true);
  bmp->FillRect({0, 0, 30, 30}, 0xFF00FF00u);
  std::unique_ptr<THtCanvas> c = CairoCanvasClass().CreateCanvas();
  THtCanvasScene scene;
  scene.Init({0, 0, 30, 30}, bmp->Canvas());
  scene.Bitmap = bmp.get();
  c->BeginScene(scene);
  c->FillRectangle(c->GetBrush(0xFF000000u), 10, 10, 10, 10);
  c->BlurRect({0, 0, 30, 30}, nullptr, 3);
  c->EndScene();
  auto* surface = static_cast<cairo_surface_t*>(bmp->Canvas());
  EXPECT_EQ(PixelAt(surface, 0, 0), 0u);  // the bitmap scene starts transparent
  const uint32_t edge = PixelAt(surface, 8, 15);
  EXPECT_GT(edge >> 24, 0u);  // the blur spread the square
  EXPECT_LT(edge >> 24, 255u);
  const uint32_t centre = PixelAt(surface, 15, 15);
  EXPECT_GT(centre >> 24, edge >> 24);
  EXPECT_EQ(centre & 0xFFFFFF, 0u);  // black, premultiplied
  // Drawn back onto another canvas.
  Scene s(30, 30);
  s.Canvas.DrawBitmap(bmp.get(), TRectF{0, 0, 30, 30}, TRect{0, 0, 30, 30}, 1);
  s.Canvas.EndScene();
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 15, 15), centre);
}

TEST(CairoCanvas, LinearGradientRunsOverTheShape) {
  Scene s(100, 10);
  THtCanvasCairo& c = s.Canvas;
  std::unique_ptr<THtBrush> b = CairoCanvasClass().CreateGradientBrush(
      TRectF{0, 0, 100, 10}, 0xFFFF0000u, 0xFF0000FFu, 90, TRectF{0, 0, 100, 10});
  b->SetGradientColors({0, 1}, {0xFFFF0000u, 0xFF0000FFu});
  c.FillRectangle(b.get(), 0, 0, 100, 10);
  c.EndScene();
  const uint32_t left = PixelAt(c.Surface(), 0, 5), right = PixelAt(c.Surface(), 99, 5),
                 mid = PixelAt(c.Surface(), 50, 5);
  EXPECT_GT((left >> 16) & 0xFF, 240u) << std::hex << left;
  EXPECT_LT(left & 0xFF, 15u) << std::hex << left;
  EXPECT_GT(right & 0xFF, 240u) << std::hex << right;
  EXPECT_NEAR(double((mid >> 16) & 0xFF), 127, 8) << std::hex << mid;
}

TEST(CairoCanvas, PicturesBecomePremultipliedSurfaces) {
  THtBitmapData data(2, 1, 32);
  data.SetPixel(0, 0, 0x80FF0000u);  // half-transparent red (ARGB)
  data.SetPixel(1, 0, 0xFF00FF00u);
  const TCairoPtr<cairo_surface_t> s = SurfaceFromBitmapData(data);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PixelAt(s.get(), 0, 0), 0x80800000u);
  EXPECT_EQ(PixelAt(s.get(), 1, 0), 0xFF00FF00u);

  TBytes png;
  ASSERT_TRUE(EncodePNGBytes(data, png));
  std::unique_ptr<THtImage> image = CairoCanvasClass().CreateImage();
  image->SetData(png, false);
  ASSERT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->Width, 2);
  Scene sc(4, 2);
  sc.Canvas.DrawImage(image.get(), TRectF{0, 0, 4, 2}, 1);
  sc.Canvas.EndScene();
  EXPECT_EQ(PixelAt(sc.Canvas.Surface(), 3, 1), 0xFF00FF00u);

  std::unique_ptr<THtImage> bad = CairoCanvasClass().CreateImage();
  bad->SetData(TBytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, false);
  EXPECT_FALSE(bad->IsLoaded());
  Scene sc2(4, 2);
  sc2.Canvas.DrawImage(bad.get(), TRectF{0, 0, 4, 2}, 1);  // nothing, no crash
}

TEST(CairoCanvas, AnswersPointsInAndOnPaths) {
  const THtCanvasCairoClass& k = CairoCanvasClass();
  std::unique_ptr<THtPath> p = k.CreatePath(false);
  p->AddEllipse(0, 0, 20, 10);
  EXPECT_TRUE(k.PointInPath(10, 5, p.get()));
  EXPECT_FALSE(k.PointInPath(1, 1, p.get()));
  EXPECT_TRUE(k.PointOnPath(20, 5, p.get(), 2));
  EXPECT_FALSE(k.PointOnPath(10, 5, p.get(), 2));
  std::unique_ptr<THtPath> r = k.CreatePath(false);
  r->AddRectangle(0, 0, 10, 10);
  r->AddRectangle(2, 2, 6, 6);  // even-odd: a hole
  EXPECT_FALSE(k.PointInPath(5, 5, r.get()));
  EXPECT_TRUE(k.PointInPath(1, 5, r.get()));
}

TEST(CairoCanvas, StrokesRectanglesInsideTheirEdges) {
  Scene s(20, 20);
  s.Canvas.DrawRectangle(s.Canvas.GetPen(0xFF000000u, 2), 2, 2, 10, 10);
  s.Canvas.EndScene();
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 2, 2), 0xFF000000u);
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 11, 11), 0xFF000000u);
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 12, 12), 0u);
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 1, 1), 0u);
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 6, 6), 0u);
}

TEST(CairoCanvas, MeasuresTextWithLetterSpacingAndCaches) {
  const THtCanvasCairoClass& k = CairoCanvasClass();
  const std::unique_ptr<THtFontCollection> fonts = k.CreateFontCollection();
  const std::unique_ptr<THtFont> f = k.CreateFont(fonts.get(), u"DejaVu Sans", 16, THtFontStyles());
  const float w = k.MeasureString(u"Hello", f.get(), THtTextStyle(), 1, 1, -1);
  EXPECT_GT(w, 30);
  EXPECT_LT(w, 50);
  THtTextStyle spaced;
  spaced.LetterSpacing = 2;
  EXPECT_FLOAT_EQ(k.MeasureString(u"Hello", f.get(), spaced, 1, 1, -1), w + 10);
  EXPECT_EQ(f->CachedWidthCount() > 0, true);
  // A part of the string, and ranges outside it.
  EXPECT_FLOAT_EQ(k.MeasureString(u"xxHello", f.get(), THtTextStyle(), 1, 3, 5), w);
  EXPECT_EQ(k.MeasureString(u"Hello", f.get(), THtTextStyle(), 1, 9, 2), 0);
  EXPECT_EQ(k.MeasureString(u"Hello", f.get(), THtTextStyle(), 1, 0, 2), 0);
  EXPECT_FLOAT_EQ(k.MeasureString(u"Hello", f.get(), THtTextStyle(), 1, 1, 99), w);
  // Whole-pixel vertical metrics, as the layout stacks lines.
  EXPECT_EQ(f->Ascent, std::round(f->Ascent));
  EXPECT_EQ(f->LineHeight, std::round(f->LineHeight));
  EXPECT_GT(f->Ascent, f->Descent);
}

TEST(CairoCanvas, DrawsTextWithinItsLine) {
  const std::unique_ptr<THtFontCollection> fonts = CairoCanvasClass().CreateFontCollection();
  const std::unique_ptr<THtFont> f =
      CairoCanvasClass().CreateFont(fonts.get(), u"DejaVu Sans", 16, THtFontStyles());
  Scene s(60, 40);
  THtTextStyle st;
  st.Color = 0xFF000000u;
  s.Canvas.DrawString(u"HHH", TRectF{10, 10, 60, 10 + f->LineHeight}, f.get(), st, 1, -1);
  s.Canvas.EndScene();
  int inkTop = 100, inkBottom = -1, inkLeft = 100;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if ((PixelAt(s.Canvas.Surface(), x, y) >> 24) > 128) {
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
        inkLeft = std::min(inkLeft, x);
      }
  // The capitals stand on the baseline, the font's ascent below the line's top.
  EXPECT_EQ(inkBottom, int(10 + f->Ascent) - 1);
  EXPECT_GE(inkTop, 10);
  EXPECT_GE(inkLeft, 10);
  EXPECT_LE(inkLeft, 13);
}

TEST(CairoCanvas, AProgramWithItLoadsNoWidgetToolkit) {
  // This test program links the engine and the Cairo canvas only.
  const std::string libs = httest::LinkedLibraries();
  EXPECT_NE(libs.find("libcairo"), std::string::npos) << libs;
  EXPECT_NE(libs.find("libpangocairo"), std::string::npos) << libs;
  EXPECT_EQ(libs.find("libQt"), std::string::npos) << libs;
  EXPECT_EQ(libs.find("libwx"), std::string::npos) << libs;
}

TEST(CairoCanvas, AnswersLikeTheOtherScreenCanvas) {
  const THtCanvasFlags f = CairoCanvasClass().GetFlags();
  EXPECT_TRUE(f.contains(THtCanvasFlag::hcfCacheTextWidth));
  EXPECT_TRUE(f.contains(THtCanvasFlag::hcfSupportsSimpleLayouts));
  EXPECT_NE(DefaultCanvasClass, &CairoCanvasClass());
  EXPECT_EQ(CairoCanvasClass().CreateCanvas()->ClassType(), &CairoCanvasClass());
}

}  // namespace

namespace {

using namespace ht;

// Alpha of an ARGB32 pixel.
uint32_t Alpha(cairo_surface_t* S, int X, int Y) {
  return PixelAt(S, X, Y) >> 24;
}

struct TFontFixture {
  std::unique_ptr<THtFontCollection> Fonts = CairoCanvasClass().CreateFontCollection();
  std::unique_ptr<THtFont> Font(float Px, THtFontStyles Style = {}) {
    return CairoCanvasClass().CreateFont(Fonts.get(), u"DejaVu Sans", Px, Style);
  }
};

// The columns of row Y with ink (alpha over 64) between X1 and X2.
int InkedColumns(cairo_surface_t* S, int Y, int X1, int X2) {
  int n = 0;
  for (int x = X1; x < X2; ++x) n += Alpha(S, x, Y) > 64;
  return n;
}

}  // namespace

TEST(CairoCanvas, DrawsCheckBoxesRadiosAndButtonsItself) {
  struct Case {
    bool Checked, HOver, Disabled;
    uint32_t Frame;  // the frame's pixel at (1, 6)
    bool Tick;
  };
  const Case cases[] = {
      {false, false, false, 0xFF000000u, false},
      {true, false, false, 0xFF000000u, true},
      {true, true, false, 0xFF000050u, true},
      {false, true, true, 0xFFAAAAAAu, false},  // disabled wins over hovered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Checked << c.HOver << c.Disabled);
    Scene s(13, 13);
    s.Canvas.DrawCheck({0, 0, 13, 13}, 96, c.Checked, false, c.HOver, c.Disabled);
    s.Canvas.EndScene();
    cairo_surface_t* out = s.Canvas.Surface();
    EXPECT_EQ(PixelAt(out, 1, 6), c.Frame);
    EXPECT_EQ(PixelAt(out, 0, 6), 0u);  // the frame lies inside the rectangle
    EXPECT_EQ(PixelAt(out, 6, 1), c.Frame);
    EXPECT_EQ(Alpha(out, 6, 7) > 128, c.Tick);  // the tick's corner at (6, 8)
  }
  Scene radio(13, 13);
  radio.Canvas.DrawRadio({0, 0, 13, 13}, 96, true, false, false, false);
  radio.Canvas.EndScene();
  EXPECT_EQ(PixelAt(radio.Canvas.Surface(), 5, 5), 0xFF000000u);  // the dot (3, 3, 4, 4)
  EXPECT_EQ(Alpha(radio.Canvas.Surface(), 11, 11), 0u);           // the circle is 10 wide
  EXPECT_GT(Alpha(radio.Canvas.Surface(), 5, 0), 0u);
  Scene unchecked(13, 13);
  unchecked.Canvas.DrawRadio({0, 0, 13, 13}, 96, false, false, false, false);
  unchecked.Canvas.EndScene();
  EXPECT_EQ(Alpha(unchecked.Canvas.Surface(), 5, 5), 0u);
  // Buttons: the two halves of the face's gradient, hard-stopped in the middle.
  for (const bool active : {false, true}) {
    Scene b(60, 24);
    b.Canvas.DrawButton({0, 0, 60, 24}, 96, false, active, false, false);
    b.Canvas.EndScene();
    EXPECT_EQ(PixelAt(b.Canvas.Surface(), 30, 6), active ? 0xFFE3F9FFu : 0xFFEEEEEEu);
    EXPECT_EQ(PixelAt(b.Canvas.Surface(), 30, 18), active ? 0xFFA5D0E5u : 0xFFDDDDDDu);
    EXPECT_LT(Alpha(b.Canvas.Surface(), 0, 0), 255u);  // rounded corners
  }
}

TEST(CairoCanvas, TakesTheBaseDirectionFromTheTextStyle) {
  TFontFixture fx;
  const std::unique_ptr<THtFont> f = fx.Font(16);
  auto* font = static_cast<THtFontCairo*>(f.get());
  // Where the Latin letter "a" lands in mixed text: the base direction, not the first strong
  // letter of the text, orders the runs.
  const auto latinAtRight = [&](const char16_t* Text, bool RTL) {
    const TCairoPtr<PangoLayout> l = CairoTextLayout(*font, Text, 0, RTL);
    const std::string utf8 = StringToUtf8(Text);
    PangoRectangle pos, logical;
    pango_layout_index_to_pos(l.get(), int(utf8.find('a')), &pos);
    pango_layout_get_extents(l.get(), nullptr, &logical);
    return pos.x > logical.width / 2;
  };
  EXPECT_TRUE(latinAtRight(u"مرحبا ab", false));
  EXPECT_FALSE(latinAtRight(u"ab مرحبا", false));
  EXPECT_TRUE(latinAtRight(u"ab مرحبا", true));
  EXPECT_FALSE(latinAtRight(u"مرحبا ab", true));
  // A right-to-left draw leaves the next left-to-right one as it was.
  Scene s(200, 30);
  THtTextStyle rtl;
  rtl.RTL = true;
  rtl.Color = 0xFF000000u;
  s.Canvas.DrawString(u"ab مرحبا", {0, 0, 200, 30}, f.get(), rtl, 1, -1);
  s.Canvas.EndScene();
  EXPECT_TRUE(latinAtRight(u"مرحبا ab", false));
  // Right-to-left text ends at the right edge of its box.
  EXPECT_GT(InkedColumns(s.Canvas.Surface(), 10, 150, 200), 0);
  EXPECT_EQ(InkedColumns(s.Canvas.Surface(), 10, 0, 100), 0);
}

TEST(CairoCanvas, DrawsDecorationLinesInTheirStyles) {
  TFontFixture fx;
  const std::unique_ptr<THtFont> f = fx.Font(20, THtFontStyles{THtFontStyle::hfsUnderline});
  auto* font = static_cast<THtFontCairo*>(f.get());
  const int y = int(std::round(font->Ascent + font->Underline));
  struct Case {
    TCSSTextDecorationStyle Style;
    int MinInk, MaxInk;  // inked columns of the underline's row, 100 wide
    int Rows;            // rows with ink in the underline's column 50 below the glyphs
  };
  const Case cases[] = {
      {TCSSTextDecorationStyle::tsSolid, 100, 100, 1},
      {TCSSTextDecorationStyle::tsDotted, 30, 70, 1},
      {TCSSTextDecorationStyle::tsDashed, 55, 80, 1},
      {TCSSTextDecorationStyle::tsDouble, 100, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Scene s(100, 40);
    THtTextStyle st;
    st.Color = 0x00000000u;  // the glyphs unseen: the line alone
    st.DecorationColor = 0xFF0000FFu;
    st.DecorationStyle = c.Style;
    s.Canvas.DrawString(u"xxxx", {0, 0, 100, font->LineHeight}, f.get(), st, 1, -1);
    s.Canvas.EndScene();
    cairo_surface_t* out = s.Canvas.Surface();
    const int ink = InkedColumns(out, y, 0, 100);
    EXPECT_GE(ink, c.MinInk);
    EXPECT_LE(ink, c.MaxInk);
    int rows = 0;
    for (int r = 0; r < 40; ++r)
      rows += Alpha(out, 50, r) > 64 && (r == 0 || Alpha(out, 50, r - 1) <= 64);
    EXPECT_EQ(rows, c.Rows);
  }
  // Struck-out text is struck through the middle of the small letters, in the text's colour.
  const std::unique_ptr<THtFont> struck = fx.Font(20, THtFontStyles{THtFontStyle::hfsStrikeOut});
  auto* sf = static_cast<THtFontCairo*>(struck.get());
  Scene s(100, 40);
  THtTextStyle st;
  st.Color = 0xFFFF0000u;
  s.Canvas.DrawString(u"    ", {0, 0, 100, sf->LineHeight}, struck.get(), st, 1, -1);
  s.Canvas.EndScene();
  const int sy = int(std::round(sf->Ascent - sf->Strike));
  EXPECT_EQ(InkedColumns(s.Canvas.Surface(), sy, 0, 100), 100);
  EXPECT_EQ(PixelAt(s.Canvas.Surface(), 50, sy), 0xFFFF0000u);
  EXPECT_LT(sy, int(sf->Ascent));
  EXPECT_GT(sy, int(sf->Ascent) - 12);
}

TEST(CairoCanvas, BlursTextShadowsWithinTheBitmapCap) {
  TFontFixture fx;
  const std::unique_ptr<THtFont> f = fx.Font(24);
  THtTextStyle st;
  st.Color = 0x00000000u;  // the shadow alone
  // Sharp: the text drawn offset, ink fully opaque somewhere.
  const auto maxAlpha = [&](float Blur, int& Spread) {
    Scene s(120, 60);
    s.Canvas.DrawTextShadow(u"HH", {10, 10, 110, 10 + f->LineHeight}, st, f.get(), 4, 4, Blur,
                            0xFF000000u);
    s.Canvas.EndScene();
    uint32_t m = 0;
    Spread = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) {
        const uint32_t a = Alpha(s.Canvas.Surface(), x, y);
        m = std::max(m, a);
        Spread += a > 0;
      }
    return m;
  };
  int sharpInk = 0, blurredInk = 0;
  EXPECT_EQ(maxAlpha(0, sharpInk), 255u);
  const uint32_t blurred = maxAlpha(8, blurredInk);
  EXPECT_GT(blurred, 0u);
  EXPECT_LT(blurred, 255u);
  EXPECT_GT(blurredInk, sharpInk);  // the blur spreads the shadow
  // A blur far past the cap draws the sharp shadow instead of a huge bitmap.
  int hugeInk = 0;
  EXPECT_EQ(maxAlpha(100000, hugeInk), 255u);
}

TEST(CairoCanvas, MeasuresSimpleTextAsItsPangoLayout) {
  // Text one font draws is shaped without the layout's itemizing; the widths are the layout's.
  TFontFixture fx;
  for (const char16_t* family : {u"DejaVu Sans", u"Liberation Serif"})
    for (const float px : {12.0f, 16.0f, 37.5f}) {
      const std::unique_ptr<THtFont> f =
          CairoCanvasClass().CreateFont(fx.Fonts.get(), family, px, THtFontStyles());
      auto* font = static_cast<THtFontCairo*>(f.get());
      for (const char16_t* text : {u"Hello", u"WAVE", u"AVAST Ty.", u"ffi fl", u"Привет, мир",
                                   u"a\u00A0b", u"4607001234567", u"مرحبا", u"x\u0301y"}) {
        SCOPED_TRACE(StringToUtf8(String(family) + u" " + text));
        const TCairoPtr<PangoLayout> l = CairoTextLayout(*font, text, 0);
        PangoRectangle logical;
        pango_layout_get_extents(l.get(), nullptr, &logical);
        EXPECT_NEAR(CairoCanvasClass().MeasureString(text, f.get(), THtTextStyle(), 1, 1, -1),
                    pango_units_to_double(logical.width), 0.01);
      }
    }
}

// A collection's fonts are found under the names they were added with, ignoring case; bytes
// fontconfig cannot read are no font, and the same bytes added twice are registered once.
TEST(CairoFonts, PrivateFontsRegisterOnceAndBadBytesAreNoFont) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(bytes.size(), 1000u);
  const std::unique_ptr<THtFontCollection> fonts = CairoCanvasClass().CreateFontCollection();
  auto* cairo = dynamic_cast<THtCairoFontCollection*>(fonts.get());
  ASSERT_NE(cairo, nullptr);
  const uint64_t before = ApplicationFontCount();
  fonts->AddFontStream(u"Doc Sans", bytes);
  fonts->AddFontStream(u"Again", bytes);
  fonts->AddFontStream(u"Broken", std::string(5000, 'x'));
  EXPECT_LE(ApplicationFontCount(), before + 1);
  String family;
  ASSERT_TRUE(cairo->PrivateFamily(u"doc sans", family));
  EXPECT_EQ(family, u"DejaVu Sans");
  EXPECT_TRUE(fonts->HasCustomFont(u"AGAIN"));
  EXPECT_FALSE(fonts->HasCustomFont(u"Broken"));
  EXPECT_FALSE(fonts->HasCustomFont(u"Missing"));
  // A font of the collection resolves to the private font's family.
  const std::unique_ptr<THtFont> f =
      CairoCanvasClass().CreateFont(fonts.get(), u"Doc Sans", 16, {});
  EXPECT_TRUE(static_cast<THtFontCairo*>(f.get())->Resolution.Family == u"DejaVu Sans");
  EXPECT_TRUE(static_cast<THtFontCairo*>(f.get())->Resolution.Found);
}

// The pixels of Text drawn at (4, 4) on a white 160 x 40 surface: by the canvas, or by the
// text's Pango layout itself.
static std::vector<uint32_t> TextPixels(THtFont* Font, StringView Text, bool ByLayout) {
  Scene s(160, 40);
  THtCanvasCairo& c = s.Canvas;
  c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, 160, 40);
  THtTextStyle st;
  st.Color = 0xFF000000u;
  if (ByLayout) {
    auto* f = static_cast<THtFontCairo*>(Font);
    const TCairoPtr<PangoLayout> l = CairoTextLayout(*f, Text, 0);
    cairo_set_source_rgba(c.Context(), 0, 0, 0, 1);
    cairo_move_to(c.Context(), 4,
                  4 + f->Ascent - pango_units_to_double(pango_layout_get_baseline(l.get())));
    ShowCairoLayout(c.Context(), l.get());
  } else {
    c.DrawString(Text, TRectF{4, 4, 156, 36}, Font, st, 1, -1);
  }
  c.EndScene();
  std::vector<uint32_t> px;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) px.push_back(PixelAt(c.Surface(), x, y));
  return px;
}

// Simple text is drawn from the glyphs HarfBuzz shaped (kept from one frame to the next), the
// rest by a Pango layout: either way the pixels are the layout's. A font that changes its style
// draws its new face, not the glyphs kept for the old one.
TEST(CairoCanvas, DrawsSimpleTextAsItsPangoLayout) {
  TFontFixture fx;
  for (const char16_t* family : {u"DejaVu Sans", u"Liberation Serif"}) {
    const std::unique_ptr<THtFont> f =
        CairoCanvasClass().CreateFont(fx.Fonts.get(), family, 16, THtFontStyles());
    for (const char16_t* text : {u"Hello", u"AVAST Ty.", u"ffi fl", u"Привет", u"مرحبا"}) {
      SCOPED_TRACE(StringToUtf8(String(family) + u" " + text));
      EXPECT_EQ(TextPixels(f.get(), text, false), TextPixels(f.get(), text, true));
    }
  }
  THtCanvasCairo c;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, 160, 40}, nullptr);
  const std::unique_ptr<THtFont> f =
      CairoCanvasClass().CreateFont(fx.Fonts.get(), u"DejaVu Sans", 16, THtFontStyles());
  const std::unique_ptr<THtFont> bold = CairoCanvasClass().CreateFont(
      fx.Fonts.get(), u"DejaVu Sans", 16, THtFontStyles{THtFontStyle::hfsBold});
  const auto draw = [&](THtFont* Font) {
    c.BeginScene(sc);
    THtTextStyle st;
    st.Color = 0xFF000000u;
    c.DrawString(u"Hello", TRectF{4, 4, 156, 36}, Font, st, 1, -1);
    c.EndScene();
    std::vector<uint32_t> px;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) px.push_back(PixelAt(c.Surface(), x, y));
    return px;
  };
  const std::vector<uint32_t> regular = draw(f.get());
  f->SetStyle(THtFontStyles{THtFontStyle::hfsBold});
  const std::vector<uint32_t> restyled = draw(f.get());
  EXPECT_NE(restyled, regular);
  EXPECT_EQ(restyled, draw(bold.get()));
}

namespace {

// The horizontal centre of the ink of a transparent scene's pixels (alpha-weighted).
double InkCentre(cairo_surface_t* S) {
  double sum = 0, weighted = 0;
  for (int y = 0; y < cairo_image_surface_get_height(S); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(S); ++x) {
      const double a = double(PixelAt(S, x, y) >> 24);
      sum += a;
      weighted += a * (x + 0.5);
    }
  return sum > 0 ? weighted / sum : -1;
}

// Text drawn from X on a transparent 100 x 30 scene: by DrawString, or (Outline) as the filled
// outlines of its layout's glyphs, which sit exactly where their positions put them.
double TextCentre(THtFont* Font, StringView Text, float X, bool Outline, float LetterSpacing = 0) {
  Scene s(100, 30);
  THtCanvasCairo& c = s.Canvas;
  THtTextStyle st;
  st.Color = 0xFF000000u;
  st.LetterSpacing = LetterSpacing;
  if (Outline) {
    auto* f = static_cast<THtFontCairo*>(Font);
    const TCairoPtr<PangoLayout> l = CairoTextLayout(*f, Text, LetterSpacing);
    cairo_set_source_rgba(c.Context(), 0, 0, 0, 1);
    cairo_move_to(c.Context(), X,
                  4 + f->Ascent - pango_units_to_double(pango_layout_get_baseline(l.get())));
    pango_cairo_layout_path(c.Context(), l.get());
    cairo_fill(c.Context());
  } else {
    c.DrawString(Text, TRectF{X, 4, 100, 30}, Font, st, 1, -1);
  }
  c.EndScene();
  return InkCentre(c.Surface());
}

}  // namespace

// Glyphs sit at their fractional positions to a quarter of a pixel, as on the Qt canvas, not
// on the whole pixels Cairo 1.16 puts glyph images on: text drawn from x = 4.25, 4.5 or 4.75 has
// its ink within a sixth of a pixel of its exact outline's (a whole-pixel glyph would be half a
// pixel off at 4.5) and about half a pixel right of the same text from 4, whether the glyphs come
// from the kept runs or from a Pango layout (letter spacing).
TEST(CairoCanvas, GlyphsSitAtTheirQuarterOfAPixel) {
  TFontFixture fx;
  const std::unique_ptr<THtFont> f = fx.Font(16);
  for (const float spacing : {0.0f, 1.5f})
    for (const char16_t* text : {u"l", u"Hil", u"Привет"}) {
      SCOPED_TRACE(StringToUtf8(String(text)) + " spacing " + std::to_string(spacing));
      double at[5];
      for (int i = 0; i < 5; ++i) {
        const float x = 4 + 0.25f * float(i);
        at[i] = TextCentre(f.get(), text, x, false, spacing);
        ASSERT_GT(at[i], 0);
        EXPECT_NEAR(at[i], TextCentre(f.get(), text, x, true, spacing), 1.0 / 6) << x;
      }
      // Whole-pixel glyphs would move 0 or 1 from 4 to 4.5.
      EXPECT_GT(at[2] - at[0], 0.3);
      EXPECT_LT(at[2] - at[0], 0.7);
      EXPECT_NEAR(at[4] - at[0], 1.0, 0.01);
    }
}

// Without antialiasing an edge at half a pixel goes to the next pixel, as on the Qt canvas and
// in browsers: a box from 10.5 to 20.5 fills pixels 11 to 20, both for a fill and a pen's
// stroke; other edges keep their pixels.
TEST(CairoCanvas, AliasedEdgesAtHalfPixelsGoToTheNextPixel) {
  struct TCase {
    float Top, Height;
    int First, Last;  // the rows filled
  };
  const TCase cases[] = {{10.5f, 10, 11, 20},
                         {10, 10, 10, 19},
                         {10.25f, 10, 10, 19},
                         {10.75f, 10, 11, 20},
                         {9.5f, 1, 10, 10}};
  for (const TCase& k : cases)
    for (const bool stroke : {false, true}) {
      SCOPED_TRACE(std::to_string(k.Top) + (stroke ? " stroke" : " fill"));
      Scene s(30, 30);
      THtCanvasCairo& c = s.Canvas;
      c.SetSmoothingMode(false);
      if (stroke) {
        THtPen* pen = c.GetPen(0xFF000000u, k.Height);
        c.DrawLine(pen, 5, k.Top + k.Height / 2, 25, k.Top + k.Height / 2);
      } else {
        c.FillRectangle(c.GetBrush(0xFF000000u), 5, k.Top, 20, k.Height);
      }
      c.EndScene();
      for (int y = 0; y < 30; ++y)
        EXPECT_EQ(PixelAt(c.Surface(), 15, y) >> 24, y >= k.First && y <= k.Last ? 255u : 0u)
            << "row " << y;
    }
}

// A rounded rectangle's stroke lies inside the rectangle, as a plain one's does: a 4-pixel pen
// on the box 10..50 x 10..40 inks the rows 10 to 13 at the middle of the top side and nothing
// above them, and nothing left of column 10; radii larger than half the box make a pill.
TEST(CairoCanvas, RoundedRectangleStrokesStayInsideTheBox) {
  for (const float radius : {8.0f, 100.0f}) {
    SCOPED_TRACE(radius);
    Scene s(60, 50);
    THtCanvasCairo& c = s.Canvas;
    THtPen* pen = c.GetPen(0xFF000000u, 4);
    c.RoundRect(pen, TRectF{10, 10, 50, 40}, radius, radius);
    c.EndScene();
    for (int y = 0; y < 10; ++y) EXPECT_EQ(PixelAt(c.Surface(), 30, y) >> 24, 0u) << y;
    for (int y = 10; y < 14; ++y) EXPECT_GE(PixelAt(c.Surface(), 30, y) >> 24, 200u) << y;
    EXPECT_EQ(PixelAt(c.Surface(), 30, 15) >> 24, 0u);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(c.Surface(), x, 25) >> 24, 0u) << x;
    EXPECT_GE(PixelAt(c.Surface(), 11, 25) >> 24, 200u);
  }
}
