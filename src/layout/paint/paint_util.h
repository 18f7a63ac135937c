// Helpers shared by the painters of the element tree: guards that undo a
// surface state change on every path (also when a nested draw throws), and
// small geometry steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"
#include "core/base/geometry.h"
#include "core/base/math.h"

namespace ht {

// One SaveState of a surface, restored when the guard ends.
class TSurfaceStateGuard {
 public:
  TSurfaceStateGuard() = default;
  explicit TSurfaceStateGuard(THtCanvas& C) { Save(C); }
  TSurfaceStateGuard(const TSurfaceStateGuard&) = delete;
  TSurfaceStateGuard& operator=(const TSurfaceStateGuard&) = delete;
  ~TSurfaceStateGuard() { Restore(); }
  void Save(THtCanvas& C) {
    Restore();
    C.SaveState();
    FCanvas = &C;
  }
  void Restore() {
    if (!FCanvas) return;
    THtCanvas* c = FCanvas;
    FCanvas = nullptr;
    c->RestoreState();
  }
  bool Saved() const { return FCanvas != nullptr; }

 private:
  THtCanvas* FCanvas = nullptr;
};

// Smoothing is switched back on when the guard ends.
class TSmoothingGuard {
 public:
  explicit TSmoothingGuard(THtCanvas& C) : FCanvas(C) {}
  TSmoothingGuard(const TSmoothingGuard&) = delete;
  TSmoothingGuard& operator=(const TSmoothingGuard&) = delete;
  ~TSmoothingGuard() { FCanvas.SetSmoothingMode(true); }

 private:
  THtCanvas& FCanvas;
};

inline TRectF OffsetRectF(const TRectF& R, float DX, float DY) {
  return TRectF{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

inline TRectF InflateRectF(const TRectF& R, float DX, float DY) {
  return TRectF{R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}

inline int32_t RoundPx(double V) {
  if (!(V == V)) return 0;
  if (V >= 2147483647.0) return INT32_MAX;
  if (V <= -2147483648.0) return INT32_MIN;
  return int32_t(RoundHalfEven(V));
}

inline uint8_t AlphaOf(uint32_t C) {
  return uint8_t(C >> 24);
}

// The "no colour" value of the style, and colours that paint nothing.
inline constexpr uint32_t kNoColor = 0x1FFFFFFFu;
inline bool Paints(uint32_t C) {
  return C != kNoColor && AlphaOf(C) != 0;
}

}  // namespace ht
