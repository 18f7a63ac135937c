#include "canvas/box_blur.h"

#include <gtest/gtest.h>

#include <vector>

namespace ht {
namespace {

struct Buf {
  int32_t w, h;
  std::vector<uint8_t> px;
  Buf(int32_t W, int32_t H, uint8_t fill = 0) : w(W), h(H), px(size_t(W * H * 4), fill) {}
  uint8_t& at(int32_t x, int32_t y, int ch = 0) { return px[size_t((y * w + x) * 4 + ch)]; }
  void Blur(const TRect& r, int32_t radius) { BoxBlur(px.data(), w, h, w * 4, r, radius); }
};

TEST(BoxBlur, UniformUnchanged) {
  for (int radius : {1, 2, 5, 40}) {
    Buf b(30, 20, 77);
    b.Blur({0, 0, 30, 20}, radius);
    for (uint8_t v : b.px) ASSERT_EQ(v, 77);
  }
}

TEST(BoxBlur, NothingForSmallRectsOrRadius) {
  Buf b(3, 100);
  b.at(1, 50) = 255;
  const auto before = b.px;
  b.Blur({0, 0, 3, 100}, 5);
  EXPECT_EQ(b.px, before);
  Buf c(20, 20);
  c.at(10, 10) = 255;
  const auto cb = c.px;
  c.Blur({0, 0, 20, 20}, 0);
  c.Blur({100, 100, 200, 200}, 3);
  EXPECT_EQ(c.px, cb);
}

TEST(BoxBlur, SinglePixelAfterFirstHorizontalPass) {
  // One row: the vertical passes over a one-pixel-high rectangle cannot run, so
  // check the horizontal average through a rectangle 11 wide and 4 high, every row
  // equal: vertical passes then keep the rows.
  Buf b(11, 4);
  for (int y = 0; y < 4; ++y) b.at(5, y) = 255;
  b.Blur({0, 0, 11, 4}, 1);
  // Two cycles of [1 1 1]/3: 255 -> 85 85 85 -> 28 57 85 57 28 (halves to even).
  EXPECT_EQ(b.at(3, 0), 28);
  EXPECT_EQ(b.at(4, 0), 57);
  EXPECT_EQ(b.at(5, 0), 85);
  EXPECT_EQ(b.at(6, 0), 57);
  EXPECT_EQ(b.at(7, 0), 28);
  EXPECT_EQ(b.at(2, 0), 0);
}

TEST(BoxBlur, OutsideUntouchedAndClipped) {
  Buf b(20, 20);
  b.at(0, 0) = 200;
  b.at(10, 10) = 255;
  b.Blur({5, 5, 40, 40}, 2);
  EXPECT_EQ(b.at(0, 0), 200);
  EXPECT_NE(b.at(9, 10), 0);
  EXPECT_EQ(b.at(4, 10), 0);
}

TEST(BoxBlur, LastPixelRepeats) {
  Buf b(10, 10);
  for (int y = 0; y < 10; ++y) b.at(9, y, 2) = 90;
  b.Blur({0, 0, 10, 10}, 50);  // reduced to 4
  EXPECT_GT(b.at(9, 0, 2), b.at(8, 0, 2));
  EXPECT_EQ(b.at(9, 0, 2), b.at(9, 9, 2));
}

}  // namespace
}  // namespace ht
