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
  EXPECT_EQ(LatinKeys(u"ЙцУ 1ё"), u"QwE 1ё");
}

TEST(SupplyAssembly, ThreeScansMakeOneLineAndTheSupplyAddsUp) {
  ht::FormatSettings saved = ht::DefaultFormatSettings(), ru = saved;
  ru.DecimalSeparator = u',';
  ht::SetDefaultFormatSettings(ru);
  auto goods = THtXMLNode::Create(
      u"<goods><label barcode=\"1\" name=\"A\" weight=\"250\" length=\"20\" width=\"10\" "
      u"height=\"5\"/><label barcode=\"2\" weight=\"x\"/></goods>");
  auto box = THtXMLNode::Create(u"<items/>");
  EXPECT_EQ(FindGoods(goods.get(), u""), nullptr);
  EXPECT_EQ(FindGoods(goods.get(), u"3"), nullptr);
  THtXMLNode* a = FindGoods(goods.get(), u"1");
  ASSERT_TRUE(a);
  bool added = false;
  for (int i = 0; i < 3; ++i) CountGoods(*box, *a, added);
  EXPECT_FALSE(added);
  CountGoods(*box, *FindGoods(goods.get(), u"2"), added);  // no weight: counts as 0
  EXPECT_TRUE(added);
  CountUnknown(*box, added);
  ASSERT_EQ(box->Count(), 3);
  auto* line = dynamic_cast<THtXMLNode*>(box->GetNode(0));
  EXPECT_EQ(line->GetAttribute(u"count"), u"3");
  EXPECT_EQ(line->GetAttribute(u"weight"), u"0.75");
  EXPECT_EQ(line->GetAttribute(u"volume"), u"3");
  EXPECT_EQ(line->GetAttribute(u"name"), u"A");
  auto supply = THtXMLNode::Create(u"<items/>");
  THtXMLNode* s = AddSupplyBox(*supply, *box, BoxHeading(1, 2));
  EXPECT_EQ(s->GetAttribute(u"name"), u"Паллета #1 Короб #2 микс (2)");
  EXPECT_EQ(s->GetAttribute(u"style"), u"color:red");
  EXPECT_EQ(s->GetAttribute(u"count"), u"4");
  EXPECT_EQ(s->GetAttribute(u"weight"), u"0,75");
  EXPECT_EQ(s->GetAttribute(u"volume"), u"0,003");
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
  EXPECT_EQ(s->GetAttribute(u"volume"), u"0.023");
  // Kinds add up in grams as well: 20 x 205 g and 2 x 205 g.
  for (int i = 0; i < 2; ++i) CountGoods(*box, *FindGoods(goods.get(), u"2"), added);
  EXPECT_EQ(AddSupplyBox(*supply, *box, BoxHeading(1, 2))->GetAttribute(u"weight"), u"4.51");
  EXPECT_EQ(BoxTotals(*box).Grams, 4510);
}

}  // namespace
