/*
 * Builds SQL text piece by piece with TSQLFormatter and compares the exact string, spaces and line
 * breaks included. Calls chain on one formatter, whose text, indent and case settings carry over
 * from call to call. A line break is a lone carriage return followed by FCurrentIndent spaces.
 */
#include <gtest/gtest.h>

#include "sql/language/sql_formatter.h"

namespace {

using namespace ht;

TEST(SQLFormatter, AddReserved) {
  TSQLFormatter f;
  f.Add(u"select *").AddReserved(u"from");
  EXPECT_EQ(f.AsString(), u"select * from ");
  TSQLFormatter g;
  g.AddReserved(u"from");
  // No space goes in after "(" or at the very start, while "select *" above does get one before
  // the word.
  g.Add(u"(").AddReserved(u"select");
  EXPECT_EQ(g.AsString(), u"from (select ");
  TSQLFormatter u;
  u.CaseReserved = fcUpper;
  u.Add(u"x").AddReserved(u"from");
  EXPECT_EQ(u.AsString(), u"x FROM ");
  TSQLFormatter b;
  b.FCurrentIndent = 2;
  b.Add(u"a").AddReserved(u"where", {slfBefore});
  EXPECT_EQ(b.AsString(), u"a\r  where ");
  TSQLFormatter first;
  first.FCurrentIndent = 2;
  // At the start there is no line to end, so slfBefore writes just the indent. Only slfAfter
  // breaks, hence Line() is 1.
  first.AddReserved(u"select", {slfBefore, slfAfter});
  EXPECT_EQ(first.AsString(), u"  select\r  ");
  EXPECT_EQ(first.Line(), 1);
}

TEST(SQLFormatter, CommaLineBreaksAndPositions) {
  TSQLFormatter f;
  EXPECT_EQ(f.Position(), 1);
  EXPECT_EQ(f.Line(), 0);
  f.Add(u"a ").AddComma().Add(u"b").AddComma();
  EXPECT_EQ(f.AsString(), u"a, b, ");
  f.SpaceAfterComma = false;
  f.AddComma();
  EXPECT_EQ(f.AsString(), u"a, b,,");
  f.FCurrentIndent = 4;
  f.AddLineBreak().Add(u")");
  EXPECT_EQ(f.AsString(), u"a, b,,\r    )");
  EXPECT_EQ(f.Line(), 1);
  // One past the text length: 6 characters, the break, 4 spaces and ")" make 12.
  EXPECT_EQ(f.Position(), 13);
  EXPECT_EQ(f.AsString().find(u'\n'), String::npos);
  f.Clear();
  EXPECT_EQ(f.AsString(), u"");
  // Clear drops the text but keeps the indent.
  EXPECT_EQ(f.FCurrentIndent, 4);
}

TEST(SQLFormatter, SetCaseAndLineFeed) {
  EXPECT_EQ(TSQLFormatter::SetCase(u"oRDER bY", fcNameCase), u"Order by");
  EXPECT_EQ(TSQLFormatter::SetCase(u"oRDER bY", fcCapitalizeFirst), u"Order by");
  EXPECT_EQ(TSQLFormatter::SetCase(u"Цена", fcUpper), u"ЦЕНА");
  EXPECT_EQ(TSQLFormatter::SetCase(u"AbC", fcLower), u"abc");
  EXPECT_EQ(TSQLFormatter::SetCase(u"AbC", fcUnchanged), u"AbC");
  TSQLFormatter f;
  // The formatter is still empty, so slfBefore adds no break here; after Add it does.
  EXPECT_EQ(f.AddLineFeed(u"x", {slfBefore}), u"x ");
  f.Add(u"a");
  f.FCurrentIndent = 1;
  EXPECT_EQ(f.AddLineFeed(u"x", {slfBefore, slfAfter}), u"\r x\r ");
  EXPECT_EQ(f.AddLineFeed(u"x ", {}), u"x ");
  EXPECT_EQ(f.AsString(), u"a");  // writes nothing
}

TEST(SQLComment, WritesLinesWithCarriageReturns) {
  TSQLComment c;
  c.FComments = {u"-- one", u"/* two */"};
  TSQLFormatter f;
  c.AsString(f);
  EXPECT_EQ(f.AsString(), u"-- one\r/* two */\r");
}

}  // namespace
