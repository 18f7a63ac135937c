#include "app/packing/packing_records.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/fast_string.h"

namespace app {

namespace {

// double arithmetic, stored back as a float
inline float Sub(float A, float B) {
  return float(double(A) - double(B));
}

// The share of a box's extent by which room may fall short of it and still hold
// it. Lengths of tenths are not exact in floats (five 0.6f make more than 3.0f),
// so an exact fit could lose its last row or layer; a ten-thousandth of the
// extent is far above those errors and far below a real shortfall (a millimetre
// of a 60 cm box is a six-hundredth).
constexpr double kFitSlack = 1e-4;

// Room holds a box of extent Need along one axis.
inline bool Holds(double Room, double Need) {
  return Room >= Need - std::fabs(Need) * kFitSlack;
}

}  // namespace

void TBox3d::SetMaxX(float V) {
  DX = std::max(0.0f, Sub(V, X));
}
void TBox3d::SetMaxY(float V) {
  DY = std::max(0.0f, Sub(V, Y));
}
void TBox3d::SetMaxZ(float V) {
  DZ = std::max(0.0f, Sub(V, Z));
}

bool RangesOverlap(float A1, float A2, float B1, float B2) {
  if (B1 <= A2 && A2 <= B2) return true;
  return A1 <= B2 && B2 <= A2;
}

bool TBox3d::Crossed(const TBox3d& B) const {
  return RangesOverlap(X, MaxX(), B.X, B.MaxX()) && RangesOverlap(Y, MaxY(), B.Y, B.MaxY()) &&
         RangesOverlap(Z, MaxZ(), B.Z, B.MaxZ());
}

bool TBox3d::FitInto(const TBox3d& C) const {
  const std::array<std::array<float, 3>, 6> orders = {{{C.DX, C.DY, C.DZ},
                                                       {C.DX, C.DZ, C.DY},
                                                       {C.DY, C.DX, C.DZ},
                                                       {C.DY, C.DZ, C.DX},
                                                       {C.DZ, C.DX, C.DY},
                                                       {C.DZ, C.DY, C.DX}}};
  for (const auto& o : orders)
    if (Holds(o[0], DX) && Holds(o[1], DY) && Holds(o[2], DZ)) return true;
  return false;
}

namespace {

// The cut of one axis (P near face, D extent) against B's near face BP and extent BD.
void CutAxis(float& P, float& D, float BP, float BD) {
  const double far = double(BP) + double(BD);
  if (double(P) + double(D) / 2 > far) {
    const float oldFar = float(double(P) + double(D));
    P = std::max(P, float(far));
    D = Sub(oldFar, P);
  } else {
    D = std::max(0.0f, Sub(BP, P));
  }
}

}  // namespace

void TBox3d::Exclude(const TBox3d& B) {
  if (!Crossed(B)) return;
  if (DX > DY && DX > DZ)
    CutAxis(X, DX, B.X, B.DX);
  else if (DY > DZ)
    CutAxis(Y, DY, B.Y, B.DY);
  else
    CutAxis(Z, DZ, B.Z, B.DZ);
}

void TBox3dContainer::Add(const TBox3d& B) {
  Items.push_back(B);
  if (Items.size() == 1) {
    Bounds = B;
    return;
  }
  const float x = std::min(Bounds.X, B.X), y = std::min(Bounds.Y, B.Y),
              z = std::min(Bounds.Z, B.Z);
  const float mx = std::max(Bounds.MaxX(), B.MaxX()), my = std::max(Bounds.MaxY(), B.MaxY()),
              mz = std::max(Bounds.MaxZ(), B.MaxZ());
  Bounds = TBox3d::Create(x, y, z, Sub(mx, x), Sub(my, y), Sub(mz, z));
}

void TBox3dContainer::Add(const TBox3dContainer& B) {
  Items.reserve(Items.size() + B.Items.size());
  for (const TBox3d& b : B.Items) Add(b);
}

ht::String TBox3dContainer::AsJSON() const {
  ht::TFastString s(65535);
  s.AddChar(u'[');
  const double half = double(Space) / 2;
  bool first = true;
  for (const TBox3d& b : Items) {
    if (!first) s.AddChar(u',');
    first = false;
    s.Add(u"{\"type\": \"box\", \"x\":").Add(double(float(b.X + half)), 4, true);
    s.Add(u",\"z\":").Add(double(float(b.Y + half)), 4, true);
    s.Add(u",\"y\":").Add(double(float(b.Z + half)), 4, true);
    s.Add(u",\"dx\":").Add(double(Sub(b.DX, Space)), 4, true);
    s.Add(u",\"dz\":").Add(double(Sub(b.DY, Space)), 4, true);
    s.Add(u",\"dy\":").Add(double(Sub(b.DZ, Space)), 4, true);
    s.Add(u",\"space\":").Add(double(Space), 4, true);
    s.AddChar(u'}');
  }
  s.AddChar(u']');
  ht::String out;
  s.ToString(out);
  return out;
}

void TBox3dContainer::FillGrid(const TBox3d& ARange, float BX, float BY, float BZ, float ASpace,
                               int32_t MaxCount) {
  Space = ASpace;
  const double maxX = ARange.MaxX(), maxY = ARange.MaxY(), maxZ = ARange.MaxZ();
  // The n-th column, row and layer start n steps from the near corner (a sum of
  // n float steps would drift).
  const auto at = [](float Start, int64_t N, float Step) {
    return float(double(Start) + double(N) * double(Step));
  };
  float x = ARange.X, y = ARange.Y, z = ARange.Z;
  bool full = Count() >= MaxCount;
  // A row or layer that places nothing places nothing at any later position
  // either (the inner loops do not depend on it): the loop ends there, where with
  // a step of 0 it would never end.
  for (int64_t k = 0; !full && Holds(maxZ - double(z), BZ);) {
    const int32_t layerStart = Count();
    y = ARange.Y;
    for (int64_t j = 0; !full && Holds(maxY - double(y), BY);) {
      const int32_t rowStart = Count();
      x = ARange.X;
      for (int64_t i = 0; !full && Holds(maxX - double(x), BX);) {
        Add(TBox3d::Create(x, y, z, BX, BY, BZ));
        full = Count() >= MaxCount;
        if (!full) x = at(ARange.X, ++i, BX);
      }
      if (Count() == rowStart) break;
      if (!full) y = at(ARange.Y, ++j, BY);
    }
    if (Count() == layerStart) break;
    if (!full) z = at(ARange.Z, ++k, BZ);
  }
  if (Count() == 0) return;
  // A last column that fitted by the slack leaves no room beyond it.
  const auto rest = [](float Max, float From) { return std::max(0.0f, Sub(Max, From)); };
  TBox3d s1 = TBox3d::Create(x, ARange.Y, ARange.Z, rest(ARange.MaxX(), x), ARange.DY, ARange.DZ);
  TBox3d s2 = TBox3d::Create(ARange.X, y, ARange.Z, ARange.DX, rest(ARange.MaxY(), y), ARange.DZ);
  TBox3d s3 = TBox3d::Create(ARange.X, ARange.Y, z, ARange.DX, ARange.DY, rest(ARange.MaxZ(), z));
  int64_t remaining = int64_t(MaxCount) - Count();
  if (remaining <= 0) return;
  TBox3dContainer scratch;
  scratch.BestFill(s1, BX, BY, BZ, Space, int32_t(remaining));
  remaining -= scratch.Count();
  Add(scratch);
  if (remaining <= 0) return;
  s2.Exclude(scratch.Bounds);
  s3.Exclude(scratch.Bounds);
  scratch.BestFill(s2, BX, BY, BZ, Space, int32_t(remaining));
  remaining -= scratch.Count();
  Add(scratch);
  if (remaining <= 0) return;
  s3.Exclude(scratch.Bounds);
  scratch.BestFill(s3, BX, BY, BZ, Space, int32_t(remaining));
  Add(scratch);
}

void TBox3dContainer::BestFill(const TBox3d& ARange, float BX, float BY, float BZ, float ASpace,
                               int32_t MaxCount) {
  Space = ASpace;
  Items.clear();
  if (!TBox3d::Create(0, 0, 0, BX, BY, BZ).FitInto(ARange)) return;
  const std::array<std::array<float, 3>, 6> orders = {
      {{BX, BY, BZ}, {BX, BZ, BY}, {BY, BX, BZ}, {BY, BZ, BX}, {BZ, BX, BY}, {BZ, BY, BX}}};
  TBox3dContainer best;
  bool have = false;
  for (const auto& o : orders) {
    TBox3dContainer c;
    c.FillGrid(ARange, o[0], o[1], o[2], Space, MaxCount);
    if (!have || c.Count() > best.Count()) {
      best = std::move(c);
      have = true;
    }
    // No fill holds more than MaxCount, and a later one must hold strictly more
    // to win: the rest cannot change the answer.
    if (best.Count() >= MaxCount) break;
  }
  *this = std::move(best);
}

void TBox3dContainer::BestFillSplit(const TBox3d& ARange, float BX, float BY, float BZ,
                                    float BX2, float BY2, float BZ2, float ASpace,
                                    int32_t MaxCount, int32_t MaxCount2, int32_t& CountLeft,
                                    int32_t& CountRight) {
  const std::array<float, 3> depths = {BX, BY, BZ};
  std::array<TBox3dContainer, 3> left, right;
  for (size_t i = 0; i < 3; ++i) {
    const float s = depths[i];
    // A depth beyond the range would put the near part's boxes off it: the
    // near part ends with the range.
    TBox3d l = ARange;
    l.DY = std::min(s, ARange.DY);
    TBox3d r = ARange;
    r.Y = s;
    r.DY = Sub(ARange.DY, s);
    left[i].BestFill(l, BX, BY, BZ, ASpace, MaxCount);
    right[i].BestFill(r, BX2, BY2, BZ2, ASpace, MaxCount2);
  }
  size_t c = 0;
  for (size_t i = 1; i < 3; ++i) {
    if ((left[i].Count() >= left[c].Count() && right[i].Count() > right[c].Count()) ||
        (right[c].Count() == 0 && right[i].Count() > 0))
      c = i;
  }
  *this = left[c];
  CountLeft = Count();
  Add(right[c]);
  CountRight = right[c].Count();
  Space = ASpace;
}

}  // namespace app
