/*
 * Parses small HTML pages with THtmlDatasource and checks the rows, field names and errors of the
 * tables in them. CreateFromBytes yields the page, and Clone picks one table of it, by index or
 * the first by default. The table is then walked with First, Next and SetRow, or queried through a
 * schema built on the page.
 */
#include <gtest/gtest.h>

#include "file_sources_util.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_html_table_source.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

// Stands for no argument at all. It must differ from the indexes under test, and -2 is one of
// them.
constexpr int kNoIndex = -1000;

// The page goes out of scope on return, so the table has to remain usable without the caller
// holding it.
IDMDatasourcePtr Table(const std::string& html, int index = kNoIndex) {
  auto page = THtmlDatasource::CreateFromBytes(html);
  if (index == kNoIndex) return page->Clone({}, false);
  const Variant p[] = {Variant(index)};
  return page->Clone(p, false);
}

TEST(HtmlDatasource, HeadAndBodyRows) {
  auto t = Table(
      "<table><thead><tr><th>id</th><th>name</th></tr></thead>"
      "<tbody><tr><td>1</td><td>a</td></tr><tr><td>2</td><td><b>b</b> c</td></tr></tbody>"
      "<tfoot><tr><td>sum</td></tr></tfoot></table>");
  // _row comes first, then A and B. The head and foot rows count as data, and the short foot row
  // ends in a null.
  EXPECT_EQ(t->FieldCount(), 3);
  EXPECT_EQ(t->FieldName(0), u"_row");
  EXPECT_EQ(t->FieldName(2), u"B");
  EXPECT_EQ(t->RecordCount(), 4);
  EXPECT_EQ(
      AllRows(*t),
      (Rows{{"0", "id", "name"}, {"1", "1", "a"}, {"2", "2", "b c"}, {"3", "sum", "<null>"}}));
}

TEST(HtmlDatasource, SpansAndSpaces) {
  auto t = Table(
      "<table><tr><td colspan=2>wide</td><td>c</td></tr>"
      "<tr><td>&nbsp;x&nbsp;</td><td colspan='x'>one</td><td colspan=5000>capped</td></tr>"
      "</table>");
  // _row, one column each for "x" and "one", and 1000 for the last cell, whose span of 5000 is
  // cut. The span 'x' is no number and counts as 1.
  EXPECT_EQ(t->FieldCount(), 1 + 2 + 1000);
  t->First();
  EXPECT_EQ(CurrentRow(*t, 1).size(), 1002u);
  const std::vector<std::string> first = CurrentRow(*t, 1);
  EXPECT_EQ((std::vector<std::string>(first.begin(), first.begin() + 4)),
            (std::vector<std::string>{"wide", "<null>", "c", "<null>"}));
  t->Next();
  const std::vector<std::string> second = CurrentRow(*t, 1);
  EXPECT_EQ((std::vector<std::string>(second.begin(), second.begin() + 4)),
            (std::vector<std::string>{"x", "one", "capped", "<null>"}));
  auto three = Table("<table><tr><td colspan=2>a</td><td>c</td></tr></table>");
  EXPECT_EQ(three->FieldCount(), 4);
  // Field names ignore case: c finds C, which is field 3 after _row, A and B.
  EXPECT_EQ(three->FindField(u"c"), 3);
  EXPECT_EQ(three->FindField(u"D"), -1);
  EXPECT_EQ(AllRows(*three, 1), (Rows{{"a", "<null>", "c"}}));
}

TEST(HtmlDatasource, NestedTablesKeepTheirRows) {
  const std::string page =
      "<p>before</p><table><tr><td>outer<table><tr><td>in1</td></tr><tr><td>in2</td></tr>"
      "</table></td></tr><tr><td>o2</td></tr></table><table><tr><td>last</td></tr></table>";
  // Tables are numbered in the order they open: outer 0, inner 1, last 2. The rows in1 and in2
  // belong to table 1 and must not raise the outer count.
  auto outer = Table(page);
  EXPECT_EQ(outer->RecordCount(), 2);
  outer->First();
  outer->Next();
  EXPECT_EQ(CurrentRow(*outer, 1), (std::vector<std::string>{"o2"}));
  EXPECT_EQ(AllRows(*Table(page, 1), 1), (Rows{{"in1"}, {"in2"}}));
  EXPECT_EQ(AllRows(*Table(page, 2), 1), (Rows{{"last"}}));
  EXPECT_EQ(ErrorOf<ESQLException>([&] { Table(page, 3); }), "Table index 3 is out of range 0..2");
  EXPECT_EQ(ErrorOf<ESQLException>([&] { Table(page, -2); }),
            "Table index -2 is out of range 0..2");
  EXPECT_EQ(ErrorOf<ESQLException>([&] { Table("<p>no tables</p>"); }), "No tables found in HTML");
}

TEST(HtmlDatasource, RowsRepositionAndQuery) {
  auto page = THtmlDatasource::CreateFromBytes(
      "<table><tr><td>pear</td><td>3</td></tr><tr><td>fig</td><td>5</td></tr></table>"
      "<table><tr><td>z</td></tr></table>");
  auto t = page->Clone({}, false);
  t->First();
  t->Next();
  // Row() is a bookmark that SetRow takes back, after First has moved away.
  const int32_t r = t->Row();
  t->First();
  t->SetRow(r);
  EXPECT_EQ(CurrentRow(*t, 1), (std::vector<std::string>{"fig", "5"}));
  // Before the first row every field reads as null, and nothing is thrown.
  t->SetRow(-1);
  EXPECT_EQ(CurrentRow(*t), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
  // The schema gets the page, not one table, so data and data(1) can pick different tables.
  auto s = SingleSourceSchema(page, false);
  EXPECT_EQ(ResultRows(THtSQL::FromSchema(*s, u"select A, B from data where B > '3'")),
            (Rows{{"fig", "5"}}));
  EXPECT_EQ(ResultRows(THtSQL::FromSchema(*s, u"select A from data(1)")), (Rows{{"z"}}));
}

}  // namespace
