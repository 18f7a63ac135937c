/*
 * Checks the edge rules of rectangles given as left, top, right, bottom. Overlap and point tests
 * leave the right and bottom edges outside, so neighbours that share an edge do not collide. The
 * last test fixes how float values become integers.
 */
#include "core/base/geometry.h"

#include <gtest/gtest.h>

namespace ht {
namespace {

TEST(Geometry, IntersectionExcludesTouchingEdges) {
  const TRect a{0, 0, 10, 10};
  EXPECT_FALSE(RectIntersects(a, {10, 0, 20, 10}));  // touch on the right edge
  EXPECT_FALSE(RectIntersects(a, {0, 10, 10, 20}));  // touch on the bottom edge
  EXPECT_TRUE(RectIntersects(a, {9, 9, 20, 20}));
  EXPECT_TRUE(RectIntersects(a, a));
  EXPECT_FALSE(RectFIntersects({0, 0, 1.5f, 1}, {1.5f, 0, 3, 1}));
  EXPECT_TRUE(RectFIntersects({0, 0, 1.5f, 1}, {1.49f, 0, 3, 1}));
  EXPECT_FALSE(RectFIntersectsRect({0, 0, 10, 10}, TRect{10, 0, 20, 10}));
  // The compare has to keep the fraction: 10.5 cut to 10 would merely touch the edge.
  EXPECT_TRUE(RectFIntersectsRect({0, 0, 10.5f, 10}, TRect{10, 0, 20, 10}));
}

TEST(Geometry, ContainmentIncludesLeftAndTopOnly) {
  const TRect a{0, 0, 10, 10};
  // Rectangle containment accepts equal edges on all four sides, unlike the point test below.
  EXPECT_TRUE(RectInsideRect(a, a));
  EXPECT_TRUE(RectInsideRect({2, 2, 3, 3}, a));
  EXPECT_FALSE(RectInsideRect({2, 2, 11, 3}, a));
  const TRectF r{0, 0, 10, 10};
  EXPECT_TRUE(RectFContainsPoint(r, TPoint{0, 0}));
  EXPECT_FALSE(RectFContainsPoint(r, TPoint{10, 5}));  // right edge
  EXPECT_FALSE(RectFContainsPoint(r, TPoint{5, 10}));  // bottom edge
  EXPECT_TRUE(RectFContainsPoint(r, TPointF{9.99f, 9.99f}));
  EXPECT_FALSE(RectFContainsPoint(r, TPointF{-0.01f, 5}));
}

TEST(Geometry, IntersectionRectAndRounding) {
  EXPECT_EQ(RectFIntersection({0, 0, 10, 10}, {5, -5, 20, 8}), (TRectF{5, 0, 10, 8}));
  // Takes the larger left and top and the smaller right and bottom: max(0, 5) = 5, min(1, 6) = 1.
  // Disjoint input thus gives right < left.
  EXPECT_EQ(RectFIntersection({0, 0, 1, 1}, {5, 5, 6, 6}), (TRectF{5, 5, 1, 1}));  // inverted
  EXPECT_EQ(RectFRound({0.5f, 1.5f, 2.5f, -0.5f}), (TRect{0, 2, 2, 0}));           // halves to even
  // Values beyond int32 clamp to its limits; a plain cast of 1e20f would be undefined.
  EXPECT_EQ(RectFRound({1e20f, -1e20f, 0.4f, 0.6f}), (TRect{INT32_MAX, INT32_MIN, 0, 1}));
  EXPECT_EQ(PointFRound({3.5f, -2.5f}), (TPoint{4, -2}));
  EXPECT_EQ(RectToRectF({1, 2, 3, 4}), (TRectF{1, 2, 3, 4}));
  EXPECT_EQ(PointToPointF({-1, 7}), (TPointF{-1, 7}));
}

}  // namespace
}  // namespace ht
