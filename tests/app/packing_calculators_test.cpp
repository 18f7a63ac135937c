// The box and pallet calculators without their window: counts, the result
// tables and the optimal-box search.
#include <gtest/gtest.h>

#include <cmath>

#include "app/packing/packing_calculators.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"

namespace app {
namespace {

std::string A(const TBoxCalcResult& r, const char16_t* Name) {
  return ht::StringToUtf8(r.Node->GetAttribute(Name));
}
std::string A(const TPalletCalcResult& r, const char16_t* Name) {
  return ht::StringToUtf8(r.Node->GetAttribute(Name));
}

struct Locale : ::testing::Test {
  ht::FormatSettings Saved = ht::DefaultFormatSettings();
  void SetUp() override {
    ht::FormatSettings f = Saved;
    f.DecimalSeparator = u'.';
    ht::SetDefaultFormatSettings(f);
  }
  void TearDown() override { ht::SetDefaultFormatSettings(Saved); }
};

using BoxCalc = Locale;

TEST_F(BoxCalc, GoodsInABoxAndBoxesOnAPallet) {
  struct Case {
    double Supply;
    double PalletX, PalletY, PalletZ;
    int32_t Boxes;
    const char* PalletCount;
  };
  const Case cases[] = {
      {100, 240, 200, 80, 40, "1"},
      {481, 240, 200, 80, 40, "2"},
      {480, 240, 200, 80, 40, "1"},
      {100, 126, 180, 86, 18, "1"},
      {217, 126, 180, 86, 18, "2"},
      {100, 10, 10, 10, 0, ""},  // no box on the pallet: no pallet count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Supply);
    TBoxCalcInput in;
    in.Goods = {20, 20, 20, 250};
    in.Pallet = {c.PalletX, c.PalletY, c.PalletZ};
    in.GoodsInSupply = c.Supply;
    const TBoxCalcResult r = CalcBox(in);
    EXPECT_EQ(r.PiecesPerBox, 12);
    EXPECT_EQ(r.BoxesPerPallet, c.Boxes);
    EXPECT_EQ(A(r, u"total"), "12");
    EXPECT_EQ(A(r, u"density"), "100");
    EXPECT_EQ(A(r, u"weight"), "3");
    EXPECT_EQ(A(r, u"volume"), "96");
    EXPECT_EQ(A(r, u"boxinpallet"), std::to_string(c.Boxes));
    EXPECT_EQ(A(r, u"goodsinpallet"), std::to_string(c.Boxes * 12));
    EXPECT_EQ(A(r, u"palletcount"), c.PalletCount);
    EXPECT_EQ(A(r, u"goodscount"), std::to_string(int(c.Supply)));
  }
}

TEST_F(BoxCalc, TableAndFractions) {
  TBoxCalcInput in;
  in.Goods = {14.6, 9.5, 10.4, 333};  // rounded to 15 x 10 x 10 (9.5 to even)
  in.XBoxX = 45;
  in.XBoxY = 35;
  in.XBoxZ = 25;
  const TBoxCalcResult r = CalcBox(in);
  // 4.5 x 2.5 x 3.5 with pieces 1.5 x 1 x 1: lying along X, 3 x 2 x 3 = 18; turned
  // (1 x 1.5 x 1), 4 x 1 x 3 = 12 and the row slab of depth 1 holds 3 x 1 x 3 = 9
  // more: 21 wins.
  EXPECT_EQ(r.PiecesPerBox, 21);
  EXPECT_EQ(A(r, u"weight"), "6.99");
  EXPECT_EQ(A(r, u"volume"), "39.4");
  // 100 - (39375 - 31500) * 100 / 39375
  EXPECT_EQ(A(r, u"density"), "80");
  const std::string html = ht::StringToUtf8(r.Html);
  EXPECT_NE(html.find("<td>В коробе:</td><td>21 шт.</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>Объем короба:</td><td>39.4 л.</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>Паллет на 100 шт.:</td>"), std::string::npos) << html;
}

// Exact fits always fit: a box side of 20 to 200 cm (300 along XBoxZ) and
// goods whose size divides it, on each axis of the calculator's main orientation
// (length along XBoxX, width along XBoxZ, height along XBoxY) with the other two
// axes exact as well. The calculator works in tenths, which are not exact in
// floats; a row or layer was lost in a third of these fits.
TEST_F(BoxCalc, ExactFitsCountTheProductOfTheQuotients) {
  struct Axis {
    double TBoxCalcInput::*Side;
    double TGoodsItem::*Goods;
    int Max;
  };
  const Axis axes[] = {{&TBoxCalcInput::XBoxX, &TGoodsItem::Length, 200},
                       {&TBoxCalcInput::XBoxZ, &TGoodsItem::Width, 300},
                       {&TBoxCalcInput::XBoxY, &TGoodsItem::Height, 200}};
  int fits = 0, wrong = 0;
  for (const Axis& a : axes)
    for (int side = 20; side <= a.Max; ++side)
      for (int g = 1; g <= side; ++g) {
        if (side % g != 0) continue;
        // The other two axes: goods of 30 and 40 cm in sides of 30 and 40.
        TBoxCalcInput in;
        in.XBoxX = 30;
        in.XBoxZ = 40;
        in.XBoxY = 40;
        in.Goods = {30, 40, 40, 0};
        in.*a.Side = side;
        in.Goods.*a.Goods = g;
        const int64_t product = int64_t(in.XBoxX / in.Goods.Length) *
                                int64_t(in.XBoxZ / in.Goods.Width) *
                                int64_t(in.XBoxY / in.Goods.Height);
        if (product > 128) continue;  // the calculator's limit
        ++fits;
        const int32_t n = CalcBox(in).PiecesPerBox;
        if (n != product) {
          ++wrong;
          if (wrong <= 20) ADD_FAILURE() << side << " cm / " << g << " cm: " << n << " for " << product;
        }
      }
  EXPECT_GT(fits, 2500);
  EXPECT_EQ(wrong, 0) << "of " << fits;
}

TEST_F(BoxCalc, GoodsWithoutSizesAreBoundByTheLimit) {
  TBoxCalcInput in;
  const TBoxCalcResult r = CalcBox(in);
  EXPECT_EQ(r.PiecesPerBox, 128);
  EXPECT_EQ(A(r, u"weight"), "0");
}

using PalletCalc = Locale;

TEST_F(PalletCalc, CountsHeightAndTable) {
  struct Case {
    double BoxMax;
    int32_t Count;
  };
  for (const Case& c : {Case{32, 18}, Case{10, 10}, Case{18, 18}}) {
    SCOPED_TRACE(c.BoxMax);
    TPalletCalcInput in;
    in.BoxMax = c.BoxMax;
    const TPalletCalcResult r = CalcPallet(in);
    EXPECT_EQ(r.Count1, c.Count);
    EXPECT_EQ(r.Count2, 0);
    EXPECT_EQ(r.Boxes.Count(), c.Count);
    // The height: the largest Round((y + dy + space) * 10) over the boxes, the
    // record's Z + DZ + space / 2.
    int64_t top = 0;
    for (const TBox3d& b : r.Boxes.Items)
      top = std::max(top, ht::RoundHalfEven((double(b.Z) + b.DZ + r.Boxes.Space / 2) * 10));
    EXPECT_EQ(r.Height, top);
    EXPECT_EQ(A(r, u"split"), "false");
    EXPECT_EQ(A(r, u"total"), std::to_string(c.Count));
    const std::string html = ht::StringToUtf8(r.Html);
    EXPECT_NE(html.find("<td>Коробов всего:</td><td>" + std::to_string(c.Count) + "</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<td>Высота паллеты:</td><td>" + std::to_string(top) + " см.</td>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("Короб 60x40x40"), std::string::npos) << html;
  }
  TPalletCalcInput in;
  EXPECT_EQ(CalcPallet(in).Height, 181);  // three layers of 60 cm and half the gap
}

TEST_F(PalletCalc, SplitShowsBothRows) {
  TPalletCalcInput in;
  in.Split = true;
  in.Box2X = 40;
  in.Box2Y = 30;
  in.Box2Z = 30;
  const TPalletCalcResult r = CalcPallet(in);
  EXPECT_GT(r.Count1, 0);
  EXPECT_GT(r.Count2, 0);
  EXPECT_LE(r.Count1, 32);
  EXPECT_LE(r.Count2, 32);
  EXPECT_EQ(r.Boxes.Count(), r.Count1 + r.Count2);
  EXPECT_EQ(A(r, u"split"), "true");
  EXPECT_EQ(A(r, u"total"), std::to_string(r.Count1 + r.Count2));
  EXPECT_EQ(A(r, u"size1"), "60x40x40");
  EXPECT_EQ(A(r, u"size2"), "40x30x30");
  const std::string html = ht::StringToUtf8(r.Html);
  EXPECT_NE(html.find("<tr><td>Короб 60x40x40:</td><td>" + std::to_string(r.Count1) + "</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<tr><td>Короб 40x30x30:</td><td>" + std::to_string(r.Count2) + "</td>"),
            std::string::npos)
      << html;
}

TEST(OptimalBox, SearchesTheGrid) {
  // 10 cm cubes: every candidate packs whole numbers; the best scores most.
  const TOptimalBox b = OptimalBoxSearch({10, 10, 10, 100}, TPalletSize{});
  ASSERT_TRUE(b.Found);
  EXPECT_GT(b.Score, 0);
  for (float v : {b.C, b.B, b.A}) {
    EXPECT_GE(v, 30);
    EXPECT_LE(v, 80);
    EXPECT_EQ(std::fmod(v, 5.0f), 0);
  }
  // No other candidate scores more (the first of equal scores wins).
  TBox3dContainer pieces, boxes;
  const TBox3d pallet = TBox3d::Create(0, 0, 0, 126, 180, 86);
  pieces.BestFill(TBox3d::Create(0, 0, 0, b.C, b.B, b.A), 10, 10, 10, 0, 65535);
  boxes.BestFill(pallet, b.C, b.B, b.A, 0, 65535);
  EXPECT_EQ(b.Score, int64_t(pieces.Count()) * boxes.Count());

  // Larger than 80 cm in its largest size: no candidate is considered.
  EXPECT_FALSE(OptimalBoxSearch({81, 10, 10, 0}, TPalletSize{}).Found);
  // Exactly 80: one candidate side holds it.
  EXPECT_TRUE(OptimalBoxSearch({80, 10, 10, 0}, TPalletSize{}).Found);
}

}  // namespace
}  // namespace app
