/*
 * Checks the font collection, the image store and the update rectangles of a scene, using the test
 * canvas class for fonts. The font tests compare returned pointers: an equal pointer means one
 * shared font, a different one a separate entry. The scene tests build rectangles up call by call,
 * so each expected value depends on the calls before it.
 */
#include "canvas/caches.h"

#include <gtest/gtest.h>

#include <limits>

#include "canvas/canvas.h"
#include "canvas/test_canvas.h"

namespace ht {
namespace {

using S = THtFontStyle;

TEST(FontCollection, SharingRules) {
  THtFontCollection fc(&TestCanvasClass(), false);
  THtFont* a = fc.GetFont(u"Arial", 12, {S::hfsBold, S::hfsUnderline});
  EXPECT_TRUE(a->Style().contains(S::hfsUnderline));
  // Underline does not separate fonts: this call returns the same object with the underline gone,
  // so a caller still holding the earlier pointer sees its style change.
  THtFont* b = fc.GetFont(u"arial", 12.0f, {S::hfsBold});
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b->Style().contains(S::hfsUnderline));
  // 12.004 shares the entry of 12 while 12.01 gets its own, so sizes are told apart at about a
  // hundredth.
  EXPECT_EQ(fc.GetFont(u"Arial", 12.004f, {S::hfsBold}), a);
  EXPECT_NE(fc.GetFont(u"Arial", 12.01f, {S::hfsBold}), a);
  EXPECT_NE(fc.GetFont(u"Arial", 12, {S::hfsItalic}), a);
  EXPECT_NE(fc.GetFont(u"Arial", 12, {S::hfsBold}, {u"liga"}), a);
  EXPECT_EQ(a->RealName, u"Arial");
  EXPECT_EQ(fc.GetFont(u"sans-serif", 10, {})->RealName, u"Arial");
}

TEST(FontCollection, UnusableSizesAreHeldToTheRange) {
  THtFontCollection fc(&TestCanvasClass(), false);
  const float inf = std::numeric_limits<float>::infinity();
  THtFont* biggest = fc.GetFont(u"Arial", THtFontCollection::kMaxFontSize, {});
  for (float size : {1e30f, inf, 3.4e38f}) EXPECT_EQ(fc.GetFont(u"Arial", size, {}), biggest) << size;
  THtFont* none = fc.GetFont(u"Arial", 0, {});
  for (float size : {-5.0f, -inf, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(fc.GetFont(u"Arial", size, {}), none) << size;
}

TEST(FontCollection, LongFamilyCutInFontOnly) {
  THtFontCollection fc(&TestCanvasClass(), false);
  const String longName = u"A Very Long Font Family Name Beyond Limits";
  THtFont* f = fc.GetFont(longName, 10, {});
  EXPECT_EQ(f->Family(), longName.substr(0, 31));
  // The key keeps the whole name in lower case, so two long families that agree in their first 31
  // characters stay separate fonts.
  EXPECT_EQ(f->FontKey().substr(0, longName.size()), AsciiLower(longName));
  EXPECT_EQ(fc.GetFont(longName, 10, {}), f);
  std::vector<String> fams{u"x"};
  fc.GetFamilies(fams);
  EXPECT_EQ(fams.size(), 2u);
}

TEST(Images, CaseInsensitiveLookupAndSharedMark) {
  auto shared = std::make_unique<THtImage>();
  shared->Shared = true;
  THtImage* keep = shared.get();
  {
    THtImages images;
    images.AddImage(u"HTTP://EXAMPLE.COM/A.PNG", std::make_unique<THtImage>());
    images.AddImage(u"b.png", std::move(shared));
    EXPECT_NE(images.FindImage(u"http://example.com/a.png"), nullptr);
    EXPECT_EQ(images.FindImage(u"B.PNG"), keep);
    EXPECT_EQ(images.FindImage(u"c.png"), nullptr);
  }
  delete keep;  // the store did not free the shared image
}

TEST(Scene, UpdateRects) {
  THtCanvasScene s;
  s.Init({0, 0, 800, 600}, nullptr);
  s.ClipRect = {0, 0, 0, 0};
  s.AddUpdateRect({10, 10, 100, 100});
  s.AddUpdateRect({20, 20, 50, 50});    // inside the first
  s.AddUpdateRect({900, 0, 1000, 10});  // outside the view port
  s.AddUpdateRect({30, 30, 30, 40});    // empty
  EXPECT_EQ(s.Rects().size(), 1u);
  // The empty clip at 0, 0 still counts in the union, so the result starts at the origin and not
  // at 10, 10.
  EXPECT_EQ(s.ClipRect, (TRect{0, 0, 100, 100}));
  s.ExpandUpdateRects(20, 20, 5, 5);
  // Left and top give 10 - 20 = -10, held to 0; right and bottom give 100 + 5 = 105.
  EXPECT_EQ(s.Rects()[0], (TRect{0, 0, 105, 105}));
}

TEST(Scene, ScrollUpdateRects) {
  THtCanvasScene s;
  s.Init({0, 0, 800, 600}, nullptr);
  s.AddUpdateRect({100, 100, 200, 200});
  s.AddScrollUpdateRects(0, -10, 800, 600, 0, nullptr, nullptr);
  ASSERT_EQ(s.Rects().size(), 2u);
  EXPECT_EQ(s.Rects()[0], (TRect{100, 90, 200, 200}));
  // The scroll uncovers the bottom 10 rows, and the strip starts one row earlier: 600 - 10 - 1 =
  // 589.
  EXPECT_EQ(s.Rects()[1], (TRect{0, 589, 800, 600}));

  uint8_t buf[64] = {};
  uint8_t* src = buf;
  uint8_t* dst = buf;
  THtCanvasScene t;
  t.Init({0, 0, 4, 4}, nullptr);
  t.AddScrollUpdateRects(2, 1, 4, 4, 16, &src, &dst);
  EXPECT_EQ(src, buf);
  // Two pixels of 4 bytes plus one row of 16.
  EXPECT_EQ(dst, buf + 8 + 16);
  t.Init({0, 0, 4, 4}, nullptr);
  src = dst = buf + 32;
  t.AddScrollUpdateRects(-1, -1, 4, 4, -16, &src, &dst);
  EXPECT_EQ(src, buf + 32 + 4);
  // With a negative stride, -1 row times -16 is again +16, so the row step falls on dst while the
  // column step of 4 falls on src.
  EXPECT_EQ(dst, buf + 32 + 16);
}

}  // namespace
}  // namespace ht
