// Box packing records: TBox3d, an axis-aligned box, and TBox3dContainer, the
// boxes placed into a range by a layer, row and column grid in the best of the
// six orientations (with the space left over filled recursively), the split of a
// range between two box sizes, and the JSON form the 3D views read.
//
// Plain values without Qt. Coordinates are 32-bit floats; every computation is
// done in double precision and its result stored back as a float. A box fits
// where the room falls short of its extent by no more than a ten-thousandth of
// that extent, so that an exact fit of lengths in tenths (not exact in floats)
// always fits.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace app {

// Z is the height (layers stack along Z); X and Y span the floor.
struct TBox3d {
  float X = 0, Y = 0, Z = 0;
  float DX = 0, DY = 0, DZ = 0;

  static TBox3d Create(float AX, float AY, float AZ, float ADX, float ADY, float ADZ) {
    return TBox3d{AX, AY, AZ, ADX, ADY, ADZ};
  }
  float MaxX() const { return float(double(X) + double(DX)); }
  float MaxY() const { return float(double(Y) + double(DY)); }
  float MaxZ() const { return float(double(Z) + double(DZ)); }
  // Move a far face, keeping the near one (extent 0 when V lies before it).
  void SetMaxX(float V);
  void SetMaxY(float V);
  void SetMaxZ(float V);
  // The boxes overlap on all three axes; touching faces count as overlapping.
  bool Crossed(const TBox3d& B) const;
  // This box fits the extents of AContainer in at least one of the six
  // orientations (within the slack above).
  bool FitInto(const TBox3d& AContainer) const;
  // Shrinks this box along its longest axis so that it leaves B.
  void Exclude(const TBox3d& B);
};

struct TBox3dContainer {
  std::vector<TBox3d> Items;
  TBox3d Bounds;  // meaningless while Items is empty
  float Space = 0;

  void Add(const TBox3d& B);
  void Add(const TBox3dContainer& B);
  int32_t Count() const { return int32_t(Items.size()); }
  // One object per item: {"type": "box", "x":..,"z":..,"y":..,"dx":..,"dz":..,"dy":..,"space":..};
  // the record's Z is written as "y" and its Y as "z" (the 3D view's y points up).
  ht::String AsJSON() const;
  void BestFill(const TBox3d& ARange, float BX, float BY, float BZ, float ASpace,
                int32_t MaxCount);
  void BestFillSplit(const TBox3d& ARange, float BX, float BY, float BZ, float BX2, float BY2,
                     float BZ2, float ASpace, int32_t MaxCount, int32_t MaxCount2,
                     int32_t& CountLeft, int32_t& CountRight);
  // The grid fill of one orientation (into an empty container), used by BestFill.
  void FillGrid(const TBox3d& ARange, float BX, float BY, float BZ, float ASpace,
                int32_t MaxCount);
};

// Closed intervals on one axis; touching intervals overlap.
bool RangesOverlap(float A1, float A2, float B1, float B2);

}  // namespace app
