// Integer and float rectangles and points, and the tests and conversions on them.
//
// Right and Bottom are exclusive in the containment and intersection tests.
#pragma once

#include <cstdint>

namespace ht {

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointF {
  float X = 0, Y = 0;
  friend bool operator==(const TPointF&, const TPointF&) = default;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TRectF {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Width() const { return Right - Left; }
  float Height() const { return Bottom - Top; }
  friend bool operator==(const TRectF&, const TRectF&) = default;
};

// A.Left < B.Right and B.Left < A.Right and A.Top < B.Bottom and B.Top < A.Bottom:
// rectangles that only touch at an edge do not intersect.
bool RectIntersects(const TRect& A, const TRect& B);
bool RectFIntersects(const TRectF& A, const TRectF& B);
bool RectFIntersectsRect(const TRectF& A, const TRect& B);
// A lies inside B, edges included.
bool RectInsideRect(const TRect& A, const TRect& B);
// Left and Top the larger, Right and Bottom the smaller; may be empty or inverted.
TRectF RectFIntersection(const TRectF& A, const TRectF& B);
// R.Left <= P.X < R.Right and R.Top <= P.Y < R.Bottom.
bool RectFContainsPoint(const TRectF& R, const TPoint& P);
bool RectFContainsPoint(const TRectF& R, const TPointF& P);
// Each side or coordinate rounded to the nearest integer, halves to even.
TRect RectFRound(const TRectF& R);
TPoint PointFRound(const TPointF& P);
TRectF RectToRectF(const TRect& R);
TPointF PointToPointF(const TPoint& P);

}  // namespace ht
