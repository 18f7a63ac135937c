#include "core/base/geometry.h"

#include <cmath>

namespace ht {

namespace {

template <typename A, typename B>
bool Intersects(const A& a, const B& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Halves to even; values beyond the 32-bit range (and NaN) are held at its ends.
int32_t RoundCoord(float v) {
  const double r = std::nearbyint(double(v));
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return int32_t(r);
}

}  // namespace

bool RectIntersects(const TRect& A, const TRect& B) {
  return Intersects(A, B);
}
bool RectFIntersects(const TRectF& A, const TRectF& B) {
  return Intersects(A, B);
}
bool RectFIntersectsRect(const TRectF& A, const TRect& B) {
  return Intersects(A, RectToRectF(B));
}

bool RectInsideRect(const TRect& A, const TRect& B) {
  return A.Left >= B.Left && A.Right <= B.Right && A.Top >= B.Top && A.Bottom <= B.Bottom;
}

TRectF RectFIntersection(const TRectF& A, const TRectF& B) {
  return {std::fmax(A.Left, B.Left), std::fmax(A.Top, B.Top), std::fmin(A.Right, B.Right),
          std::fmin(A.Bottom, B.Bottom)};
}

bool RectFContainsPoint(const TRectF& R, const TPoint& P) {
  return RectFContainsPoint(R, PointToPointF(P));
}

bool RectFContainsPoint(const TRectF& R, const TPointF& P) {
  return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

TRect RectFRound(const TRectF& R) {
  return {RoundCoord(R.Left), RoundCoord(R.Top), RoundCoord(R.Right), RoundCoord(R.Bottom)};
}

TPoint PointFRound(const TPointF& P) {
  return {RoundCoord(P.X), RoundCoord(P.Y)};
}

TRectF RectToRectF(const TRect& R) {
  return {float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)};
}

TPointF PointToPointF(const TPoint& P) {
  return {float(P.X), float(P.Y)};
}

}  // namespace ht
