// The scanner's command codes (also typed in the Russian layout) and the counts
// of a box and its supply line, without widgets.
#include <gtest/gtest.h>

#include "app/supply/supply_assembly.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace app;
using ht::THtXMLNode;

// Pins down how a scanned text becomes a command. Letters are first mapped one by one from the
// Russian layout to the Latin key in the same place, then the result is compared exactly. So
// "туцищч" gives "newbox", and so does the last row, where a Latin "e" stands among Russian
// letters. "ТУЦИЩЧ" gives "NEWBOX", which is no command because case counts, and a trailing space
// also spoils the match.
TEST(SupplyAssembly, CommandCodes) {
  struct Case {
    const char16_t* Code;
    TScanCommand Want;
  } cases[] = {
      {u"cancel", TScanCommand::scCancel},      {u"newbox", TScanCommand::scNewBox},
      {u"closebox", TScanCommand::scCloseBox},  {u"newpallet", TScanCommand::scNewPallet},
      {u"сфтсуд", TScanCommand::scCancel},      {u"туцищч", TScanCommand::scNewBox},
      {u"сдщыуищч", TScanCommand::scCloseBox},  {u"туцзфддуе", TScanCommand::scNewPallet},
      {u"NEWBOX", TScanCommand::scNone},        {u"ТУЦИЩЧ", TScanCommand::scNone},
      {u"newbox ", TScanCommand::scNone},       {u"", TScanCommand::scNone},
      {u"4600000000008", TScanCommand::scNone}, {u"тeцищч", TScanCommand::scNewBox},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanCommand(c.Code), c.Want) << httest::U8(c.Code);
  // The mapping keeps case and passes through what it does not cover: here the digit, the space
  // and "ё".
  EXPECT_EQ(LatinKeys(u"ЙцУ 1ё"), u"QwE 1ё");
}

// Follows goods from the label list through CountGoods into a box, then through AddSupplyBox into
// one supply line.
TEST(SupplyAssembly, ThreeScansMakeOneLineAndTheSupplyAddsUp) {
  ht::FormatSettings saved = ht::DefaultFormatSettings(), ru = saved;
  // The comma shows which numbers follow the format settings: the box line keeps a point ("0.75")
  // while the supply line uses the separator set here ("0,75").
  ru.DecimalSeparator = u',';
  ht::SetDefaultFormatSettings(ru);
  auto goods = THtXMLNode::Create(
      u"<goods><label barcode=\"1\" name=\"A\" weight=\"250\" length=\"20\" width=\"10\" "
      u"height=\"5\"/><label barcode=\"2\" weight=\"x\"/></goods>");
  auto box = THtXMLNode::Create(u"<items/>");
  // An empty code and an absent one both give null, so a result must be checked before it is
  // dereferenced for CountGoods.
  EXPECT_EQ(FindGoods(goods.get(), u""), nullptr);
  EXPECT_EQ(FindGoods(goods.get(), u"3"), nullptr);
  THtXMLNode* a = FindGoods(goods.get(), u"1");
  ASSERT_TRUE(a);
  bool added = false;
  // The flag tells whether the latest call made a new line. The first scan adds one and the next
  // two only raise its count, so it ends false.
  for (int i = 0; i < 3; ++i) CountGoods(*box, *a, added);
  EXPECT_FALSE(added);
  CountGoods(*box, *FindGoods(goods.get(), u"2"), added);  // no weight: counts as 0
  EXPECT_TRUE(added);
  // Unknown codes get a line of their own, which makes three lines in the box.
  CountUnknown(*box, added);
  ASSERT_EQ(box->Count(), 3);
  auto* line = dynamic_cast<THtXMLNode*>(box->GetNode(0));
  EXPECT_EQ(line->GetAttribute(u"count"), u"3");
  // 3 x 250 g = 750 g, shown in kilograms. The volume is in litres: 20 x 10 x 5 cm = 1000 cubic
  // centimetres, three times.
  EXPECT_EQ(line->GetAttribute(u"weight"), u"0.75");
  EXPECT_EQ(line->GetAttribute(u"volume"), u"3");
  EXPECT_EQ(line->GetAttribute(u"name"), u"A");
  auto supply = THtXMLNode::Create(u"<items/>");
  THtXMLNode* s = AddSupplyBox(*supply, *box, BoxHeading(1, 2));
  // The suffix counts the two known kinds and leaves out the unknown line. That line still turns
  // the style red, even though the box is mixed.
  EXPECT_EQ(s->GetAttribute(u"name"), u"Паллета #1 Короб #2 микс (2)");
  EXPECT_EQ(s->GetAttribute(u"style"), u"color:red");
  // Three pieces of the first kind and one of the second; the unknown code is no piece.
  EXPECT_EQ(s->GetAttribute(u"count"), u"4");
  EXPECT_EQ(s->GetAttribute(u"weight"), u"0,75");
  // The supply line gives cubic metres, not litres: 3000 cubic centimetres are 0,003.
  EXPECT_EQ(s->GetAttribute(u"volume"), u"0,003");
  // The settings are shared, and the next test expects "4.1" with a point from the same call.
  ht::SetDefaultFormatSettings(saved);
}

// Sums are kept in whole grams and cubic centimetres and rounded only for the
// list: 20 pieces of 205 g weigh 4.1 kg (adding 0.205 kg to a sum rounded to
// two decimals at every scan gave 4.2), and so does the supply line.
TEST(SupplyAssembly, TwentyScansAddUpExactly) {
  auto goods = THtXMLNode::Create(
      u"<goods><label barcode=\"1\" name=\"A\" weight=\"205\" length=\"15\" width=\"11\" "
      u"height=\"7\"/><label barcode=\"2\" name=\"B\" weight=\"205\"/></goods>");
  auto box = THtXMLNode::Create(u"<items/>");
  bool added = false;
  for (int i = 0; i < 20; ++i) CountGoods(*box, *FindGoods(goods.get(), u"1"), added);
  auto* line = dynamic_cast<THtXMLNode*>(box->GetNode(0));
  EXPECT_EQ(line->GetAttribute(u"count"), u"20");
  EXPECT_EQ(line->GetAttribute(u"weight"), u"4.1");
  EXPECT_EQ(line->GetAttribute(u"grams"), u"4100");
  EXPECT_EQ(line->GetAttribute(u"volume"), u"23.1");  // 1.155 l a piece
  auto supply = THtXMLNode::Create(u"<items/>");
  THtXMLNode* s = AddSupplyBox(*supply, *box, BoxHeading(1, 1));
  EXPECT_EQ(s->GetAttribute(u"weight"), u"4.1");
  // 20 x 1155 = 23100 cubic centimetres, or 0.0231 cubic metres, rounded to three decimals.
  EXPECT_EQ(s->GetAttribute(u"volume"), u"0.023");
  // Kinds add up in grams as well: 20 x 205 g and 2 x 205 g.
  for (int i = 0; i < 2; ++i) CountGoods(*box, *FindGoods(goods.get(), u"2"), added);
  EXPECT_EQ(AddSupplyBox(*supply, *box, BoxHeading(1, 2))->GetAttribute(u"weight"), u"4.51");
  EXPECT_EQ(BoxTotals(*box).Grams, 4510);
}

}  // namespace

namespace {

// The supply in progress as its file holds it: read back as it was written,
// the items whole (exact sums, marks, text with quotes and line breaks).
TEST(SupplyFile, ReadsBackAsWritten) {
  // The weight "0.62" is already rounded from 615 g, so the grams must survive the file for later
  // sums to stay exact.
  auto scan = THtXMLNode::Create(
      u"<items><item barcode=\"1\" name=\"Кот &quot;Том&quot;&#10;2\" count=\"3\" grams=\"615\" "
      u"cm3=\"3000\" weight=\"0.62\" volume=\"3\"/><item barcode=\"0\" name=\"Код не найден\" "
      u"style=\"color:red\" count=\"1\" grams=\"0\"/></items>");
  auto supply = THtXMLNode::Create(
      u"<items><item name=\"Паллета #1 Короб #1 микс (2)\" count=\"4\" weight=\"0,6\" "
      u"volume=\"0,003\" style=\"color:navy\"/></items>");
  TSupplyState s;
  s.PalletIndex = 2;
  s.BoxIndex = 7;
  s.BoxOpened = true;
  // The one flag left false, so a reader that took every flag as set would fail the comparison.
  s.NewBox = false;
  s.CloseBox = true;
  s.NewPallet = true;
  s.NewSupply = true;
  const auto file = SupplyToXML(s, *scan, *supply);
  // Going through the text, not the tree in memory, puts the escaping of quotes and line breaks to
  // the test.
  const auto read = THtXMLNode::Create(file->Code());
  TSupplyState back;
  // The old item must vanish: reading replaces the list and does not append to it.
  auto scan2 = THtXMLNode::Create(u"<items><item barcode=\"old\"/></items>");
  auto supply2 = THtXMLNode::Create(u"<items/>");
  SupplyFromXML(*read, back, *scan2, *supply2);
  EXPECT_EQ(back, s);
  EXPECT_EQ(httest::U8(scan2->Code()), httest::U8(scan->Code()));
  EXPECT_EQ(httest::U8(supply2->Code()), httest::U8(supply->Code()));
  EXPECT_FALSE(SupplyEmpty(back, *scan2, *supply2));
  EXPECT_TRUE(SupplyEmpty(TSupplyState{}, *THtXMLNode::Create(u"<items/>"),
                          *THtXMLNode::Create(u"<items/>")));
  // An opened box with no scans yet already counts as a supply in progress, since its number has
  // been used.
  TSupplyState once;
  once.BoxIndex = 1;
  EXPECT_FALSE(
      SupplyEmpty(once, *THtXMLNode::Create(u"<items/>"), *THtXMLNode::Create(u"<items/>")));
}

// A tree that is no supply is refused whole: the state and lists stay.
TEST(SupplyFile, RefusesWhatIsNoSupply) {
  // Covers a missing pallet, pallet 0, a negative box, one that is no number, one too large for a
  // 32-bit int, a flag that is not 0 or 1, a missing flag, and a box holding something other than
  // items. The last has valid attributes, so it catches a reader that stores the state before
  // checking the lists.
  const char16_t* const bad[] = {
      u"<supply box=\"1\" opened=\"1\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"0\" box=\"1\" opened=\"1\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"-1\" opened=\"1\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"x\" opened=\"1\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"99999999999\" opened=\"1\" newbox=\"0\" closebox=\"0\" "
      u"newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"1\" opened=\"yes\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"1\" opened=\"1\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\"/>",
      u"<supply pallet=\"1\" box=\"1\" opened=\"1\" newbox=\"0\" closebox=\"0\" newpallet=\"0\" "
      u"newsupply=\"0\">"
      u"<box><label barcode=\"1\"/></box></supply>",
  };
  for (const char16_t* b : bad) {
    SCOPED_TRACE(httest::U8(b));
    TSupplyState s;
    // This value and the "kept" item below are markers that would show a partial write after the
    // throw.
    s.BoxIndex = 5;
    auto scan = THtXMLNode::Create(u"<items><item barcode=\"kept\"/></items>");
    auto supply = THtXMLNode::Create(u"<items/>");
    EXPECT_THROW(SupplyFromXML(*THtXMLNode::Create(b), s, *scan, *supply), ht::Exception);
    EXPECT_EQ(s.BoxIndex, 5);
    EXPECT_EQ(scan->Count(), 1);
  }
}

}  // namespace
