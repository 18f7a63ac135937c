#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "sql/execution/sql_data.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

// A one-column rowset of the given type and values.
THtSQLData Column(TFieldType t, std::vector<Variant> values) {
  THtSQLData d;
  d.AddField(u"x", t, 0);
  for (size_t i = 0; i < values.size(); ++i) d.SetValue(int32_t(i), 0, values[i]);
  return d;
}

std::vector<std::string> Texts(const THtSQLData& d, int32_t col = 0) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < d.RowCount(); ++i) {
    Variant v = d.GetValue(i, col);
    r.push_back(v.IsEmptyOrNull() ? "null" : StringToUtf8(v.AsString()));
  }
  return r;
}

TEST(SqlData, FieldNames) {
  THtSQLData d;
  for (const char16_t* n : {u"", u"", u"a", u" A "}) d.AddField(n, ftString, 0);
  ASSERT_EQ(d.FieldCount(), 4);
  EXPECT_EQ(d.Fields[0].Name, u"Field0");
  EXPECT_EQ(d.Fields[1].Name, u"Field1");
  EXPECT_EQ(d.Fields[2].Name, u"a");
  EXPECT_EQ(d.Fields[3].Name, u"A3");
  EXPECT_EQ(d.FindField(u"field1"), 1);
  EXPECT_EQ(d.FindField(u"b"), -1);

  // The renamed repeat never takes a name already there: a, a2, a gives a2_2.
  THtSQLData e;
  for (const char16_t* n : {u"a", u"a2", u"a", u"a"}) e.AddField(n, ftString, 0);
  EXPECT_EQ(e.Fields[2].Name, u"a2_2");
  EXPECT_EQ(e.Fields[3].Name, u"a3");
}

TEST(SqlData, RowsGrowOnDemand) {
  THtSQLData d;
  d.AddField(u"a", ftInteger, 0);
  d.AddField(u"b", ftInteger, 0);
  d.AddField(u"c", ftInteger, 0);
  *d.PValue(10, 0) = 5;
  EXPECT_EQ(d.RowCount(), 11);
  EXPECT_EQ(d.Capacity(), 15);
  EXPECT_TRUE(d.GetValue(3, 2).IsNull());   // a row that never got a value
  EXPECT_TRUE(d.GetValue(10, 7).IsNull());  // beyond the row's length
  EXPECT_EQ(d.RowData(10)->size(), 3u);     // lengthened to the field count
  EXPECT_THROW(d.GetValue(11, 0), ESQLException);
  EXPECT_THROW(d.GetValue(-1, 0), ESQLException);
  EXPECT_THROW(d.DeleteRow(11), ESQLException);
  d.DeleteRow(0);
  EXPECT_EQ(d.RowCount(), 10);
  EXPECT_EQ(d.GetValue(9, 0).AsInteger(), 5);
  EXPECT_EQ(d.Capacity(), 15);
}

// A row is one block: growing past its room moves its values but keeps the
// row (every rowset holding it sees the change), shrinking releases values and
// growing again gives Empty ones.
TEST(SqlData, RowsGrowInPlaceAndStayShared) {
  THtSQLData a, b;
  a.AddField(u"x", ftString, 0);
  b.AddField(u"x", ftString, 0);
  a.SetValue(0, 0, String(u"one"));
  b.AppendRow(a.RowData(0));
  EXPECT_EQ(a.RowData(0).use_count(), 2);
  a.SetValue(0, 5, String(u"six"));
  ASSERT_EQ(b.RowData(0).get(), a.RowData(0).get());
  EXPECT_EQ(b.RowData(0)->size(), 6u);
  EXPECT_EQ(b.GetValue(0, 0).AsString(), u"one");
  EXPECT_TRUE(b.GetValue(0, 3).IsEmpty());
  EXPECT_EQ(b.GetValue(0, 5).AsString(), u"six");
  a.RowData(0)->resize(1);
  a.RowData(0)->resize(7);
  EXPECT_TRUE(b.GetValue(0, 5).IsEmpty());
  EXPECT_EQ(b.GetValue(0, 0).AsString(), u"one");
  TVarDynArray cells = {Variant(String(u"p")), Variant(int32_t(2))};
  a.RowData(0)->Assign(std::move(cells));
  EXPECT_TRUE(cells.empty());
  EXPECT_EQ(b.RowData(0)->size(), 2u);
  EXPECT_EQ(b.GetValue(0, 1).AsInteger(), 2);
  THtSQLRow r = THtSQLRow::Make(TVarDynArray{Variant(String(u"q"))});
  THtSQLRow copy = r;
  EXPECT_EQ(r.use_count(), 2);
  copy = THtSQLRow();
  EXPECT_EQ(r.use_count(), 1);
  EXPECT_EQ((*r)[0].AsString(), u"q");
}

TEST(SqlData, SortWithoutSortColumnsKeepsTheOrder) {
  // An ORDER BY that names no column (the fuzzer found "... union ... order by,") left the
  // sort list empty, and the sort read its first column anyway.
  THtSQLData d = Column(ftInteger, {3, Variant::Null(), 1, 2});
  d.SortColumns.clear();
  d.SortRows(0, d.RowCount() - 1);
  EXPECT_EQ(Texts(d), (std::vector<std::string>{"3", "null", "1", "2"}));
}

TEST(SqlData, CompareNullsAndKinds) {
  THtSQLData d = Column(ftInteger, {Variant::Null(), 3});
  for (bool desc : {false, true}) {
    d.SortColumns = {{0, desc, -1}};
    EXPECT_EQ(d.Compare(0, 1), -1) << desc;
    EXPECT_EQ(d.Compare(1, 0), 1) << desc;
    d.SortColumns = {{0, desc, 1}};
    EXPECT_EQ(d.Compare(0, 1), 1) << desc;
    d.SortColumns = {{0, desc, 0}};
    EXPECT_EQ(d.Compare(0, 1), 0) << desc;
  }
  // 64-bit values compare as 64-bit.
  THtSQLData big = Column(ftLargeint, {int64_t(1) << 40, -1, 2147483647});
  big.Sort(0, false);
  EXPECT_EQ(Texts(big), (std::vector<std::string>{"-1", "2147483647", "1099511627776"}));
  // Text by the root collator: case-sensitive, lower case first.
  THtSQLData text = Column(ftString, {u"b", u"B", u"a", u"A", Variant::Null()});
  text.Sort(0, false);
  EXPECT_EQ(Texts(text), (std::vector<std::string>{"a", "A", "b", "B", "null"}));
  text.Sort(0, true);
  EXPECT_EQ(Texts(text), (std::vector<std::string>{"B", "b", "A", "a", "null"}));
  // Floats by value, whatever kind holds them.
  THtSQLData f = Column(ftFloat, {2.5, 1, u"0.5"});
  f.Sort(0, false);
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"0.5", "1", "2.5"}));
}

TEST(SqlData, PartialSortKeepsTheBestRowsUnderABudget) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<Variant> values;
    for (int i = 0; i < 500; ++i) values.push_back(int32_t(rng() % 100));
    THtSQLData full = Column(ftInteger, values), cut = Column(ftInteger, values);
    full.Sort(0, false);
    cut.FRowLimit = 10;
    cut.Sort(0, false);
    for (int32_t i = 0; i < 10; ++i)
      EXPECT_EQ(cut.GetValue(i, 0).AsInteger(), full.GetValue(i, 0).AsInteger()) << i;
  }
}

// SortRows against a stable sort by Compare over random rows of integers,
// doubles (negative, -0, infinities, NaN) and texts (ASCII, then with a non-ASCII
// row that sends the column to the collator's keys), with Nulls first and last,
// in both directions and one to three keys: rows equal in every key keep their
// order. The last column tags each row with its place before the sort.
TEST(SqlData, SortRowsAgreesWithAStableSortByCompare) {
  std::mt19937 rng(11);
  const std::vector<Variant> texts = {u"a",          u"A",        u"b",   u"ab",
                                      u"aB",         u"",         u"b a", u"abcdefghij",
                                      u"abcdefghik", u"abcdefgh", u"zz",  u"-x"};
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Variant> doubles = {0.0, -0.0, 1.5, -1.5, inf, -inf, 1e300, -2.0, 3, nan};
  for (int round = 0; round < 300; ++round) {
    THtSQLData d;
    d.AddField(u"i", ftLargeint, 0);
    d.AddField(u"f", ftFloat, 0);
    d.AddField(u"s", ftString, 0);
    d.AddField(u"tag", ftInteger, 0);
    const int32_t n = 1 + int32_t(rng() % 60);
    const bool wide = round % 5 == 4;
    for (int32_t r = 0; r < n; ++r) {
      const bool null = rng() % 6 == 0;
      const int64_t big = int64_t(rng() % 5) - 2 + (rng() % 4 == 0 ? (int64_t(1) << 62) : 0);
      d.SetValue(r, 0, null ? Variant::Null() : Variant(rng() % 3 ? big : -big));
      d.SetValue(r, 1, rng() % 6 == 0 ? Variant::Null() : doubles[rng() % doubles.size()]);
      Variant t = rng() % 6 == 0 ? Variant::Null() : texts[rng() % texts.size()];
      if (wide && r == n / 2) t = Variant(String(u"\u00e9t\u00e9"));
      d.SetValue(r, 2, t);
      d.SetValue(r, 3, r);
    }
    d.SortColumns.clear();
    const int keys = 1 + int(rng() % 3);
    for (int k = 0; k < keys; ++k)
      d.SortColumns.push_back({int32_t(rng() % 3), rng() % 2 == 0, rng() % 2 ? 1 : -1});
    std::vector<int32_t> expect(static_cast<size_t>(n));
    for (int32_t r = 0; r < n; ++r) expect[size_t(r)] = r;
    std::stable_sort(expect.begin(), expect.end(),
                     [&](int32_t a, int32_t b) { return d.Compare(a, b) < 0; });
    d.SortRows(0, n - 1);
    std::vector<int32_t> got;
    for (int32_t r = 0; r < n; ++r) got.push_back(d.GetValue(r, 3).AsInteger());
    ASSERT_EQ(got, expect) << "round " << round;
  }
}

// NaN sorts after every number (before them descending), NaNs among themselves in
// their order, on every road of the sort: once made it equal to every number, and
// the sort of many rows read past its range.
TEST(SqlData, NaNSortsAfterEveryNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool desc : {false, true})
    for (int32_t limit : {0, 7}) {
      std::vector<Variant> values;
      for (int i = 0; i < 3000; ++i)
        values.push_back(i % 3 == 0 ? Variant(nan) : Variant(double(i % 17)));
      THtSQLData d = Column(ftFloat, values);
      d.FRowLimit = limit;
      d.Sort(0, desc);
      const int32_t checked = limit ? limit : d.RowCount();
      for (int32_t r = 0; r + 1 < checked; ++r) {
        const double a = d.GetValue(r, 0).AsDouble(), b = d.GetValue(r + 1, 0).AsDouble();
        if (desc)
          EXPECT_TRUE(std::isnan(a) || (!std::isnan(b) && a >= b)) << r;
        else
          EXPECT_TRUE(std::isnan(b) || (!std::isnan(a) && a <= b)) << r;
      }
      EXPECT_EQ(std::isnan(d.GetValue(0, 0).AsDouble()), desc) << desc << " " << limit;
    }
}

TEST(SqlData, InsertPositionKeepsArrivalOrder) {
  THtSQLData d;
  d.AddField(u"k", ftInteger, 0);
  d.AddField(u"tag", ftString, 0);
  d.SortColumns = {{0, false, 1}};
  // Sorted insertion as producers do it: append, then move into place.
  std::vector<std::pair<int, const char16_t*>> rows = {{2, u"a"}, {1, u"b"}, {2, u"c"}, {1, u"d"}};
  for (auto& [k, tag] : rows) {
    int32_t r = d.RowCount();
    d.SetValue(r, 0, k);
    d.SetValue(r, 1, tag);
    d.MoveRow(r, d.FindInsertPos(r, 0, r - 1));
  }
  EXPECT_EQ(Texts(d, 1), (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(SqlData, SetOperators) {
  struct Case {
    TSQLUnion op;
    std::vector<Variant> left, right;
    std::vector<std::string> expect;
  } cases[] = {
      {suUnion, {1, 1}, {1, 2, 2}, {"1", "2"}},
      {suUnionAll, {1, 1}, {1, 2}, {"1", "1", "1", "2"}},
      {suIntersect, {1, 1, 2}, {1}, {"1"}},
      {suIntersectAll, {1, 1, 2, 1}, {1, 1, 3}, {"1", "1"}},
      {suExcept, {1, 1, 2, 2}, {1}, {"2"}},
      {suExceptAll, {1, 1, 2}, {1}, {"1", "2"}},
      // 1 and 1.0 meet; Null meets Null and Empty; a number never meets a text.
      {suIntersect, {1, Variant::Null(), u"1"}, {1.0, Variant()}, {"1", "null"}},
      {suUnion, {-0.0, Variant::Null()}, {0, Variant::Null(), u"0"}, {"0", "null", "0"}},
  };
  for (const Case& c : cases) {
    THtSQLData l = Column(ftUnknown, c.left), r = Column(ftUnknown, c.right);
    l.Union(r, c.op);
    EXPECT_EQ(Texts(l), c.expect) << StringToUtf8(EnumName(c.op));
  }
}

TEST(SqlData, UnionOfDifferentShapesFails) {
  THtSQLData a = Column(ftInteger, {1});
  THtSQLData b;
  b.AddField(u"x", ftInteger, 0);
  b.AddField(u"y", ftInteger, 0);
  b.SetValue(0, 0, 2);
  try {
    a.Union(b, suUnionAll);
    FAIL();
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(), u"Cannot union rowsets with different field number");
  }
  EXPECT_EQ(a.RowCount(), 1);
}

TEST(SqlData, RowsAreShared) {
  THtSQLData a = Column(ftInteger, {1, 2});
  THtSQLData b;
  b.AddField(u"x", ftInteger, 0);
  b.Union(a, suUnionAll);
  EXPECT_EQ(b.RowData(0).get(), a.RowData(0).get());
}

}  // namespace
