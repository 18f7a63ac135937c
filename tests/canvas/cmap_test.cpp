// CMaps and the base font.
#include <gtest/gtest.h>

#include "canvas/cmap.h"

namespace ht {
namespace {

TEST(CMap, RangesAndWindow) {
  THtCMap m;
  m.AddRec(32, 126, 32, u"", u"");
  m.Sort();
  EXPECT_EQ(m.Decode(65), 65u);
  // A code that no record covers decodes to 0, or to itself once IsIdentity is set.
  EXPECT_EQ(m.Decode(200), 0u);
  m.IsIdentity = true;
  EXPECT_EQ(m.Decode(200), 200u);
  EXPECT_EQ(m.DecodeANSIBytes({'A', 200}), String(u"A") + Char(200));
}

TEST(CMap, SupplementaryValuesBecomeSurrogatePairs) {
  THtCMap m;
  m.AddRec(0, 255, 0x10000, u"", u"");
  m.Sort();
  // Code 1 maps to 0x10000 + 1, which lies beyond 16 bits and is written as the pair D800 DC01.
  EXPECT_EQ(m.DecodeANSIBytes({1}), String(u"\xD800\xDC01"));
  EXPECT_TRUE(m.HasSupplementaryPlane());
}

TEST(CMap, TwoByteCodesAndLigatures) {
  THtCMap m;
  m.AddRec(0x0041, 0x0041, 0x0041, u"", u"");
  m.AddRec(0x42, 0x42, 0, u"fi", u"f_i");
  m.AddRec(0x3000, 0x3010, 0x4E00, u"", u"");
  m.Sort();
  EXPECT_EQ(m.DecodeBytes({0x00, 0x41, 0x42}), u"Afi");
  // The offset into the range is added to its base: 0x3005 - 0x3000 + 0x4E00 = 0x4E05.
  EXPECT_EQ(m.DecodeBytes({0x30, 0x05}),
            String(1, Char(0x4E05)));  // beyond the window: binary search
  int32_t i = -1;
  EXPECT_TRUE(m.FindLigature(u"fi", i));
  EXPECT_TRUE(m.FindName(u"f_i", i));
  EXPECT_FALSE(m.FindName(u"F_I", i));
  // One code each for the two single records, and 0x3010 - 0x3000 + 1 = 17 for the range.
  EXPECT_EQ(m.CIDCount(), 1 + 1 + 17);
  EXPECT_EQ(m.BaseMin(), 0);
  m.CIDShift = 5;
  // No record covers this code; the shift alone gives 0x10 + 5 = 0x15.
  EXPECT_EQ(m.DecodeANSIBytes({0x10}), String(1, Char(0x15)));
  auto* r = m.InsertRec(0x50, 0x60, 0x100, u"", u"");
  EXPECT_EQ(r->CStart, 0x50u);
  // InsertRec keeps the order by start code, so the new record lands between 0x42 and 0x3000
  // without another Sort.
  EXPECT_EQ(m.List()[2].CStart, 0x50u);
}

TEST(CMap, Ambiguity) {
  THtCMap a;
  a.AddRec(1, 1, 32, u"", u"space");
  a.AddRec(2, 2, 32, u"", u"space");
  // Two codes for the space are tolerated, while two codes for the letter A below are not. Names
  // become ambiguous when one value has two different names.
  EXPECT_TRUE(a.Unambiguous(0));
  a.AddRec(3, 3, 65, u"", u"A");
  a.AddRec(4, 4, 65, u"", u"A");
  EXPECT_FALSE(a.Unambiguous(0));
  EXPECT_TRUE(a.UnambiguousNames());
  a.AddRec(5, 5, 65, u"", u"Alpha");
  EXPECT_FALSE(a.UnambiguousNames());
  // A huge range costs nothing beyond the tracked values.
  THtCMap big;
  big.AddRec(0, 0xFFFFFFFF, 0x200000, u"", u"");
  EXPECT_TRUE(big.Unambiguous(-1));
  EXPECT_TRUE(big.UnambiguousNames());
}

TEST(CMap, EmptyMapAndAssign) {
  THtCMap m;
  EXPECT_EQ(m.BaseMin(), 0xFFFF);
  EXPECT_EQ(m.CIDCount(), 0);
  EXPECT_EQ(m.Find(5), nullptr);
  THtCMap s;
  s.AddRec(10, 20, 100, u"", u"");
  s.AddRec(300, 310, 100, u"", u"");
  s.IsIdentity = true;
  m.Assign(s, 255);
  // The limit of 255 keeps the record 10 to 20 and drops 300 to 310.
  EXPECT_EQ(m.Count(), 1);
  EXPECT_TRUE(m.IsIdentity);
}

TEST(CMap, BaseFontMeasuresNothing) {
  THtBaseFont f;
  EXPECT_EQ(f.TextWidth(u"Hello"), 0.0f);
  EXPECT_EQ(f.ToUnicode(), nullptr);
}

}  // namespace
}  // namespace ht
