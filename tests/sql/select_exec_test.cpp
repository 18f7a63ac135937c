// Running SELECT: planning, the row loop, grouping, joins, set operators and
// row limits over typed in-memory tables.
#include <gtest/gtest.h>

#include <set>

#include "select_test_util.h"

namespace {

using namespace ht;
using selecttest::Db;
using selecttest::Lines;

Db Sales() {
  Db db;
  db.Table(u"s", {{u"a", ftWideString}, {u"b", ftInteger}}, {{u"x", 1}, {u"x", 2}, {u"y", 1}});
  return db;
}

TEST(SelectExec, RollupGivesSubtotalsInArrivalOrder) {
  Db db = Sales();
  EXPECT_EQ(db.Rows(u"select a, b, count(*) from s group by rollup(a, b)"),
            Lines({"x|1|1", "NULL|NULL|3", "x|NULL|2", "x|2|1", "y|1|1", "y|NULL|1"}));
}

TEST(SelectExec, CubeOfThreeItemsGivesSevenSetsWithoutFirstAndThird) {
  Db db;
  db.Table(u"c", {{u"p", ftWideString}, {u"q", ftWideString}, {u"r", ftWideString}},
           {{u"p1", u"q1", u"r1"}});
  const auto rows = db.Rows(u"select p, q, r, count(*) from c group by cube(p, q, r)");
  std::set<std::string> sets(rows.begin(), rows.end());
  EXPECT_EQ(sets, std::set<std::string>({"p1|q1|r1|1", "NULL|NULL|NULL|1", "p1|NULL|NULL|1",
                                         "p1|q1|NULL|1", "NULL|q1|NULL|1", "NULL|q1|r1|1",
                                         "NULL|NULL|r1|1"}));
  EXPECT_EQ(rows.size(), 7u);
  EXPECT_FALSE(sets.count("p1|NULL|r1|1"));
}

TEST(SelectExec, HavingDropsSubtotalsAndFailingGroups) {
  Db db = Sales();
  EXPECT_EQ(db.Rows(u"select a, b, count(*) from s group by rollup(a, b) having count(*) > 0"),
            Lines({"x|1|1", "x|2|1", "y|1|1"}));
  EXPECT_EQ(db.Rows(u"select a, count(*) from s group by a having count(*) > 1"), Lines({"x|2"}));
}

TEST(SelectExec, RowBudgetKeepsTheBestRows) {
  Db db;
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({Variant(int32_t((i * 37) % 100))});
  db.Table(u"n", {{u"v", ftInteger}}, rows);
  auto r = db.Run(u"select v from n order by v desc limit 10");
  std::vector<std::string> got;
  r->ForEach([&](std::span<const Variant> row) {
    got.push_back(StringToUtf8(row[0].AsString()));
    return true;
  });
  EXPECT_EQ(got, Lines({"99", "98", "97", "96", "95", "94", "93", "92", "91", "90"}));
  EXPECT_LE(r->SQLData().Capacity(), 10 + 16);
  EXPECT_EQ(db.Rows(u"select v from n order by v limit 3 offset 2"), Lines({"2", "3", "4"}));
  EXPECT_EQ(db.Rows(u"select v from n order by v limit 3 offset 200"), Lines({}));
}

TEST(SelectExec, PivotDeclaresOneFieldPerValueAndAggregate) {
  Db db;
  db.Table(u"p", {{u"region", ftWideString}, {u"amount", ftFloat}},
           {{u"north", 1.0}, {u"south", 2.0}, {u"north", 3.0}});
  auto r = db.Run(
      u"select region from p pivot (sum(amount) as total, count(*) as cnt for region in "
      u"('north', 'south'))");
  std::vector<std::string> names;
  for (auto& f : r->SQLData().Fields) names.push_back(StringToUtf8(f.Name));
  EXPECT_EQ(names, Lines({"north total", "north cnt", "south total", "south cnt"}));
}

TEST(SelectExec, PlainStatementsWhereOrderGroupDistinct) {
  Db db;
  db.Table(u"t", {{u"a", ftWideString}, {u"b", ftInteger}, {u"c", ftFloat}},
           {{u"x", 1, 1.5},
            {u"x", 2, 2.5},
            {u"y", 1, Variant::Null()},
            {Variant::Null(), 3, 4.0},
            {u"", 5, 1.0}});
  EXPECT_EQ(db.Rows(u"select a, b from t where b > 1 order by b desc"),
            Lines({"|5", "NULL|3", "x|2"}));
  EXPECT_EQ(db.Rows(u"select b, c from t order by 2 nulls first, 1"),
            Lines({"1|NULL", "5|1", "1|1.5", "2|2.5", "3|4"}));
  EXPECT_EQ(db.Rows(u"select a, count(*), sum(b) from t group by a"),
            Lines({"x|2|3", "y|1|1", "NULL|2|8"}));  // NULL and '' are one group
  // A GROUP BY item matches a column by its expression too: quoted names (JSON
  // column paths are written so) and expressions under an alias.
  EXPECT_EQ(db.Rows(u"select \"a\" x, count(*) from t group by \"a\""),
            Lines({"x|2", "y|1", "NULL|2"}));
  EXPECT_EQ(db.Rows(u"select b * 2 twice, count(*) from t group by b * 2"),
            Lines({"2|2", "4|1", "6|1", "10|1"}));
  EXPECT_EQ(db.Rows(u"select distinct a from t"), Lines({"x", "y", "NULL"}));
  EXPECT_EQ(db.Rows(u"select count(*), max(c), min(a) from t"), Lines({"5|4|"}));
  // An aggregate over no qualifying rows still gives its one row.
  EXPECT_EQ(db.Rows(u"select count(*) from t where b > 100"), Lines({"0"}));
  EXPECT_EQ(db.Rows(u"select count(*), sum(b), min(a), max(c), avg(b), count(a) from t where 1 = 0"),
            Lines({"0|NULL|NULL|NULL|NULL|0"}));
  EXPECT_EQ(db.Rows(u"select count(*) + 1, coalesce(sum(b), -1) from t where 1 = 0"),
            Lines({"1|-1"}));
  // GROUP BY over no rows gives no group.
  EXPECT_EQ(db.Rows(u"select a, count(*) from t where 1 = 0 group by a"), Lines({}));
  // Each statement of a UNION ALL gives its own row after those before it.
  EXPECT_EQ(db.Rows(u"select count(*) from t union all select count(*) from t where 1 = 0 "
                    u"union all select max(b) from t"),
            Lines({"5", "0", "5"}));
  // An aggregate is not cut short by the row budget.
  EXPECT_EQ(db.Rows(u"select count(*) from t limit 1"), Lines({"5"}));
  // A streaming query keeps its limit.
  EXPECT_EQ(db.Rows(u"select b from t limit 2"), Lines({"1", "2"}));
  EXPECT_EQ(db.Rows(u"select b from t where b in (2, 3) or a = 'y'"), Lines({"2", "1", "3"}));
}

TEST(SelectExec, Joins) {
  Db db;
  db.Table(u"t", {{u"a", ftWideString}, {u"b", ftInteger}},
           {{u"x", 1}, {u"x", 2}, {u"y", 1}, {u"z", 9}});
  db.Table(u"u", {{u"b", ftInteger}, {u"name", ftWideString}},
           {{1, u"one"}, {2, u"two"}, {2, u"deux"}, {7, u"seven"}});
  EXPECT_EQ(db.Rows(u"select t.a, u.name from t join u on u.b = t.b"),
            Lines({"x|one", "x|two", "x|deux", "y|one"}));
  // The index covers the equality; the rest of the ON condition still decides,
  // and an outer row without a passing row gets one all-null row.
  EXPECT_EQ(db.Rows(u"select t.a, t.b, u.name from t left join u on u.b = t.b and u.name <> 'one'"),
            Lines({"x|1|NULL", "x|2|two", "x|2|deux", "y|1|NULL", "z|9|NULL"}));
  // No index at all.
  EXPECT_EQ(db.Rows(u"select t.a, u.name from t left join u on u.b > t.b + 5"),
            Lines({"x|seven", "x|NULL", "y|seven", "z|NULL"}));
  EXPECT_EQ(db.Rows(u"select t.a, u.name from t, u where u.b = t.b and t.a = 'y'"),
            Lines({"y|one"}));
  // An equality between two fields of the joined table itself is no index key.
  EXPECT_EQ(db.Rows(u"select t.a, u.name from t join u on u.b = u.b and t.b = 9 and "
                    u"u.name = 'seven'"),
            Lines({"z|seven"}));
  EXPECT_EQ(db.Rows(u"select count(*) from t join u on u.b = u.b"), Lines({"16"}));
  EXPECT_EQ(db.Error(u"select * from t right join u on u.b = t.b"), "RIGHT JOIN is not supported");
  EXPECT_EQ(db.Error(u"select * from t full join u on u.b = t.b"), "FULL JOIN is not supported");
}

// Join keys of every kind with Null on both sides: the engine's "=" meets Null
// with Null, and a Null key never meets 0, -1, 0.0 or ''. The index's answers
// are the nested loop's (the same condition through a function, which the
// index cannot take).
TEST(SelectExec, JoinKeysMeetAsEqualitySays) {
  Db db;
  const Variant n = Variant::Null();
  db.Table(
      u"l", {{u"id", ftInteger}, {u"i", ftInteger}, {u"f", ftFloat}, {u"s", ftWideString}},
      {{1, n, n, n}, {2, 0, 0.0, u""}, {3, -1, -0.0, u"a"}, {4, 2, 2.5, u"A"}, {5, 2, 2.0, n}});
  db.Table(u"r", {{u"id", ftInteger}, {u"i", ftInteger}, {u"f", ftFloat}, {u"s", ftWideString}},
           {{10, -1, 0.0, u"a"},
            {11, n, n, n},
            {12, 0, 2.0, u""},
            {13, 2, -1.0, u"a"},
            {14, n, 2.5, u"A"},
            {15, 2, n, u"b"}});
  struct Case {
    const char16_t* sql;
    std::vector<std::string> rows;
  } cases[] = {
      {u"select l.id, r.id from l join r on r.i = l.i",
       Lines({"1|11", "1|14", "2|12", "3|10", "4|13", "4|15", "5|13", "5|15"})},
      {u"select l.id, r.id from l join r on r.f = l.f",
       Lines({"1|11", "1|15", "2|10", "3|10", "4|14", "5|12"})},
      {u"select l.id, r.id from l join r on r.s = l.s",
       Lines({"1|11", "2|12", "3|10", "3|13", "4|14", "5|11"})},
      {u"select l.id, r.id from l left join r on r.i = l.i and r.s = l.s",
       Lines({"1|11", "2|12", "3|10", "4|NULL", "5|NULL"})},
      // An integer key met by floats, a float key met by integers.
      {u"select l.id, r.id from l join r on r.f = l.i",
       Lines({"1|11", "1|15", "2|10", "3|13", "4|12", "5|12"})},
      {u"select l.id, r.id from l join r on r.i = l.f",
       Lines({"1|11", "1|14", "2|12", "3|12", "5|13", "5|15"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.Rows(c.sql), c.rows) << StringToUtf8(c.sql);
    // The same condition as the nested loop evaluates it.
    String loop = c.sql;
    const size_t on = loop.find(u" on ") + 4;
    const size_t eq = loop.find(u" = ", on);
    loop = loop.substr(0, on) + u"coalesce(" + loop.substr(on, eq - on) + u", " +
           loop.substr(on, eq - on) + u")" + loop.substr(eq);
    EXPECT_EQ(db.Rows(loop), c.rows) << StringToUtf8(loop);
  }
}

TEST(SelectExec, UsingJoinsAndAsteriskOverJoins) {
  Db db;
  db.Table(u"t", {{u"k", ftInteger}, {u"a", ftWideString}, {u"b", ftInteger}},
           {{1, u"x", 1}, {2, u"x", 2}, {3, u"y", 5}});
  db.Table(u"u", {{u"b", ftInteger}, {u"k", ftInteger}, {u"name", ftWideString}},
           {{1, 1, u"one"}, {2, 2, u"two"}, {2, 9, u"deux"}});
  db.Table(u"w", {{u"k", ftInteger}, {u"z", ftWideString}}, {{1, u"w1"}, {3, u"w3"}});
  struct Case {
    const char16_t* sql;
    std::vector<std::string> rows;
  } cases[] = {
      // "*" over several tables: every table's fields in FROM order.
      {u"select * from t join u on u.b = t.b", Lines({"1|x|1|1|1|one", "2|x|2|2|2|two",
                                                      "2|x|2|2|9|deux"})},
      {u"select * from t x, w y where y.k = x.k", Lines({"1|x|1|1|w1", "3|y|5|3|w3"})},
      // USING: one column once, where the left table has it.
      {u"select * from t join u using (b)", Lines({"1|x|1|1|one", "2|x|2|2|two", "2|x|2|9|deux"})},
      {u"select * from t join u using (b, k)", Lines({"1|x|1|one", "2|x|2|two"})},
      {u"select k, name from t left join u using (k)", Lines({"1|one", "2|two", "3|NULL"})},
      // The third table meets the first table that has k.
      {u"select t.k, u.name, w.z from t join u using (b) join w using (k)", Lines({"1|one|w1"})},
      {u"select x.*, y.k from t x join u y using (b) where y.k = 9", Lines({"2|x|2|9"})},
  };
  for (const Case& c : cases) EXPECT_EQ(db.Rows(c.sql), c.rows) << StringToUtf8(c.sql);
  // Written back as USING, and USING tables keep WHERE equalities out of their join.
  auto q = db.Parse(u"select * from t join u using (b, k) where u.k = t.b");
  q->Statements[0]->ConvertWheretoJoins();
  TSQLFormatter f;
  f.LineFeedSelect = f.LineFeedField = f.LineFeedFrom = f.LineFeedTable = f.LineFeedWhere = {};
  q->AsString(f);
  EXPECT_EQ(StringToUtf8(f.AsString()), "select * from t join u using (b, k) where u.k = t.b");
}

TEST(SelectExec, WithEntries) {
  Db db;
  db.Table(u"t", {{u"k", ftInteger}, {u"a", ftWideString}}, {{1, u"x"}, {2, u"y"}, {3, u"y"}});
  struct Case {
    const char16_t* sql;
    std::vector<std::string> rows;
  } cases[] = {
      {u"with c as (select k from t) select k from c", Lines({"1", "2", "3"})},
      {u"with c (n, s) as (select k, a from t where k > 1) select s, n from c", Lines({"y|2", "y|3"})},
      // Two references share the entry's rows.
      {u"with c as (select k from t) select c.k, d.k from c, c d where d.k = c.k + 1",
       Lines({"1|2", "2|3"})},
      // Sub-selects see the entries of the enclosing query; entries see earlier ones.
      {u"with c as (select k from t where a = 'y'), e as (select k + 10 m from c) "
       u"select k from t where k in (select k from c) and exists (select 1 from e where m = t.k + 10)",
       Lines({"2", "3"})},
      {u"with c as (select a, count(*) n from t group by a) select * from c order by n desc, a",
       Lines({"y|2", "x|1"})},
      {u"select * from (with c as (select k from t) select k from c where k < 3) s",
       Lines({"1", "2"})},
  };
  for (const Case& c : cases) EXPECT_EQ(db.Rows(c.sql), c.rows) << StringToUtf8(c.sql);
  // Each run of the query runs its entries again.
  auto data = db.Table(u"v", {{u"k", ftInteger}}, {{1}});
  auto q = db.Parse(u"with c as (select k from v) select count(*) from c");
  THtSQLData first, second;
  q->Execute(first, false);
  data->PRow(1, 1);
  data->SetValue(1, 0, 2);
  q->Execute(second, false);
  EXPECT_EQ(first.GetValue(0, 0).AsInteger(), 1);
  EXPECT_EQ(second.GetValue(0, 0).AsInteger(), 2);
}

TEST(SelectExec, SubQueries) {
  Db db;
  db.Table(u"t", {{u"a", ftWideString}, {u"b", ftInteger}},
           {{u"x", 1}, {u"x", 2}, {u"y", 1}, {u"z", 9}});
  db.Table(u"u", {{u"b", ftInteger}, {u"name", ftWideString}},
           {{1, u"one"}, {2, u"two"}, {2, u"deux"}});
  // A correlated aggregate starts from zero for every outer row, and counts 0
  // where no row qualifies; a sub-select without a row is Null.
  EXPECT_EQ(db.Rows(u"select a, (select count(name) from u where u.b = t.b) from t"),
            Lines({"x|1", "x|2", "y|1", "z|0"}));
  EXPECT_EQ(db.Rows(u"select a, (select name from u where u.b = t.b and u.b = 1) from t"),
            Lines({"x|one", "x|NULL", "y|one", "z|NULL"}));
  EXPECT_EQ(db.Rows(u"select a from t where exists (select 1 from u where u.b = t.b)"),
            Lines({"x", "x", "y"}));
  EXPECT_EQ(db.Rows(u"select a from t where b in (select b from u where name = 'two')"),
            Lines({"x"}));
  EXPECT_EQ(db.Rows(u"select q.n from (select name n from u) q where q.n <> 'one'"),
            Lines({"two", "deux"}));
  EXPECT_EQ(db.Rows(u"select t.a, q.n from t join (select b, name n from u) q on q.b = t.b "
                    u"where t.a = 'x'"),
            Lines({"x|one", "x|two", "x|deux"}));
  EXPECT_EQ(db.Rows(u"select (select max(b) from u) from t where a = 'z'"), Lines({"2"}));
}

TEST(SelectExec, SetOperators) {
  Db db;
  db.Table(u"l", {{u"v", ftInteger}}, {{1}, {1}, {2}, {3}});
  db.Table(u"r", {{u"v", ftInteger}}, {{1}, {3}, {3}, {4}});
  EXPECT_EQ(db.Rows(u"select v from l union all select v from r order by 1 desc"),
            Lines({"4", "3", "3", "3", "2", "1", "1", "1"}));
  EXPECT_EQ(db.Rows(u"select v from l union select v from r order by 1"),
            Lines({"1", "2", "3", "4"}));
  EXPECT_EQ(db.Rows(u"select v from l union select v from r order by 1 limit 3"),
            Lines({"1", "2", "3"}));
  EXPECT_EQ(db.Rows(u"select v from l intersect select v from r order by 1"), Lines({"1", "3"}));
  EXPECT_EQ(db.Rows(u"select v from l except select v from r"), Lines({"2"}));
  EXPECT_EQ(db.Rows(u"select v from l except all select v from r order by 1"), Lines({"1", "2"}));
}

TEST(SelectExec, GroupAndDistinctKeysKeepValuesApart) {
  Db db;
  db.Table(u"k", {{u"p", ftWideString}, {u"q", ftWideString}},
           {{u"a\rb", u"c"}, {u"a", u"b\rc"}, {u"a", u"b\rc"}});
  EXPECT_EQ(db.Rows(u"select p, q, count(*) from k group by p, q").size(), 2u);
  EXPECT_EQ(db.Rows(u"select distinct p, q from k").size(), 2u);
}

TEST(SelectExec, PlanningErrors) {
  Db db = Sales();
  struct Case {
    const char16_t* sql;
    const char* message;
  } cases[] = {
      {u"select a, b from s group by a, 5", "GROUP BY position 5 is out of range"},
      {u"select a, b from s group by a, 0", "GROUP BY position 0 is out of range"},
      {u"select a, b, count(*) from s group by a",
       "Number of GROUP BY columns does not match number of non-aggregate columns"},
      {u"select a + 1, count(*) from s group by b",
       "Cannot match group by expression b with columns"},
      {u"select a from nothing", "Table nothing not found"},
      {u"select a from s union select a from s order by a + b",
       "Order column 1 not found in query"},
      {u"select distinct a from s order by b",
       "ORDER BY expression b must appear in the select list of SELECT DISTINCT"},
      {u"select a from s order by count(*)",
       "Non-aggregate columns cannot be mixed with aggregate columns"},
      {u"select count(*) from s order by b",
       "Non-aggregate columns cannot be mixed with aggregate columns"},
      {u"with w as (select a from w) select a from w", "Recursive CTE is not supported"},
      {u"with w (a, b) as (select a from s) select a from w", "CTE w has 1 values for 2 columns"},
      {u"select * from s join s t using (nothing)", "Column nothing not found for USING"},
      {u"select sum(count(*)) from s", "Aggregate functions cannot be nested"},
      {u"select max(b + min(b)) from s", "Aggregate functions cannot be nested"},
      {u"select a from s pivot (sum(count(*) as cnt for a in ('x'))",
       "Aggregate functions cannot be nested"},
  };
  for (const Case& c : cases) EXPECT_EQ(db.Error(c.sql), c.message) << StringToUtf8(c.sql);
}

TEST(SelectExec, OrderKeysOutsideTheSelectListStayOutOfTheResult) {
  Db db = Sales();
  for (const char16_t* sql : {u"select a from s order by b desc, a",
                              u"select a from s order by b desc, a limit 5",
                              u"select a from s order by -b, upper(a)"}) {
    IHtSQLResult r = db.Run(sql);
    ASSERT_EQ(r->FieldCount(), 1) << StringToUtf8(sql);
    std::vector<std::string> rows;
    r->ForEach([&](std::span<const Variant> row) {
      EXPECT_EQ(row.size(), 1u) << StringToUtf8(sql);
      rows.push_back(StringToUtf8(row[0].AsString()));
      return true;
    });
    EXPECT_EQ(rows, Lines({"x", "x", "y"})) << StringToUtf8(sql);
  }
  // A sub-query's hidden key is gone before the outer query reads its rows.
  EXPECT_EQ(db.Rows(u"select * from (select a from s order by b desc limit 1) t"), Lines({"x"}));
  IHtSQLResult g = db.Run(u"select a from s group by a order by sum(b) desc");
  EXPECT_EQ(g->FieldCount(), 1);
  EXPECT_EQ(db.Rows(u"select a from s group by a order by sum(b) desc"), Lines({"x", "y"}));
  EXPECT_EQ(db.Rows(u"select a from s group by a order by count(*), a desc"), Lines({"y", "x"}));
  // The query written again reads back to the same order.
  const String text = db.Parse(u"select a from s order by -b, upper(a) desc")->SQLText();
  EXPECT_EQ(db.Rows(text), Lines({"x", "y", "x"})) << StringToUtf8(text);
}

TEST(SelectExec, AsteriskExpandsWithNamesThatNeedQuotes) {
  Db db;
  db.Table(u"w", {{u"my field", ftInteger}, {u"order", ftWideString}, {u"_row", ftInteger}},
           {{1, u"o", 7}});
  auto r = db.Run(u"select * from w");
  ASSERT_EQ(r->FieldCount(), 2);
  EXPECT_EQ(r->FieldName(0), u"my field");
  EXPECT_EQ(r->FieldName(1), u"order");
  EXPECT_EQ(db.Rows(u"select * from w"), Lines({"1|o"}));
  EXPECT_EQ(db.Rows(u"select x.*, 5 from w x"), Lines({"1|o|5"}));
}

TEST(SelectExec, ConvertWhereToJoins) {
  Db db;
  db.Table(u"a", {{u"x", ftInteger}, {u"y", ftInteger}}, {{1, 5}, {2, 5}, {3, 6}});
  db.Table(u"b", {{u"x", ftInteger}}, {{1}, {2}, {4}});
  auto q = db.Parse(u"select a.x from a, b where b.x = a.x and a.y = 5");
  TSQLSelectStatement& s = *q->Statements[0];
  // Binding needs the row sources: run once, then convert.
  THtSQLData rows;
  q->Execute(rows, false);
  s.ConvertWheretoJoins();
  ASSERT_TRUE(s.Tables[1].Join);
  EXPECT_EQ(s.Tables[1].JoinKind, sjInner);
  EXPECT_EQ(s.Tables[1].Join->ToString(), u"b.x = a.x");
  ASSERT_TRUE(s.Where);
  EXPECT_EQ(s.Where->ToString(), u"a.y = 5");
  EXPECT_FALSE(s.Tables[0].Join);
  THtSQLData again;
  q->Execute(again, false);
  EXPECT_EQ(again.RowCount(), 2);

  // c stands before b: c.x = b.x joins b; c itself keeps no condition.
  db.Table(u"c", {{u"x", ftInteger}}, {{2}, {4}});
  auto m = db.Parse(u"select a.x from a, c, b where b.x = a.x and c.x = b.x");
  THtSQLData first;
  m->Execute(first, false);
  m->Statements[0]->ConvertWheretoJoins();
  TSQLSelectStatement& ms = *m->Statements[0];
  EXPECT_EQ(ms.Tables[1].Name, u"c");
  EXPECT_FALSE(ms.Tables[1].Join);
  ASSERT_TRUE(ms.Tables[2].Join);
  EXPECT_EQ(ms.Tables[2].Join->ToString(), u"b.x = a.x and c.x = b.x");
  EXPECT_FALSE(ms.Where);
  THtSQLData moved;
  m->Execute(moved, false);
  EXPECT_EQ(moved.RowCount(), first.RowCount());
  EXPECT_EQ(moved.RowCount(), 1);

  auto o = db.Parse(u"select a.x from a, b where a.x = b.x or a.y = b.x");
  o->Statements[0]->ConvertWheretoJoins();
  EXPECT_FALSE(o->Statements[0]->Tables[1].Join);
}

TEST(SelectExec, ARunEndedByAnErrorLeavesNothingBehind) {
  Db db = Sales();
  auto q = db.Parse(u"select a, count(*) from s group by a having count(*) > 1");
  SetSQLRowBudget(2);
  {
    auto rows = std::make_unique<THtSQLData>();
    EXPECT_THROW(q->Execute(*rows, false), ESQLException);
  }  // the rowset the interrupted run wrote into is gone
  SetSQLRowBudget(0);
  THtSQLData rows;
  q->Execute(rows, false);
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.GetValue(0, 1).AsInteger(), 2);
}

TEST(SelectExec, RowBudgetGuardStopsRunawayQueries) {
  Db db = Sales();
  SetSQLRowBudget(20);
  EXPECT_EQ(db.Error(u"select s1.a from s s1, s s2, s s3, s s4"), "Row budget exceeded");
  SetSQLRowBudget(0);
  EXPECT_EQ(db.Rows(u"select s1.a from s s1, s s2, s s3, s s4").size(), 81u);
}

// Without a budget of the thread's own, every query run from the top counts the
// joined rows it produces against the default budget, and a run over the default
// budget ends with the budget's error, also while it streams.
TEST(SelectExec, JoinsStayWithinTheDefaultRowBudget) {
  Db db;
  std::vector<std::vector<Variant>> rows;
  for (int32_t i = 0; i < 100; ++i) rows.push_back({Variant(i), Variant(i % 7)});
  db.Table(u"p", {{u"x", ftInteger}, {u"k", ftInteger}}, rows);
  db.Table(u"q", {{u"x", ftInteger}, {u"k", ftInteger}}, rows);
  const int64_t saved = SQLDefaultRowBudget();
  EXPECT_EQ(saved, kSQLDefaultRowBudget);
  SetSQLRowBudget(0);
  SetSQLDefaultRowBudget(5000);
  for (const char16_t* sql : {
           u"select p.x, q.x, count(*) from p, q group by p.x, q.x",
           u"select p.k, count(*) from p join q on p.k >= q.k group by p.k",
           u"select p.x, q.x from p left join q on p.k + 1 > q.k",
           u"select p.x from p, q",  // streamed: the error comes while rows are walked
       })
    EXPECT_EQ(db.Error(sql), "Row budget exceeded") << StringToUtf8(sql);
  // Each run counts afresh, and only joined rows: two runs of 100 * 100 joined
  // rows fit a budget of 15000, and so does a scan of the 100 rows of p.
  SetSQLDefaultRowBudget(15000);
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(db.Rows(u"select count(*) from p, q").front(), "10000") << run;
  SetSQLDefaultRowBudget(50);
  EXPECT_EQ(db.Rows(u"select count(*) from p").front(), "100");
  EXPECT_EQ(db.Error(u"select count(*) from p, q"), "Row budget exceeded");
  // A budget the host set takes the place of the default one and counts on.
  SetSQLDefaultRowBudget(0);
  SetSQLRowBudget(15000);
  EXPECT_EQ(db.Rows(u"select count(*) from p, q").front(), "10000");
  EXPECT_EQ(db.Error(u"select count(*) from p, q"), "Row budget exceeded");
  SetSQLRowBudget(0);
  EXPECT_EQ(db.Rows(u"select count(*) from p, q, q q2").front(), "1000000");
  SetSQLDefaultRowBudget(saved);
}

// The default budget counts what a join produces, not what it looks at: a small
// answer from many combinations is given, while the combinations themselves are
// bounded apart.
TEST(SelectExec, TheDefaultBudgetCountsTheRowsAJoinProduces) {
  Db db;
  std::vector<std::vector<Variant>> a, b;
  for (int32_t i = 0; i < 1001; ++i) a.push_back({Variant(i)});
  for (int32_t i = 0; i < 1000; ++i) b.push_back({Variant(i)});
  db.Table(u"a", {{u"id", ftInteger}}, a);
  db.Table(u"b", {{u"id", ftInteger}}, b);
  const int64_t saved = SQLDefaultRowBudget();
  SetSQLRowBudget(0);
  // 1,001,000 combinations, 1,000 rows: under the default budget of a million.
  EXPECT_EQ(db.Rows(u"select count(*) from a, b where a.id = b.id").front(), "1000");
  EXPECT_EQ(db.Rows(u"select count(*) from a, b where a.id + 0 = b.id").front(), "1000");
  EXPECT_EQ(db.Rows(u"select count(*) from a join b on a.id + 0 = b.id - 0").front(), "1000");
  // A small budget still stops a join that produces more than it.
  SetSQLDefaultRowBudget(999);
  EXPECT_EQ(db.Error(u"select count(*) from a, b where a.id < 1"), "Row budget exceeded");
  // The combinations examined are bounded at a thousand times the budget.
  SetSQLDefaultRowBudget(1100);
  EXPECT_EQ(db.Rows(u"select count(*) from a, b where a.id + 0 = b.id").front(), "1000");
  SetSQLDefaultRowBudget(100);
  EXPECT_EQ(db.Error(u"select count(*) from a, b where a.id + 0 = b.id and a.id < 50"),
            "Join work budget exceeded");
  SetSQLDefaultRowBudget(saved);
}

}  // namespace
