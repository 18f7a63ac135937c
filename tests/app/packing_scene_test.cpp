// The 3D views' scenes and camera rig without drawing: where cubes start and
// land, their size texts, the drag and wheel navigation and the eye it gives.
#include <gtest/gtest.h>

#include <cmath>

#include "app/packing/box3d_view_model.h"
#include "app/packing/packing_calculators.h"
#include "app/packing/packing_records.h"
#include "core/base/math.h"
#include "core/base/string.h"

namespace app {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The JSON numbers of a record, as the views read them (four decimals).
double J(double V) {
  return std::round(V * 10000) / 10000;
}

TEST(PackingScene, PalletBoxesDropFromAboveOntoTheBase) {
  TPalletCalcInput in;
  const TPalletCalcResult r = CalcPallet(in);
  const auto scene = PalletScene(r.Boxes, 126, 180, 86);
  ASSERT_EQ(scene.size(), size_t(r.Boxes.Count()) + 1);
  const TSceneCube& base = scene[0];
  EXPECT_TRUE(base.Base);
  EXPECT_DOUBLE_EQ(base.Start.Y, -180.0 / 20 - 0.5);
  EXPECT_DOUBLE_EQ(base.Size.X, 12.6);
  EXPECT_DOUBLE_EQ(base.Size.Z, 8.6);
  EXPECT_TRUE(base.Texts.empty());
  const double s = r.Boxes.Space;
  for (size_t i = 1; i < scene.size(); ++i) {
    const TBox3d& b = r.Boxes.Items[i - 1];
    const TSceneCube& c = scene[i];
    const double y = J(b.Z + s / 2), dy = J(b.DZ - s), dx = J(b.DX - s), dz = J(b.DY - s);
    EXPECT_NEAR(c.Start.Y, 2 * y + 12, 1e-6);
    EXPECT_NEAR(c.EndY, y + dy / 2 - 9, 1e-6);
    EXPECT_NEAR(c.DelaySec, y / 10, 1e-9);
    EXPECT_NEAR(c.Start.X, J(b.X + s / 2) + dx / 2 - 6.3, 1e-6);
    EXPECT_NEAR(c.Start.Z, J(b.Y + s / 2) + dz / 2 - 4.3, 1e-6);
    // Landed, each box stands on the base or on another box (within the gap).
    const double bottom = c.EndY - dy / 2;
    EXPECT_GE(bottom, base.Start.Y + 0.5 - 1e-6);
    // Its sizes in centimetres with the gap, as the texts read them.
    ASSERT_EQ(c.Texts.size(), 2u);
    const auto cm = [](double v) { return std::to_string(ht::RoundHalfEven(v * 10)); };
    EXPECT_EQ(ht::StringToUtf8(c.Texts[0].Text), cm(dx + s) + "x" + cm(dy + s));
    EXPECT_EQ(ht::StringToUtf8(c.Texts[1].Text), cm(dz + s) + "x" + cm(dy + s));
    EXPECT_DOUBLE_EQ(c.Texts[0].Position.Z, -dz / 2 - 0.1);
    EXPECT_DOUBLE_EQ(c.Texts[1].Position.X, -dx / 2 - 0.01);
    EXPECT_DOUBLE_EQ(c.Texts[0].Turn.Z, 180);
    EXPECT_DOUBLE_EQ(c.Texts[1].Turn.X, 180);
    EXPECT_DOUBLE_EQ(c.Texts[1].Turn.Y, 90);
    // Lower boxes land first.
    EXPECT_DOUBLE_EQ(DropY(c, 0), c.Start.Y);
    EXPECT_NEAR(DropY(c, c.DelaySec + 2), c.EndY, 1e-9);
    EXPECT_NEAR(DropY(c, c.DelaySec + 1), c.Start.Y + (c.EndY - c.Start.Y) / 8, 1e-9);
  }
  EXPECT_EQ(ht::StringToUtf8(scene[1].Texts[0].Text), "40x60");
}

TEST(PackingScene, BoxPiecesSitCentredInTheirBox) {
  // A box that is not a cube: 60 wide, 20 high, 40 deep.
  TBoxCalcInput in;
  in.Goods = {20, 20, 20, 100};
  in.XBoxX = 60;
  in.XBoxY = 20;
  in.XBoxZ = 40;
  const TBoxCalcResult r = CalcBox(in);
  ASSERT_EQ(r.PiecesPerBox, 6);
  const auto scene = BoxScene(r.Pieces, 60, 20, 40);
  ASSERT_EQ(scene.size(), 6u);
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9, minY = 1e9, maxY = -1e9;
  for (const TSceneCube& c : scene) {
    EXPECT_FALSE(c.Base);
    EXPECT_TRUE(c.Texts.empty());
    minX = std::min(minX, c.Start.X - c.Size.X / 2);
    maxX = std::max(maxX, c.Start.X + c.Size.X / 2);
    minZ = std::min(minZ, c.Start.Z - c.Size.Z / 2);
    maxZ = std::max(maxZ, c.Start.Z + c.Size.Z / 2);
    minY = std::min(minY, c.EndY - c.Size.Y / 2);
    maxY = std::max(maxY, c.EndY + c.Size.Y / 2);
  }
  // Centred on all three axes: width on XBoxX, depth on XBoxZ, height on XBoxY.
  EXPECT_NEAR(minX + maxX, 0, 1e-4);
  EXPECT_NEAR(minZ + maxZ, 0, 1e-4);
  EXPECT_NEAR(minY + maxY, 0, 1e-4);
  EXPECT_NEAR(maxY - minY, 2 - r.Pieces.Space, 1e-4);
}

TEST(CameraRig, DragsTurnTheDummies) {
  TCameraRig rig({0, 13, -21}, 40, -36, 58);
  rig.Reset({0, 13, -21});
  rig.MouseDown(100, 100);
  rig.MouseMove(110, 90, false);  // no button: nothing turns
  EXPECT_FLOAT_EQ(rig.OuterX, 0);
  EXPECT_FLOAT_EQ(rig.InnerY, 40);
  rig.MouseMove(110, 90, true);
  const double ay = 40 * kPi / 180;
  EXPECT_NEAR(rig.OuterX, -10 * std::cos(ay) * 0.3, 1e-5);
  EXPECT_NEAR(rig.InnerY, 40 - 10 * 1 * 0.3, 1e-5);
  EXPECT_NEAR(rig.OuterZ, 10 * std::sin(ay) * 0.3, 1e-5);
  // The next move counts from the last point, with the turns as they are now.
  const double ay2 = double(rig.InnerY) * kPi / 180, az2 = double(rig.OuterZ) * kPi / 180;
  const float x0 = rig.OuterX, y0 = rig.InnerY, z0 = rig.OuterZ;
  rig.MouseMove(105, 95, true);
  EXPECT_NEAR(rig.OuterX, x0 + 5 * std::cos(ay2) * 0.3, 1e-5);
  EXPECT_NEAR(rig.InnerY, y0 + 5 * std::cos(az2) * 0.3, 1e-5);
  EXPECT_NEAR(rig.OuterZ, z0 - 5 * std::sin(ay2) * 0.3, 1e-5);
  rig.Reset({1, 10, -16});
  EXPECT_FLOAT_EQ(rig.OuterX, 0);
  EXPECT_FLOAT_EQ(rig.OuterZ, 0);
  EXPECT_FLOAT_EQ(rig.InnerY, 40);
  EXPECT_DOUBLE_EQ(rig.Position.Z, -16);
}

TEST(CameraRig, WheelMovesOnlyInsideItsRange) {
  TCameraRig rig({0, 13, -21}, 40, -36, 58);
  ASSERT_TRUE(rig.Wheel(120));
  EXPECT_NEAR(rig.Position.Z, -21 + 1.64, 1e-9);
  EXPECT_NEAR(rig.Position.Y, 13 + 2 * std::sin(-36 * kPi / 180), 1e-9);
  ASSERT_TRUE(rig.Wheel(-120));
  EXPECT_NEAR(rig.Position.Z, -21, 1e-9);
  EXPECT_NEAR(rig.Position.Y, 13, 1e-9);
  // In: stops before Z reaches -2.
  int in = 0;
  while (rig.Wheel(1)) ++in;
  EXPECT_EQ(in, 11);  // -21 + 11 * 1.64 = -2.96; one more would be -1.32
  EXPECT_LT(rig.Position.Z, -2);
  const TVec3 at = rig.Position;
  EXPECT_FALSE(rig.Wheel(1));
  EXPECT_DOUBLE_EQ(rig.Position.Y, at.Y);
  // Out: stops before -200.
  while (rig.Wheel(-1)) {
  }
  EXPECT_GT(rig.Position.Z, -200);
  EXPECT_LT(rig.Position.Z, -200 + 1.64);
}

TEST(CameraRig, TheEyeLooksAtThePalletFromAbove) {
  for (const TVec3 p : {TVec3{0, 13, -21}, TVec3{1, 10, -16}}) {
    TCameraRig rig(p, 40, -36, 58);
    const TCameraView v = rig.View();
    EXPECT_GT(v.Eye.Y, 5);  // above the load
    EXPECT_GT(v.Up.Y, 0.5);  // upright
    const TVec3 f{v.Target.X - v.Eye.X, v.Target.Y - v.Eye.Y, v.Target.Z - v.Eye.Z};
    const TVec3 o{-v.Eye.X, -v.Eye.Y, -v.Eye.Z};
    const double cosine = (f.X * o.X + f.Y * o.Y + f.Z * o.Z) /
                          std::sqrt((f.X * f.X + f.Y * f.Y + f.Z * f.Z) *
                                    (o.X * o.X + o.Y * o.Y + o.Z * o.Z));
    EXPECT_GT(cosine, std::cos(12 * kPi / 180));  // the origin near the middle of the view
    // The eye keeps its distance when the dummies turn.
    rig.InnerY = 130;
    rig.OuterX = 20;
    const TCameraView w = rig.View();
    EXPECT_NEAR(std::hypot(w.Eye.X, w.Eye.Y, w.Eye.Z), std::hypot(p.X, p.Y, p.Z), 1e-9);
  }
}

}  // namespace
}  // namespace app
