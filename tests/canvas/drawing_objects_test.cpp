/*
 * Checks brushes, pens, images, pages and the font width cache as plain objects, through the
 * values they hold and return. Brush tests set up a gradient first, then its stops, and read back
 * the angle, the gradient line or a colour. Image tests build short headers byte by byte, because
 * the format and size are read from the first bytes. TestCanvasClass stands behind the tests that
 * need a canvas class to create images or to own a font collection.
 */
#include "canvas/drawing_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas/caches.h"
#include "canvas/test_canvas.h"

namespace ht {
namespace {

using namespace std::string_literals;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

TEST(Brush, GradientStopsCompleted) {
  THtBrush b;
  // Stops that do not reach the ends are completed with the nearest colour: red is repeated at 0
  // and blue at 1, so two stops become four. Stops already at 0 and 1 stay as they are.
  b.SetGradientColors({0.2f, 0.6f}, {kRed, kBlue});
  EXPECT_EQ(b.GradientPositions, (TSingleArray{0, 0.2f, 0.6f, 1}));
  EXPECT_EQ(b.GradientColors, (TCardinalArray{kRed, kRed, kBlue, kBlue}));
  b.SetGradientColors({0, 1}, {kRed, kBlue});
  EXPECT_EQ(b.GradientPositions, (TSingleArray{0, 1}));
}

TEST(Brush, GradientAngleAndLine) {
  THtBrush b;
  b.CreateGradient({0, 0, 100, 40}, 0, 0, -90, {0, 0, 100, 40});
  EXPECT_EQ(b.Angle, 270);
  THtBrush g;
  g.CreateGradient({0, 0, 100, 40}, 0, 0, 180, {0, 0, 100, 40});
  // At 180 degrees the line runs straight down through the middle of the 100 x 40 box, from (50,
  // 0) to (50, 40).
  const TRectF line = g.CalcGradientRect();
  EXPECT_NEAR(line.Left, 50, 1e-3);
  EXPECT_NEAR(line.Top, 0, 1e-3);
  EXPECT_NEAR(line.Right, 50, 1e-3);
  EXPECT_NEAR(line.Bottom, 40, 1e-3);
}

// Angles far from zero (a record stream can hold any float) come into [0, 360) at once: adding 360
// to -1e30 until it turns positive never ends.
TEST(Brush, GradientAngleFarFromZeroOrNoNumber) {
  struct Case {
    // An expected value of -1 means that only the range is checked, since the remainder of so
    // large a float is not worth naming. The others are exact: -450 + 720 = 270, and infinity or
    // NaN becomes 0.
    float angle, expected;
  } cases[] = {{-720, 0}, {-450, 270}, {-1e30f, -1}, {-INFINITY, 0}, {NAN, 0}, {-3e38f, -1}};
  for (const Case& c : cases) {
    THtBrush b;
    b.CreateGradient({0, 0, 100, 40}, 0, 0, c.angle, {0, 0, 100, 40});
    EXPECT_GE(b.Angle, 0) << c.angle;
    EXPECT_LT(b.Angle, 360) << c.angle;
    if (c.expected >= 0) {
      EXPECT_NEAR(b.Angle, c.expected, 1e-3) << c.angle;
    }
    b.SetGradientColors({0, 1}, {kRed, kBlue});
    b.CalcGradientColor(10, 10);
    const TRectF line = b.CalcGradientRect();
    EXPECT_TRUE(std::isfinite(line.Left) && std::isfinite(line.Bottom)) << c.angle;
  }
}

TEST(Brush, GradientColorAndClone) {
  THtBrush b(0xFF123456);
  EXPECT_EQ(b.CalcGradientColor(5, 5), 0xFF123456u);
  b.CreateGradient({0, 0, 100, 10}, 0, 0, 90, {0, 0, 100, 10});
  b.SetGradientColors({0, 1}, {0xFF000000, 0xFFFFFFFF});
  // At 90 degrees the colour depends on x alone: 0 gives the first stop, 50 of 100 gives half of
  // 255.
  EXPECT_EQ(b.CalcGradientColor(0, 5), 0xFF000000u);
  EXPECT_EQ(b.CalcGradientColor(50, 5), 0xFF808080u);  // Round(127.5) = 128
  auto c = b.Clone();
  EXPECT_EQ(c->Kind, THtBrushKind::hbGradient);
  EXPECT_EQ(c->GradientColors, b.GradientColors);
  EXPECT_EQ(c->FillRect, b.FillRect);
  // A single stop also colours what lies before it: x = 10 is at 0.1, ahead of the stop at 0.5.
  b.SetGradientColors({0.5f}, {kRed});
  EXPECT_EQ(b.CalcGradientColor(10, 5), kRed);
}

TEST(Pen, DashesKeptByCloneAndAssign) {
  THtPen p(kRed, 3);
  // Dashes are held in units of the pen width: 6 / 3 = 2 and 3 / 3 = 1. Assign must therefore
  // carry the width along, or the same dashes would come out at another length.
  p.SetDashes({6, 3});
  EXPECT_EQ(p.Dashes, (TSingleArray{2, 1}));
  auto c = p.Clone();
  EXPECT_EQ(c->Dashes, (TSingleArray{2, 1}));
  THtPen q(kBlue, 1);
  q.Assign(p);
  EXPECT_EQ(q.Dashes, (TSingleArray{2, 1}));
  EXPECT_EQ(q.Width(), 3);
}

TEST(Image, FormatSniffing) {
  // Literals with zero bytes need the s suffix or an explicit length, as a string built from a
  // plain literal ends at its first zero.
  const struct {
    std::string bytes;
    int format;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0\0\0"s, 3},
      {"\x89PNG\r\n\x1a\n", 4},
      {"GIF89a..", 5},
      {"BM......", 2},
      {"<svg xmlns", 6},
      {"<SVG x", 6},
      {"<Svg x", 6},
      {"<?xml version", 6},
      {"<svX x", 0},
      {"<SVX x", 0},
      {std::string("\0\0\1\0\1\0", 6), 7},
      {"II*\0xxxx"s, 8},
      {"MM\0*xxxx"s, 8},
      {"<svg", 0},
  };
  for (const auto& c : cases) {
    THtImage img;
    img.SetData(TBytes(c.bytes.begin(), c.bytes.end()), false);
    EXPECT_EQ(img.Format, c.format) << c.bytes;
  }
}

TEST(Image, IsImageData) {
  auto b = [](const std::string& s) { return TBytes(s.begin(), s.end()); };
  EXPECT_TRUE(IsImageData(b(std::string("II*\0abcdefgh", 12))));
  EXPECT_TRUE(IsImageData(b(std::string("MM\0*abcdefgh", 12))));
  // The TIFF mark alone is not enough at 6 bytes, while a GIF signature of the same length is.
  EXPECT_FALSE(IsImageData(b(std::string("II*\0ab", 6))));
  EXPECT_FALSE(IsImageData(b("<svg xmlns='x'/>")));
  EXPECT_TRUE(IsImageData(b("GIF89a")));
}

// The size a picture's header gives: PNG, GIF, a JPEG whose frame header
// follows other markers; truncated and other data give none. The test canvas's
// pictures take it (one too large to decode counts as none).
TEST(Image, SizeFromTheHeader) {
  auto b = [](const std::string& s) { return TBytes(s.begin(), s.end()); };
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                          std::string("\0\0\x01\x2c\0\0\0\x96", 8);
  // The literal is split after \x04 because the letters a and b are hex digits and would join the
  // escape. In the frame header the height (0x28 = 40) comes before the width (0x50 = 80); cutting
  // at 18 bytes ends inside the height.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04" "ab\xff\xc4\0\x02", 12) +
                           std::string("\xff\xc2\0\x11\x08\0\x28\0\x50", 9);
  struct Case {
    std::string Data;
    bool Found;
    int32_t W, H;
  } cases[] = {
      {png, true, 300, 150},
      {std::string("GIF89a\x20\x03\x58\x02", 10), true, 800, 600},
      {jpeg, true, 80, 40},
      {jpeg.substr(0, 18), false, 0, 0},
      {png.substr(0, 20), false, 0, 0},
      {"BM not read", false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(ImageDataSize(b(c.Data), w, h), c.Found) << c.Data.size();
    if (!c.Found) continue;
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
    std::unique_ptr<THtImage> im = TestCanvasClass().CreateImage();
    im->SetData(b(c.Data), false);
    EXPECT_TRUE(im->IsLoaded());
    EXPECT_EQ(im->Width, c.W);
    EXPECT_EQ(im->Height, c.H);
  }
  std::unique_ptr<THtImage> huge = TestCanvasClass().CreateImage();
  huge->SetData(b(png.substr(0, 16) + std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8)),
                false);
  EXPECT_FALSE(huge->IsLoaded());
  EXPECT_EQ(huge->Width, 0);
}

TEST(Page, SizeAndOrientation) {
  // Millimetres at 96 dots per inch: 297 / 25.4 * 96 = 1122.5, rounded to 1123, and 210 gives
  // 793.7, rounded to 794.
  THtPage p(297, 210, 1, 96);
  EXPECT_EQ(p.Orientation, TCSSOrientation::coLandscape);
  EXPECT_EQ(p.WidthPx, 1123);
  EXPECT_EQ(p.HeightPx, 794);
  EXPECT_THROW(p.AsMetaFileBytes(), Exception);
}

TEST(Font, WidthCacheBySubstring) {
  THtFontCollection fc(&TestCanvasClass(), false);
  THtFont* f = fc.GetFont(u"Arial", 16, {});
  f->AddWidth(u"word", 32);
  float w = 0;
  // Positions count from 1, so 3 and 4 pick "word" out of the text and find the width stored for
  // the whole string.
  EXPECT_TRUE(f->GetWidth(u"a word here", 3, 4, w));
  EXPECT_EQ(w, 32);
  EXPECT_FALSE(f->GetWidth(u"a word here", 3, 3, w));
  EXPECT_FALSE(f->GetWidth(u"abc", 3, 5, w));  // past the end
  // The same word stored again through a substring replaces the old width, 32 becoming 30.
  f->AddWidth(u"a word here", 3, 4, 30);
  EXPECT_TRUE(f->GetWidth(u"word", 1, 4, w));
  EXPECT_EQ(w, 30);
}

}  // namespace
}  // namespace ht
