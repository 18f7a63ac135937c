// The packing records: fit, overlap, exclusion, the grid and best fills, the
// split between two sizes and the JSON the 3D views read.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/packing/packing_records.h"
#include "core/base/string.h"
#include "test_util.h"

namespace app {
namespace {

std::string J(const TBox3dContainer& c) {
  return ht::StringToUtf8(c.AsJSON());
}

TEST(PackingRecords, AsJsonWritesTheViewAxes) {
  TBox3dContainer c;
  EXPECT_EQ(J(c), "[]");
  c.Space = 1;
  c.Add(TBox3d::Create(0, 0, 0, 10, 20, 30));
  EXPECT_EQ(J(c),
            "[{\"type\": \"box\", \"x\":0.5,\"z\":0.5,\"y\":0.5,\"dx\":9,\"dz\":19,\"dy\":29,"
            "\"space\":1}]");
  c.Space = 0.25f;
  c.Add(TBox3d::Create(1.5f, 0, 2, 0.125f, 1, 1));
  EXPECT_EQ(J(c),
            "[{\"type\": \"box\", \"x\":0.125,\"z\":0.125,\"y\":0.125,\"dx\":9.75,\"dz\":19.75,"
            "\"dy\":29.75,\"space\":0.25},{\"type\": \"box\", \"x\":1.625,\"z\":0.125,"
            "\"y\":2.125,\"dx\":-0.125,\"dz\":0.75,\"dy\":0.75,\"space\":0.25}]");
}

TEST(PackingRecords, FitIntoAndCrossed) {
  struct Case {
    TBox3d Box, Range;
    bool Fits;
  };
  const Case cases[] = {
      {TBox3d::Create(0, 0, 0, 10, 10, 10), TBox3d::Create(0, 0, 0, 9.99f, 10, 10), false},
      {TBox3d::Create(0, 0, 0, 10, 10, 10), TBox3d::Create(0, 0, 0, 10, 10, 10), true},
      {TBox3d::Create(0, 0, 0, 1, 3, 2), TBox3d::Create(0, 0, 0, 3, 2, 1), true},
      {TBox3d::Create(0, 0, 0, 4, 1, 1), TBox3d::Create(0, 0, 0, 3, 3, 3), false},
      {TBox3d::Create(0, 0, 0, 1, 1, 5), TBox3d::Create(0, 0, 0, 5, 1, 1), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Box.FitInto(c.Range), c.Fits);

  const TBox3d a = TBox3d::Create(0, 0, 0, 2, 2, 2);
  EXPECT_TRUE(a.Crossed(TBox3d::Create(1, 1, 1, 2, 2, 2)));
  EXPECT_TRUE(a.Crossed(TBox3d::Create(2, 0, 0, 2, 2, 2)));  // touching faces
  EXPECT_TRUE(a.Crossed(TBox3d::Create(0.5f, 0.5f, 0.5f, 1, 1, 1)));  // inside
  EXPECT_TRUE(TBox3d::Create(0.5f, 0.5f, 0.5f, 1, 1, 1).Crossed(a));  // around
  EXPECT_FALSE(a.Crossed(TBox3d::Create(2.01f, 0, 0, 2, 2, 2)));
  EXPECT_FALSE(a.Crossed(TBox3d::Create(0, 0, 3, 2, 2, 2)));

  TBox3d m = TBox3d::Create(2, 3, 4, 1, 1, 1);
  m.SetMaxX(5);
  m.SetMaxY(1);
  m.SetMaxZ(4.5f);
  EXPECT_FLOAT_EQ(m.DX, 3);
  EXPECT_FLOAT_EQ(m.DY, 0);
  EXPECT_FLOAT_EQ(m.DZ, 0.5f);
}

TEST(PackingRecords, Exclude) {
  struct Case {
    TBox3d Slab, B, Want;
  };
  const Case cases[] = {
      // apart: unchanged
      {TBox3d::Create(0, 5, 0, 10, 2, 2), TBox3d::Create(0, 0, 0, 1, 1, 1),
       TBox3d::Create(0, 5, 0, 10, 2, 2)},
      // touching on a face, lying before the slab along the cut axis X: unchanged
      {TBox3d::Create(4, 0, 0, 10, 2, 2), TBox3d::Create(0, 0, 0, 4, 2, 2),
       TBox3d::Create(4, 0, 0, 10, 2, 2)},
      // the slab's extent on X inside the box, its centre not beyond: extent 0
      {TBox3d::Create(1, 0, 0, 3, 1, 1), TBox3d::Create(0, 0, 0, 5, 1, 1),
       TBox3d::Create(1, 0, 0, 0, 1, 1)},
      // centre beyond the box's far face: the part beyond it stays
      {TBox3d::Create(0, 0, 0, 10, 2, 2), TBox3d::Create(0, 0, 0, 3, 2, 2),
       TBox3d::Create(3, 0, 0, 7, 2, 2)},
      // centre before: the part before the box stays
      {TBox3d::Create(0, 0, 0, 10, 2, 2), TBox3d::Create(7, 0, 0, 5, 2, 2),
       TBox3d::Create(0, 0, 0, 7, 2, 2)},
      // DX = DY > DZ: the tie goes to Y
      {TBox3d::Create(0, 0, 0, 4, 4, 1), TBox3d::Create(0, 0, 0, 4, 1, 1),
       TBox3d::Create(0, 1, 0, 4, 3, 1)},
      // all equal: Z
      {TBox3d::Create(0, 0, 0, 2, 2, 2), TBox3d::Create(0, 0, 1.5f, 2, 2, 2),
       TBox3d::Create(0, 0, 0, 2, 2, 1.5f)},
  };
  for (const Case& c : cases) {
    TBox3d s = c.Slab;
    s.Exclude(c.B);
    EXPECT_FLOAT_EQ(s.X, c.Want.X);
    EXPECT_FLOAT_EQ(s.Y, c.Want.Y);
    EXPECT_FLOAT_EQ(s.Z, c.Want.Z);
    EXPECT_FLOAT_EQ(s.DX, c.Want.DX);
    EXPECT_FLOAT_EQ(s.DY, c.Want.DY);
    EXPECT_FLOAT_EQ(s.DZ, c.Want.DZ);
  }
}

TEST(PackingRecords, AddGrowsTheBounds) {
  TBox3dContainer c;
  c.Bounds = TBox3d::Create(-5, -5, -5, 1, 1, 1);  // stale bounds do not count
  c.Add(TBox3d::Create(1, 2, 3, 1, 1, 1));
  EXPECT_FLOAT_EQ(c.Bounds.X, 1);
  c.Add(TBox3d::Create(0, 4, 3, 1, 2, 0.5f));
  EXPECT_FLOAT_EQ(c.Bounds.X, 0);
  EXPECT_FLOAT_EQ(c.Bounds.Y, 2);
  EXPECT_FLOAT_EQ(c.Bounds.Z, 3);
  EXPECT_FLOAT_EQ(c.Bounds.DX, 2);
  EXPECT_FLOAT_EQ(c.Bounds.DY, 4);
  EXPECT_FLOAT_EQ(c.Bounds.DZ, 1);
  TBox3dContainer d;
  d.Add(c);
  EXPECT_EQ(d.Count(), 2);
  EXPECT_FLOAT_EQ(d.Bounds.DY, 4);
}

struct FillCase {
  const char* Name;
  TBox3d Range;
  float BX, BY, BZ;
  int32_t MaxCount;
  int32_t Count;
  float FirstDX = 0, FirstDY = 0, FirstDZ = 0;  // the first placed box (when Count > 0)
};

TEST(PackingRecords, BestFillTable) {
  const FillCase cases[] = {
      {"cube into a hair smaller range", TBox3d::Create(0, 0, 0, 0.999f, 1, 1), 1, 1, 1, 128, 0},
      {"exactly as large", TBox3d::Create(0, 0, 0, 1, 1, 1), 1, 1, 1, 128, 1, 1, 1, 1},
      {"turned to fit", TBox3d::Create(0, 0, 0, 3, 2, 1), 1, 3, 2, 128, 1, 3, 2, 1},
      {"limit 0", TBox3d::Create(0, 0, 0, 6, 4, 4), 2, 2, 2, 0, 0},
      {"goods 20 cm in 60 x 40 x 40", TBox3d::Create(0, 0, 0, 6, 4, 4), 2, 2, 2, 128, 12, 2, 2, 2},
      {"equal counts: the earlier orientation", TBox3d::Create(0, 0, 0, 6, 6, 6), 1, 2, 3, 1000, 36,
       1, 2, 3},
      {"the leftover column turned", TBox3d::Create(0, 0, 0, 3, 2, 1), 2, 1, 1, 128, 3, 2, 1, 1},
      {"pallet 126 x 86 x 180, boxes 60 x 40 x 40", TBox3d::Create(0, 0, 0, 12.6f, 8.6f, 18), 6,
       4, 4, 128, 18, 4, 4, 6},
      {"pallet limited to 10", TBox3d::Create(0, 0, 0, 12.6f, 8.6f, 18), 6, 4, 4, 10, 10, 6, 4, 4},
      // Tenths are not exact in floats (five 0.6f exceed 3.0f): exact fits fit.
      // 24 x 10 x 6 cm in 50 x 30 x 30: 25 standing on their 10 cm side and 6
      // more in the 6 cm left beside them (30 lying flat in rows and layers).
      {"tenths: 24 x 10 x 6 in 50 x 30 x 30", TBox3d::Create(0, 0, 0, 5, 3, 3), 2.4f, 1, 0.6f, 128,
       31, 1, 2.4f, 0.6f},
      {"tenths: 0.6 x 0.7 x 0.3 in 1.8 x 2.1 x 0.9", TBox3d::Create(0, 0, 0, 1.8f, 2.1f, 0.9f), 0.6f,
       0.7f, 0.3f, 128, 27, 0.6f, 0.7f, 0.3f},
      {"a millimetre short of two", TBox3d::Create(0, 0, 0, 4.79f, 1, 1), 2.4f, 1, 1, 128, 1, 2.4f,
       1, 1},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBox3dContainer r;
    r.BestFill(c.Range, c.BX, c.BY, c.BZ, 0.1f, c.MaxCount);
    ASSERT_EQ(r.Count(), c.Count);
    EXPECT_FLOAT_EQ(r.Space, 0.1f);
    if (c.Count == 0) continue;
    EXPECT_FLOAT_EQ(r.Items[0].DX, c.FirstDX);
    EXPECT_FLOAT_EQ(r.Items[0].DY, c.FirstDY);
    EXPECT_FLOAT_EQ(r.Items[0].DZ, c.FirstDZ);
    // Within the range, but for the float noise of tenths.
    for (const TBox3d& b : r.Items) {
      EXPECT_GE(b.X, c.Range.X);
      EXPECT_LE(b.MaxX(), c.Range.MaxX() + 1e-5f * c.Range.DX);
      EXPECT_LE(b.MaxY(), c.Range.MaxY() + 1e-5f * c.Range.DY);
      EXPECT_LE(b.MaxZ(), c.Range.MaxZ() + 1e-5f * c.Range.DZ);
    }
  }
}

TEST(PackingRecords, LimitStopsTheGridAtOnceAndFillsNoSlab) {
  TBox3dContainer r;
  r.FillGrid(TBox3d::Create(0, 0, 0, 6, 4, 4), 2, 2, 2, 0, 5);
  ASSERT_EQ(r.Count(), 5);
  const float want[5][2] = {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(r.Items[size_t(i)].X, want[i][0]);
    EXPECT_FLOAT_EQ(r.Items[size_t(i)].Y, want[i][1]);
    EXPECT_FLOAT_EQ(r.Items[size_t(i)].Z, 0);
  }
  // A limit that stops the grid leaves the column slab empty that would take one more.
  TBox3dContainer s;
  s.FillGrid(TBox3d::Create(0, 0, 0, 3, 2, 1), 2, 1, 1, 0, 2);
  ASSERT_EQ(s.Count(), 2);
  EXPECT_FLOAT_EQ(s.Items[1].X, 0);
  EXPECT_FLOAT_EQ(s.Items[1].Y, 1);
  s.Items.clear();
  s.FillGrid(TBox3d::Create(0, 0, 0, 3, 2, 1), 2, 1, 1, 0, 3);
  EXPECT_EQ(s.Count(), 3);
}

TEST(PackingRecords, ZeroStepsEnd) {
  // A height of 0 with a depth too large for the range: the layer loop steps by
  // 0 over rows that place nothing (it used to run for ever).
  TBox3dContainer r;
  r.FillGrid(TBox3d::Create(0, 0, 0, 6, 4, 4), 0.1f, 5, 0, 0, 128);
  EXPECT_EQ(r.Count(), 0);
  r.FillGrid(TBox3d::Create(0, 0, 0, 6, 4, 4), 7, 0, 1, 0, 128);
  EXPECT_EQ(r.Count(), 0);
  // A goods item without its height (5 cm x 1 cm x 0) in a 60 x 40 x 40 box.
  TBox3dContainer b;
  b.BestFill(TBox3d::Create(0, 0, 0, 6, 4, 4), 5, 0.1f, 0, 0.05f, 128);
  EXPECT_EQ(b.Count(), 128);
  b.BestFill(TBox3d::Create(0, 0, 0, 6, 4, 4), 1e-30f, 5, 1e-30f, 0, 300);
  EXPECT_EQ(b.Count(), 300);
}

TEST(PackingRecords, BestFillKeepsBoundsWhenNothingFits) {
  TBox3dContainer r;
  r.Bounds = TBox3d::Create(1, 2, 3, 4, 5, 6);
  r.Add(TBox3d::Create(0, 0, 0, 1, 1, 1));
  r.Bounds = TBox3d::Create(1, 2, 3, 4, 5, 6);
  r.BestFill(TBox3d::Create(0, 0, 0, 1, 1, 1), 2, 2, 2, 0.5f, 10);
  EXPECT_EQ(r.Count(), 0);
  EXPECT_FLOAT_EQ(r.Bounds.DZ, 6);
  EXPECT_FLOAT_EQ(r.Space, 0.5f);
}

TEST(PackingRecords, BestFillSplit) {
  struct Case {
    const char* Name;
    TBox3d Range;
    float B1[3], B2[3];
    int32_t Max1, Max2;
    int32_t Left, Right;
    float Split;
  };
  const Case cases[] = {
      {"first depth wins on equal right counts", TBox3d::Create(0, 0, 0, 4, 4, 1), {2, 2, 1},
       {1, 1, 1}, 100, 100, 2, 8, 2},
      {"first box fills no strip", TBox3d::Create(0, 0, 0, 10, 10, 10), {12, 12, 1}, {2, 2, 2},
       100, 100, 0, 100, 1},
      {"limits of each size", TBox3d::Create(0, 0, 0, 4, 4, 1), {2, 2, 1}, {1, 1, 1}, 1, 3, 1, 3,
       2},
      // A depth past the range: the near part ends with it (no box off the range).
      {"depth past the range", TBox3d::Create(0, 0, 0, 10, 3, 11), {5, 3, 5}, {5, 2, 6}, 50, 50,
       4, 0, 3},
      {"more of the first does not beat fewer of the second", TBox3d::Create(0, 0, 0, 6, 5, 1),
       {1, 3, 1}, {2, 2, 1}, 100, 100, 2, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBox3dContainer r;
    int32_t left = -1, right = -1;
    r.BestFillSplit(c.Range, c.B1[0], c.B1[1], c.B1[2], c.B2[0], c.B2[1], c.B2[2], 0.25f, c.Max1,
                    c.Max2, left, right);
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(right, c.Right);
    ASSERT_EQ(r.Count(), left + right);
    EXPECT_FLOAT_EQ(r.Space, 0.25f);
    for (int32_t i = 0; i < r.Count(); ++i) {
      const TBox3d& b = r.Items[size_t(i)];
      EXPECT_LE(b.MaxY(), c.Range.MaxY());
      if (i < left)
        EXPECT_LE(b.MaxY(), c.Split);
      else
        EXPECT_GE(b.Y, c.Split);
    }
  }
}

// The calculator's case through the command-line driver, as the box tab
// passes it (centimetres in tenths, the gap of the box's depth / 70).
TEST(PackingRecords, HtcliPackCountsAnExactFit) {
  int status = -1;
  const std::string out =
      httest::RunCommand(httest::Htcli("pack 5,3,3 2.4,1,0.6 0.0428571 128"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(out.starts_with("{\"count\":31,")) << out.substr(0, 60);
}

}  // namespace
}  // namespace app
