// The Qt canvas drawing on QImage scenes: what a person would see, checked by pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <filesystem>

#include "canvas/meta_list.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"
#include "platform/qt/qt_layout_services.h"
#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;

// A bitmap scene of W x H on a fresh canvas.
struct BitmapScene {
  THtBitmapFMX bmp;
  THtCanvasFMX canvas;
  BitmapScene(int w, int h) : bmp(w, h, false) {
    httest::TestApp();
    THtCanvasScene s;
    s.Init({0, 0, w, h}, nullptr);
    s.Bitmap = &bmp;
    canvas.BeginScene(s);
  }
  const QImage& End() {
    canvas.EndScene();
    return bmp.Bitmap;
  }
};

QRgb At(const QImage& img, int x, int y) {
  return img.pixelColor(x, y).rgba();
}

// The columns and rows holding any pixel darker than mid-grey on white.
QRect Ink(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixelColor(x, y).rgb()) < 128 && img.pixelColor(x, y).alpha() > 128)
        r = r.united(QRect(x, y, 1, 1));
  return r;
}

TEST(QtCanvas, StartUpInstallsTheQtDescriptor) {
  EXPECT_EQ(DefaultCanvasClass, &CanvasFMXClass());
  const THtCanvasFlags f = CanvasFMXClass().GetFlags();
  EXPECT_TRUE(f.contains(THtCanvasFlag::hcfCacheTextWidth));
  EXPECT_TRUE(f.contains(THtCanvasFlag::hcfSupportsSimpleLayouts));
  EXPECT_FALSE(f.contains(THtCanvasFlag::hcfNeedBuffer));
  EXPECT_EQ(CanvasFMXClass().PrintCanvasClass(), &MetaCanvasFMXClass());
  // The recording canvas measures and makes its objects with the Qt class.
  EXPECT_EQ(MetaCanvasFMXClass().RefCanvas(), &CanvasFMXClass());
}

// A font-family list falls through the names that are not installed: a family Qt lists
// and a name fontconfig binds to a metric-compatible family are installed, a name it
// only substitutes is not.
TEST(QtCanvas, HasFontKnowsInstalledFamiliesAndMetricAliases) {
  httest::TestApp();
  const THtCanvasClass& c = CanvasFMXClass();
  for (const char16_t* name : {u"DejaVu Sans", u"dejavu sans", u"Liberation Serif", u"Arial",
                               u"Times New Roman", u"Courier New", u"Calibri", u"Cambria",
                               u"Helvetica", u"Arial Bold", u"Calibri Light", u"DejaVu Sans Bold"})
    EXPECT_TRUE(c.HasFont(name)) << httest::U8(name);
  for (const char16_t* name :
       {u"Segoe UI", u"Tahoma", u"Verdana", u"No Such Family", u"Segoe UI Bold", u"sans-serif"})
    EXPECT_FALSE(c.HasFont(name)) << httest::U8(name);
}

TEST(QtCanvas, RectangleStrokeLiesInsideTheRectangle) {
  BitmapScene s(110, 60);
  s.canvas.SetSmoothingMode(false);
  s.canvas.DrawRectangle(s.canvas.GetPen(0xFFFF0000, 4), 0, 0, 100, 50);
  const QImage& img = s.End();
  // A 4-px stroke centred on (2, 2, 98, 48) covers 0 .. 4 and 96 .. 100.
  for (int x : {0, 3, 96, 99}) EXPECT_EQ(At(img, x, 25), 0xFFFF0000u) << x;
  for (int x : {4, 50, 95, 100, 105}) EXPECT_EQ(qAlpha(At(img, x, 25)), 0) << x;
  EXPECT_EQ(At(img, 50, 0), 0xFFFF0000u);
  EXPECT_EQ(At(img, 50, 49), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(At(img, 50, 50)), 0);
}

TEST(QtCanvas, RoundRectRadiiAreClampedToHalfTheSize) {
  auto draw = [](float rx, float ry) {
    BitmapScene s(120, 60);
    s.canvas.RoundRect(s.canvas.GetPen(0xFF0000FF, 2), {10, 10, 110, 50}, rx, ry);
    return s.End();
  };
  const QImage clamped = draw(50, 20);
  EXPECT_EQ(draw(500, 300), clamped);
  EXPECT_NE(draw(10, 10), clamped);
}

TEST(QtCanvas, ClearBlendsOnAWindowAndReplacesOnABitmap) {
  httest::TestApp();
  QImage window(40, 30, QImage::Format_ARGB32_Premultiplied);
  window.fill(QColor(0, 0, 255));
  {
    QPainter p(&window);
    THtCanvasFMX c;
    THtCanvasScene s;
    s.Init({0, 0, 40, 30}, &p);
    c.BeginScene(s);
    c.Clear(0x80FFFFFF);
    c.EndScene();
  }
  const QColor blended = window.pixelColor(20, 15);
  EXPECT_NEAR(blended.red(), 128, 2);
  EXPECT_EQ(blended.blue(), 255);
  EXPECT_EQ(blended.alpha(), 255);

  BitmapScene b(40, 30);
  b.canvas.FillRectangle(b.canvas.GetBrush(0xFF0000FF), 0, 0, 40, 30);
  b.canvas.Clear(0);  // nothing
  EXPECT_EQ(At(b.bmp.Bitmap, 5, 5), 0xFF0000FFu);
  b.canvas.Clear(0x80FFFFFF);
  const QImage& img = b.End();
  EXPECT_EQ(img.pixelColor(5, 5).alpha(), 128);
  EXPECT_EQ(img.pixelColor(5, 5).red(), 255);
}

TEST(QtCanvas, RestoreWithoutSaveRaises) {
  BitmapScene s(10, 10);
  s.canvas.SaveState();
  s.canvas.RestoreState();
  try {
    s.canvas.RestoreState();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Restore from empty FMX state stack");
  }
  s.End();
}

TEST(QtCanvas, ScrolledBackBufferRepaintsOnlyTheUncoveredStrip) {
  httest::TestApp();
  THtBitmapFMX bmp(100, 100, false);
  THtCanvasFMX c;
  auto scene = [&](float scrollY) {
    THtCanvasScene s;
    s.Init({0, 0, 100, 100}, nullptr);
    s.Bitmap = &bmp;
    s.ScrollY = scrollY;
    c.BeginScene(s);
    return c.Scene.Rects();
  };
  // Rows of distinct colours.
  scene(0);
  for (int y = 0; y < 100; ++y)
    c.FillRectangle(c.GetBrush(0xFF000000u | uint32_t(y * 2)), 0, float(y), 100, 1);
  c.EndScene();
  // The first scrolled scene makes the back buffer, moves nothing, repaints all
  // and keeps the picture.
  EXPECT_TRUE(scene(10).empty());
  c.EndScene();
  EXPECT_EQ(At(bmp.Bitmap, 50, 30), 0xFF000000u | 60u);
  // The next one moves the picture 10 pixels up; only the bottom strip repaints.
  const std::vector<TRect> rects = scene(10);
  c.EndScene();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].Top, 89);
  EXPECT_EQ(rects[0].Bottom, 100);
  EXPECT_EQ(rects[0].Left, 0);
  EXPECT_EQ(rects[0].Right, 100);
  EXPECT_EQ(At(bmp.Bitmap, 50, 20), 0xFF000000u | 60u);
  EXPECT_EQ(At(bmp.Bitmap, 50, 0), 0xFF000000u | 20u);
}

std::unique_ptr<THtImage> RedPng(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor(255, 0, 0));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  auto image = CanvasFMXClass().CreateImage();
  image->SetData(TBytes(bytes.begin(), bytes.end()), false);
  return image;
}

TEST(QtCanvas, DrawImageInsideACircularClipPaintsOnlyTheCircle) {
  BitmapScene s(100, 100);
  auto image = RedPng(20, 20);
  ASSERT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->Width, 20);
  auto circle = s.canvas.NewPath(true);
  circle->AddEllipse(0, 0, 100, 100);
  s.canvas.SaveState();
  s.canvas.IntersectClip(circle.get());
  s.canvas.DrawImage(image.get(), {0, 0, 100, 100}, 1);
  s.canvas.RestoreState();
  EXPECT_EQ(At(s.bmp.Bitmap, 50, 50), 0xFFFF0000u);
  EXPECT_EQ(At(s.bmp.Bitmap, 50, 2), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(At(s.bmp.Bitmap, 3, 3)), 0);
  EXPECT_EQ(qAlpha(At(s.bmp.Bitmap, 96, 96)), 0);
  // After the restore the image draws as a plain rectangle again.
  s.canvas.DrawImage(image.get(), {0, 0, 10, 10}, 1);
  const QImage& img = s.End();
  EXPECT_EQ(At(img, 3, 3), 0xFFFF0000u);
}

TEST(QtCanvas, SceneScaleAndTransformsMapToPixels) {
  httest::TestApp();
  THtBitmapFMX bmp(60, 60, false);
  THtCanvasFMX c;
  THtCanvasScene s;
  s.Init({0, 0, 60, 60}, nullptr);
  s.Bitmap = &bmp;
  s.Scale = 2;
  c.BeginScene(s);
  c.SaveState();
  c.TranslateTransform(10, 0);
  c.FillRectangle(c.GetBrush(0xFF00FF00), 0, 0, 5, 5);  // pixels 20 .. 30
  c.RestoreState();
  c.FillRectangle(c.GetBrush(0xFF0000FF), 0, 20, 5, 5);  // pixels 0 .. 10, 40 .. 50
  c.EndScene();
  EXPECT_EQ(At(bmp.Bitmap, 25, 5), 0xFF00FF00u);
  EXPECT_EQ(qAlpha(At(bmp.Bitmap, 31, 5)), 0);
  EXPECT_EQ(At(bmp.Bitmap, 5, 45), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(At(bmp.Bitmap, 5, 39)), 0);
}

// ---------------------------------------------------------------------------
// Text

struct Fonts {
  std::unique_ptr<THtFontCollection> col;
  Fonts() {
    httest::TestApp();
    col = CanvasFMXClass().CreateFontCollection();
  }
  THtFontFMX* Get(StringView family, float size, THtFontStyles st = {}) {
    return static_cast<THtFontFMX*>(col->GetFont(family, size, st));
  }
};

QImage DrawText(StringView text, THtFont* f, const THtTextStyle& ts, int w = 200, int h = 60) {
  BitmapScene s(w, h);
  s.canvas.FillRectangle(s.canvas.GetBrush(0xFFFFFFFF), 0, 0, float(w), float(h));
  s.canvas.DrawString(text, {10, 10, float(w), float(h)}, f, ts, 1, -1);
  return s.End();
}

TEST(QtText, LetterSpacingWidensMeasureAndDrawing) {
  Fonts fonts;
  THtFontFMX* f = fonts.Get(u"Arial", 20);
  THtTextStyle plain, spaced;
  plain.Color = spaced.Color = 0xFF000000;
  spaced.LetterSpacing = 2;
  const float w0 = CanvasFMXClass().MeasureString(u"abc", f, plain, 1, 1, -1);
  const float w1 = CanvasFMXClass().MeasureString(u"abc", f, spaced, 1, 1, -1);
  EXPECT_GT(w0, 20);
  EXPECT_NEAR(w1 - w0, 6, 0.01);
  // The cached width serves the second measurement and still gets the spacing.
  EXPECT_NEAR(CanvasFMXClass().MeasureString(u"abc", f, spaced, 1, 1, -1), w1, 0.001);
  // Drawn, each letter moves by the spacing: the last one by 4 px, and the word's
  // advance (ink plus the trailing spacing) by 6.
  const QRect i0 = Ink(DrawText(u"abc", f, plain)), i1 = Ink(DrawText(u"abc", f, spaced));
  EXPECT_EQ(i1.left(), i0.left());
  EXPECT_NEAR(i1.right() - i0.right(), 4, 1);
}

TEST(QtText, TextCutByAnEllipsisEndsInOneWithinItsRectangle) {
  Fonts fonts;
  THtFontFMX* f = fonts.Get(u"Arial", 20);
  THtTextStyle clip, ellipsis;
  clip.Color = ellipsis.Color = 0xFF000000;
  ellipsis.Overflow = TCSSTextOverflow::toEllipsis;
  const TRectF r{10, 10, 80, 50};
  auto draw = [&](StringView Text, const THtTextStyle& Ts) {
    BitmapScene s(200, 60);
    s.canvas.FillRectangle(s.canvas.GetBrush(0xFFFFFFFF), 0, 0, 200, 60);
    s.canvas.DrawString(Text, r, f, Ts, 1, -1);
    return s.End().copy();
  };
  const String longText = u"WWWWWWWWWWWW";
  const QRect clipped = Ink(draw(longText, clip));
  const QImage cut = draw(longText, ellipsis);
  const QRect inked = Ink(cut);
  EXPECT_GT(clipped.right(), 150);  // without: the text runs on past the rectangle
  EXPECT_LT(inked.right(), 80);
  EXPECT_GT(inked.right(), 60);
  // The end is the ellipsis: dots on the baseline, nothing at the letters' height.
  const int baseline = int(std::lround(10 + f->Ascent));
  bool dotsLow = false, tallInk = false;
  for (int x = inked.right() - 4; x <= inked.right(); ++x)
    for (int y = 0; y < 60; ++y)
      if (qGray(cut.pixel(x, y)) < 128) {
        if (y >= baseline - 4) dotsLow = true;
        if (y < baseline - 6) tallInk = true;
      }
  EXPECT_TRUE(dotsLow);
  EXPECT_FALSE(tallInk);
  // Text that fits is drawn as it is.
  EXPECT_EQ(draw(u"WW", ellipsis), draw(u"WW", clip));
  // A recording of the cut text played to the canvas draws the same.
  THtMetaCanvasFMX rec;
  rec.FontCollection = fonts.col.get();
  rec.BeginPaging(100, 50, 96, TCSSOrientation::coPortrait);
  rec.FillRectangle(rec.GetBrush(0xFFFFFFFF), 0, 0, 200, 60);
  rec.DrawString(longText, r, f, ellipsis, 1, -1);
  rec.EndPaging();
  BitmapScene played(200, 60);
  rec.PageMeta(0)->Meta->Play(played.canvas, 1);
  EXPECT_EQ(played.End(), cut);
}

TEST(QtText, UnderlinedSpacesDrawOnlyTheUnderline) {
  Fonts fonts;
  THtTextStyle ts;
  ts.Color = ts.DecorationColor = 0xFF000000;
  THtFontFMX* plain = fonts.Get(u"Arial", 20);
  EXPECT_TRUE(Ink(DrawText(u"    ", plain, ts)).isNull());
  THtFontFMX* under = fonts.Get(u"Arial", 20, THtFontStyles{THtFontStyle::hfsUnderline});
  const QRect ink = Ink(DrawText(u"    ", under, ts));
  ASSERT_FALSE(ink.isNull());
  EXPECT_LE(ink.height(), under->UnderlineHeight + 1);
  EXPECT_GT(ink.top(), 10 + under->Ascent - 1);
  EXPECT_GE(ink.width(), 150);  // across the rectangle
}

TEST(QtText, FamiliesResolveToInstalledSubstitutes) {
  Fonts fonts;
  THtFontFMX* helv = fonts.Get(u"Helvetica", 16);
  EXPECT_EQ(httest::U8(helv->Resolution.Family), "Arial");
  EXPECT_EQ(QFontInfo(helv->Font).family().toStdString(), "Liberation Sans");
  THtFontFMX* arial = fonts.Get(u"Arial", 16);
  EXPECT_EQ(QFontInfo(arial->Font).family().toStdString(), "Liberation Sans");
  // The same metrics as Arial's substitute, never an empty glyph box.
  EXPECT_FLOAT_EQ(CanvasFMXClass().MeasureString(u"Hamburg", helv, {}, 1, 1, -1),
                  CanvasFMXClass().MeasureString(u"Hamburg", arial, {}, 1, 1, -1));
  const TFontResolution r = ResolveFontFamily(u"Liberation Serif Bold Italic", nullptr);
  EXPECT_EQ(httest::U8(r.Family), "Liberation Serif");
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(r.Italic);
  EXPECT_EQ(r.Weight, 700);
  THtFontFMX* bi = fonts.Get(u"Liberation Serif Bold Italic", 16);
  EXPECT_TRUE(QFontInfo(bi->Font).italic());
  EXPECT_EQ(QFontInfo(bi->Font).weight(), 700);
  // A metric alias with a style word: Arial's installed equal in bold.
  const TFontResolution ab = ResolveFontFamily(u"Arial Bold", nullptr);
  EXPECT_EQ(httest::U8(ab.Family), "Arial");
  EXPECT_TRUE(ab.Found);
  EXPECT_EQ(ab.Weight, 700);
  THtFontFMX* arialBold = fonts.Get(u"Arial Bold", 16);
  EXPECT_EQ(QFontInfo(arialBold->Font).family().toStdString(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(arialBold->Font).weight(), 700);
  const TFontResolution mono = ResolveFontFamily(u"monospace", nullptr);
  EXPECT_EQ(httest::U8(mono.Family), "Courier New");
}

// "Narrow" after an installed family asks for a condensed face of it: a family
// without one draws at its own width (Qt would otherwise squeeze the normal
// face), one with condensed faces keeps the stretch.
TEST(QtText, NarrowNeedsACondensedFace) {
  Fonts fonts;
  THtFontFMX* arial = fonts.Get(u"Arial", 16);
  THtFontFMX* narrow = fonts.Get(u"Arial Narrow", 16);
  EXPECT_EQ(narrow->Resolution.Stretch, 100);
  EXPECT_FLOAT_EQ(CanvasFMXClass().MeasureString(u"2000123456789", narrow, {}, 1, 1, -1),
                  CanvasFMXClass().MeasureString(u"2000123456789", arial, {}, 1, 1, -1));
  const TFontResolution dejavu = ResolveFontFamily(u"DejaVu Sans Narrow", nullptr);
  EXPECT_EQ(httest::U8(dejavu.Family), "DejaVu Sans");
  EXPECT_EQ(dejavu.Stretch, 75);
}

TEST(QtText, MetricsAndMeasuringAgree) {
  Fonts fonts;
  THtFontFMX* f = fonts.Get(u"Times New Roman", 32);
  EXPECT_GT(f->Ascent, 20);
  EXPECT_GT(f->Descent, 3);
  EXPECT_GE(f->LineHeight, f->Ascent + f->Descent - 0.01);
  EXPECT_GT(f->SpaceWidth, 4);
  EXPECT_LT(f->MinCharWidth, f->FixedCharWidth);
  // Parts of a string measure as the substring does.
  const float whole = CanvasFMXClass().MeasureString(u"ab cd", f, {}, 1, 4, 2);
  EXPECT_FLOAT_EQ(whole, CanvasFMXClass().MeasureString(u"cd", f, {}, 1, 1, -1));
  EXPECT_EQ(CanvasFMXClass().MeasureString(u"abc", f, {}, 1, 4, -1), 0);
  EXPECT_EQ(CanvasFMXClass().MeasureString(u"abc", f, {}, 1, 9, 2), 0);
}

// The normal line height is whole pixels, the sum of the face's ascent,
// descent and line gap each rounded at the font's size, as Chromium gives
// them: Liberation Sans (Arial) is 18 px high at 16 px (14 + 3 + 1), 14 at 12
// and 26 at 22, not 18.41, 13.8 and 25.3; Carlito (Calibri) takes its 11, 4 and 3
// at 15 px from the face's horizontal header, not from its Windows metrics.
TEST(QtText, NormalLineHeightIsTheSumOfTheRoundedMetrics) {
  Fonts fonts;
  struct Case {
    const char16_t* Family;
    float Size;
    float Ascent, Descent, LineHeight;
  } cases[] = {{u"Arial", 16, 14, 3, 18},           {u"Arial", 12, 11, 3, 14},
               {u"Arial", 22, 20, 5, 26},           {u"Arial", 10.6667f, 10, 2, 12},
               {u"Liberation Serif", 16, 14, 3, 18}, {u"DejaVu Sans", 16, 15, 4, 19},
               {u"Liberation Mono", 13, 11, 4, 15},  {u"Carlito", 15, 11, 4, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Family) + " " + std::to_string(c.Size));
    THtFontFMX* f = fonts.Get(c.Family, c.Size);
    EXPECT_EQ(f->Ascent, c.Ascent);
    EXPECT_EQ(f->Descent, c.Descent);
    EXPECT_EQ(f->LineHeight, c.LineHeight);
    EXPECT_EQ(fonts.Get(c.Family, c.Size, THtFontStyles{THtFontStyle::hfsBold})->LineHeight,
              c.LineHeight);
  }
}

// Qt makes its font engines at whole pixel sizes; a label's 8 pt (10.67 px) or
// 11 pt text must still measure and draw at its own size, not at 11 or 15 px.
TEST(QtText, FractionalSizesMeasureAndDrawAtTheirOwnSize) {
  Fonts fonts;
  THtTextStyle ts;
  ts.Color = 0xFF000000;
  const String s = u"KR-350-BL \u0410\u0440\u0442\u0438\u043a\u0443\u043b";
  for (const char16_t* family : {u"Arial", u"Times New Roman"}) {
    SCOPED_TRACE(httest::U8(family));
    THtFontFMX* whole = fonts.Get(family, 21);
    const float w21 = CanvasFMXClass().MeasureString(s, whole, ts, 1, 1, -1);
    const QRect ink21 = Ink(DrawText(s, whole, ts, 400, 60));
    for (float size : {10.5f, 10.6667f, 14.6667f}) {
      SCOPED_TRACE(size);
      THtFontFMX* f = fonts.Get(family, size);
      const float k = size / 21;
      EXPECT_NEAR(CanvasFMXClass().MeasureString(s, f, ts, 1, 1, -1), w21 * k, 0.2);
      // (The vertical metrics are whole pixels at each size.)
      EXPECT_NEAR(f->Ascent, whole->Ascent * k, 1);
      EXPECT_NEAR(f->Descent, whole->Descent * k, 1);
      EXPECT_NEAR(f->SpaceWidth, whole->SpaceWidth * k, 0.05);
      const QRect ink = Ink(DrawText(s, f, ts, 400, 60));
      EXPECT_NEAR(ink.width(), ink21.width() * k, 1.5);
      EXPECT_NEAR(ink.bottom() - 10, (ink21.bottom() - 10) * k, 1.5);
    }
  }
}

TEST(QtText, PrintMeasuringWidensByFifteenHundredthsPerCharacter) {
  Fonts fonts;
  THtFontFMX* f = fonts.Get(u"Arial", 16);
  const String s = u"abcdefghijklmnopqrstuvwxyzabcd";
  for (int n : {10, 30}) {
    const float screen = CanvasFMXClass().MeasureString(s, f, {}, 1, 1, n);
    const float print = MetaCanvasFMXClass().MeasureString(s, f, {}, 1, 1, n);
    EXPECT_FLOAT_EQ(print - screen, n == 10 ? 2 : 4) << n;  // Round(1.5), Round(4.5)
  }
}

// ---------------------------------------------------------------------------
// Private fonts

std::string FontBytes(const char* path) {
  return httest::RunCommand(std::string("cat ") + path);
}

TEST(QtPrivateFonts, AddedFontsAreFoundIgnoringCase) {
  httest::TestApp();
  const std::string dejavu = FontBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const std::string liberation =
      FontBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_GT(dejavu.size(), 1000u);
  ASSERT_GT(liberation.size(), 1000u);
  TDXCustomFonts fonts;
  String family;
  EXPECT_FALSE(fonts.HasFont(u"Icons", family));
  EXPECT_EQ(fonts.CollectionCount(), 0);  // no fonts, no collection
  fonts.AddFontStream(u"My Icons", dejavu);
  fonts.AddFontStream(u"Other Name", dejavu);
  EXPECT_EQ(fonts.Count(), 2);
  EXPECT_EQ(fonts.DataCount(), 1);  // the same bytes are stored once
  ASSERT_TRUE(fonts.HasFont(u"MY ICONS", family));
  EXPECT_EQ(httest::U8(family), "DejaVu Sans");
  ASSERT_TRUE(fonts.HasFont(u"other name", family));
  EXPECT_EQ(httest::U8(family), "DejaVu Sans");
  EXPECT_EQ(fonts.CollectionCount(), 1);
  // The last of two fonts under one name wins; a later addition is a new batch.
  fonts.AddFontStream(u"Dup", dejavu);
  fonts.AddFontStream(u"Dup", liberation);
  ASSERT_TRUE(fonts.HasFont(u"dup", family));
  EXPECT_EQ(httest::U8(family), "Liberation Sans");
  EXPECT_EQ(fonts.CollectionCount(), 2);
  EXPECT_EQ(fonts.DataCount(), 2);
}

TEST(QtPrivateFonts, FontsOfACollectionDrawWithTheirPrivateFamily) {
  httest::TestApp();
  auto col = CanvasFMXClass().CreateFontCollection();
  col->AddFontStream(u"Label Face", FontBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  auto* f = static_cast<THtFontFMX*>(col->GetFont(u"label face", 16, {}));
  EXPECT_TRUE(f->Resolution.Found);
  EXPECT_EQ(QFontInfo(f->Font).family().toStdString(), "DejaVu Sans");
}

// ---------------------------------------------------------------------------
// Animated GIF

// A 1 x 1 GIF89a of three frames (red, green, blue) with delays 10, 20 and 30
// hundredths and a loop count (0 = forever).
TBytes ThreeFrameGif(int loops) {
  TBytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
  // Global table of two colours: black and white (unused).
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});
  // NETSCAPE2.0 loop count.
  b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1,
                     uint8_t(loops), 0, 0});
  const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const uint8_t delays[3] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    b.insert(b.end(), {0x21, 0xF9, 4, 0, delays[i], 0, 0, 0});
    // Image descriptor with a local table of two colours.
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80});
    b.insert(b.end(), {colours[i][0], colours[i][1], colours[i][2], 0, 0, 0});
    // LZW minimum code size 2: clear (4), index 0, end (5) in 3-bit codes.
    b.insert(b.end(), {2, 2, 0x44, 0x01, 0});
  }
  b.push_back(0x3B);
  return b;
}

TEST(QtImages, GifAnimationAdvancesByFrameDelays) {
  httest::TestApp();
  auto image = CanvasFMXClass().CreateImage();
  image->SetData(ThreeFrameGif(0), false);
  ASSERT_TRUE(image->IsLoaded());
  EXPECT_TRUE(image->Animated);
  auto* img = static_cast<THtImageFMX*>(image.get());
  EXPECT_EQ(img->Bitmap().pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_FALSE(image->NextFrame(50));
  EXPECT_TRUE(image->NextFrame(50));  // 100 ms on frame 0
  // The next draw shows frame 1.
  BitmapScene s(4, 4);
  s.canvas.DrawImage(image.get(), {0, 0, 4, 4}, 1);
  EXPECT_EQ(At(s.End(), 1, 1), 0xFF00FF00u);
  EXPECT_EQ(img->ShownFrame(), 1);
  EXPECT_FALSE(image->NextFrame(199));
  EXPECT_TRUE(image->NextFrame(1));  // 200 ms on frame 1
  EXPECT_FALSE(image->NextFrame(299));
  EXPECT_TRUE(image->NextFrame(1));  // back to frame 0
  EXPECT_EQ(img->FrameIndex(), 0);
}

TEST(QtImages, GifWithOneLoopStopsAfterOnePass) {
  httest::TestApp();
  auto image = CanvasFMXClass().CreateImage();
  image->SetData(ThreeFrameGif(1), false);
  ASSERT_TRUE(image->IsLoaded());
  int changes = 0;
  for (int i = 0; i < 100; ++i) changes += image->NextFrame(100);
  EXPECT_EQ(changes, 3);
}

TEST(QtImages, BadBytesLeaveTheImageNotLoaded) {
  httest::TestApp();
  auto image = CanvasFMXClass().CreateImage();
  image->SetData(TBytes{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF}, true);
  EXPECT_FALSE(image->IsLoaded());
  EXPECT_FALSE(image->IsLoaded());
  auto empty = CanvasFMXClass().CreateImage();
  empty->SetData({}, false);
  EXPECT_FALSE(empty->IsLoaded());
}

// ---------------------------------------------------------------------------
// Layout drawing services

TEST(QtLayoutServices, ColoursAndBlurCache) {
  httest::TestApp();
  EXPECT_EQ(SysColorToAlphaColor(0x000000FF), 0xFFFF0000u);
  EXPECT_EQ(ColorRefToAlphaColor(0x00336699), 0xFF996633u);
  const QColor hl = QGuiApplication::palette().color(QPalette::Highlight);
  EXPECT_EQ(SysColorToAlphaColor(0xFF00000D), hl.rgba() | 0xFF000000u);
  TBlurCache c;
  EXPECT_TRUE(c.Same(0, 0, 0, false, 0, 0));  // a fresh cache with all zero
  EXPECT_FALSE(c.Same(4, 10, 0xFF000000, false, 0, 0));
  EXPECT_TRUE(c.Same(4, 10.4f, 0xFF000000, false, 50, 50));
  EXPECT_FALSE(c.Same(4, 10.6f, 0xFF000000, false, 0, 0));
  EXPECT_TRUE(c.Same(4, 10.6f, 0xFF000000, false, 0, 0));
  EXPECT_FALSE(c.Same(4, 10.6f, 0xFF000000, true, 20, 20));
  EXPECT_FALSE(c.Same(4, 10.6f, 0xFF000000, true, 21, 20));
  EXPECT_GT(GetScreenScale(), 0);
  std::vector<String> names;
  GetFontNames(names);
  EXPECT_NE(std::find(names.begin(), names.end(), u"Liberation Sans"), names.end());
}

}  // namespace

namespace {

TEST(QtRenderPng, RecordedSceneRendersToAPicture) {
  const std::string png =
      (std::filesystem::path(httest::TempDir()) / "qtcanvas_scene.png").string();
  int status = 0;
  httest::RunCommand(httest::Htcli(std::string("render-png ") + HT_TEST_DATA + "/label_scene.txt " +
                                   png + " 300 200"),
                     &status);
  ASSERT_EQ(status, 0);
  QImage img(QString::fromStdString(png));
  ASSERT_EQ(img.size(), QSize(300, 200));
  EXPECT_EQ(img.pixelColor(150, 15), QColor(0x22, 0x66, 0xcc));   // the rounded bar
  EXPECT_EQ(img.pixelColor(11, 120), QColor(0xcc, 0x22, 0x22));   // the 4-px frame
  EXPECT_EQ(img.pixelColor(20, 120), QColor(0xf4, 0xf4, 0xf4));   // inside it
  EXPECT_EQ(img.pixelColor(200, 170), QColor(0x88, 0x44, 0x00));  // the triangle
  // White text on the bar.
  int white = 0;
  for (int x = 24; x < 280; ++x)
    for (int y = 24; y < 60; ++y) white += img.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_GT(white, 200);
}

}  // namespace

namespace {

using namespace ht;

TEST(QtText, VerticalTextRunsDownInsideItsColumn) {
  Fonts fonts;
  THtFontFMX* f = fonts.Get(u"Arial", 20);
  THtTextStyle ts;
  ts.Color = 0xFF000000;
  ts.WritingMode = TCSSWritingMode::wmVerticalRL;
  BitmapScene s(100, 200);
  s.canvas.FillRectangle(s.canvas.GetBrush(0xFFFFFFFF), 0, 0, 100, 200);
  s.canvas.DrawString(u"Wildberries", {40, 10, 60, 190}, f, ts, 1, -1);
  const QRect ink = Ink(s.End());
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 40);
  EXPECT_LE(ink.right(), 40 + 20);
  EXPECT_GE(ink.top(), 10);
  EXPECT_GT(ink.height(), 3 * ink.width());  // runs downward
}

TEST(QtCanvas, PointsInAndOnPaths) {
  httest::TestApp();
  auto square = CanvasFMXClass().CreatePath(false);
  square->AddRectangle(0, 0, 10, 10);
  square->MoveTo(20, 0);
  square->LineTo(40, 0);  // an open line after the closed square
  const THtCanvasFMXClass& c = CanvasFMXClass();
  EXPECT_TRUE(c.PointInPath(5, 5, square.get()));
  EXPECT_FALSE(c.PointInPath(15, 5, square.get()));
  EXPECT_TRUE(c.PointOnPath(30, 0.5f, square.get(), 2));
  EXPECT_TRUE(c.PointOnPath(0.5f, 5, square.get(), 2));
  EXPECT_FALSE(c.PointOnPath(5, 5, square.get(), 2));
  EXPECT_FALSE(c.PointOnPath(30, 5, square.get(), 2));
}

// Filling joins the touching rectangles of a band into one (fewer edges for the
// rasteriser); the pixels are those of the path as written, for both fill rules,
// squares turning either way, overlaps and scales that put edges between pixels.
TEST(QtDrawingObjects, JoinedRectanglesFillTheSamePixels) {
  httest::TestApp();
  const auto Int = [](int V) { return Utf8ToString(std::to_string(V)); };
  String d;
  uint32_t seed = 12345;
  int squares = 0;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = (seed >> 16) % 16;
      if (r < 7) {
        d += u"M" + Int(x) + u" " + Int(y) + u"h1 v1 h-1 z";  // clockwise on screen
        ++squares;
      }
      if (r == 7 || r == 8) {
        d += u"M" + Int(x) + u" " + Int(y) + u"v1 h1 v-1 z";  // the other way
        ++squares;
      }
      if (r == 9) {
        d += u"M" + Int(x) + u" " + Int(y) + u"h1 v1 h-1 zM" + Int(x) + u" " + Int(y) +
             u"h2 v1 h-2 z";  // overlapping
        squares += 2;
      }
      if (r == 10) {
        d += u"M" + Int(x) + u" " + Int(y) + u"h1 v1 h-1 zM" + Int(x) + u" " + Int(y) +
             u"v1 h2 v-1 z";  // overlapping the other way: a hole
        squares += 2;
      }
    }
  for (bool winding : {true, false}) {
    THtPathFMX path;
    path.SetFillModeWinding(winding);
    path.Parse(d);
    const QPainterPath written = QtPath(path), joined = QtFillPath(path);
    EXPECT_EQ(written.elementCount(), squares * 5);
    EXPECT_LT(joined.elementCount(), written.elementCount() * 3 / 4);
    EXPECT_EQ(joined.fillRule(), written.fillRule());
    for (const double scale : {1.0, 2.7, 3.125 * 600 / 179, 10.0}) {
      SCOPED_TRACE(std::to_string(winding) + " at " + std::to_string(scale));
      const int side = int(std::ceil(43 * scale));
      QImage a(side, side, QImage::Format_ARGB32_Premultiplied), b = a;
      for (auto [img, p] : {std::pair{&a, &written}, std::pair{&b, &joined}}) {
        img->fill(Qt::white);
        QPainter painter(img);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(0.3 * scale, 0.45 * scale);
        painter.scale(scale, scale);
        painter.fillPath(*p, Qt::black);
      }
      EXPECT_TRUE(a == b);
      QImage white(side, side, QImage::Format_ARGB32_Premultiplied);
      white.fill(Qt::white);
      EXPECT_FALSE(a == white);
    }
  }
  // Anything but rectangles is filled as written.
  THtPathFMX curve;
  curve.Parse(u"M0 0h1 v1 h-1 zM2 0h1 v1 h-1 zM4 0h1 v1 h-1 zM6 0 q1 1 2 0 z");
  EXPECT_EQ(QtFillPath(curve).elementCount(), QtPath(curve).elementCount());
}

TEST(QtDrawingObjects, PenStylesAndGradients) {
  THtPenFMX pen(0xFF000000, 2);
  pen.SetStyle(THtPenStyle::hpsDot);
  pen.SetStyle(THtPenStyle::hpsClear);  // keeps the dotted stroke
  EXPECT_EQ(pen.Style(), THtPenStyle::hpsDot);
  EXPECT_EQ(pen.Pen().style(), Qt::DotLine);
  pen.SetLineJoin(THtLineJoin::ljRound);
  EXPECT_EQ(pen.Pen().joinStyle(), Qt::RoundJoin);

  // A gradient whose rectangle is a point runs along its angle: 90 degrees goes
  // from (0, 1) towards (1, 1) of the fill box.
  THtBrushFMX lin;
  lin.CreateGradient({5, 5, 5, 5}, 0, 0, 90, {0, 0, 100, 50});
  lin.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  const QBrush b = lin.Brush(QRectF(0, 0, 100, 50));
  ASSERT_EQ(b.style(), Qt::LinearGradientPattern);
  const auto* g = static_cast<const QLinearGradient*>(b.gradient());
  EXPECT_EQ(g->start(), QPointF(0, 50));
  EXPECT_NEAR(g->finalStop().x(), 100, 1e-3);
  EXPECT_NEAR(g->finalStop().y(), 50, 1e-3);

  // A radial brush takes its colours in reverse order, its offsets from the
  // outer circle in: the first colour is at the centre.
  BitmapScene s(100, 100);
  THtBrushFMX rad;
  rad.CreateRadialGradient(0, 0, 50, 50, 50, 50, 50, THtMatrixData::Identity());
  rad.SetGradientColors({0, 1}, {0xFFFF0000, 0xFF0000FF});
  s.canvas.FillRectangle(&rad, 0, 0, 100, 100);
  const QImage& img = s.End();
  EXPECT_GT(img.pixelColor(50, 50).red(), 240);  // the centre: the first colour
  EXPECT_GT(img.pixelColor(50, 1).blue(), 200);  // the outer circle: the last
}

}  // namespace

namespace {

using namespace ht;

TEST(QtCanvas, BlurRectSoftensOnlyTheBitmapArea) {
  BitmapScene s(60, 40);
  s.canvas.FillRectangle(s.canvas.GetBrush(0xFFFFFFFF), 0, 0, 60, 40);
  s.canvas.FillRectangle(s.canvas.GetBrush(0xFF000000), 10, 10, 10, 20);
  s.canvas.FillRectangle(s.canvas.GetBrush(0xFF000000), 40, 10, 10, 20);
  s.canvas.BlurRect({0, 0, 30, 40}, nullptr, 3);
  const QImage& img = s.End();
  const int edge = qGray(img.pixel(10, 20));
  EXPECT_GT(edge, 20);  // the left square's edge is softened
  EXPECT_LT(edge, 235);
  EXPECT_EQ(qGray(img.pixel(40, 20)), 0);  // outside the rectangle: sharp
  EXPECT_EQ(qGray(img.pixel(39, 20)), 255);
}

TEST(QtCanvas, TiledImageRepeatsFromTheOrigin) {
  BitmapScene s(40, 20);
  auto image = RedPng(10, 10);
  s.canvas.DrawTiledImage(image.get(), 10, 10, {0, 0, 40, 20}, {0, 0}, true, true, 1, 0);
  const QImage& img = s.End();
  for (int x : {0, 15, 39}) EXPECT_EQ(At(img, x, 19), 0xFFFF0000u) << x;
}

}  // namespace
