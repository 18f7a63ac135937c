// SELECT statements and queries as syntax trees: parsing, write-back, WITH lists,
// lookups and checks.
#include <gtest/gtest.h>

#include "sql/execution/sql_query.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"

namespace {

using namespace ht;

// Parses the text as a SELECT query and returns the message of the ESQLException, or an empty
// string when parsing succeeds. Another exception type is not caught and fails the calling test.
std::string Error(const String& text, TSQLDialectClass d = TSQLDialectAll::Class()) {
  try {
    TSQLSelectQuery q(nullptr);
    q.ParseSQL(text, d);
  } catch (const ESQLException& e) {
    return StringToUtf8(e.Message());
  }
  return "";
}

TEST(SqlSelect, ParseErrors) {
  // Messages are compared in full, with the word at which parsing stopped. In the first case t2 is
  // read as the alias of t1, so t3 is the word that does not fit.
  struct Case {
    const char16_t* text;
    const char* message;
  } cases[] = {
      {u"select * from t1 t2 t3", "Comma expected but t3 found at line 1"},
      {u"select a from t having a > 1", "HAVING without GROUP BY at line 1"},
      {u"select * from t1, join t2 on t2.a = t1.a", "Table name expected at line 1"},
      {u"select * from t cross join u", "'on' expected at line 1"},
      {u"select * from t left u", "JOIN expected but u found at line 1"},
      {u"select * from", "Table name expected at line 1"},
      {u"select * from t where", "Expression expected at line 1"},
      {u"select from t", "Column expected but from found at line 1"},
      {u"select * from (update t set a = 1)", "'select' expected but 'update' found at line 1"},
      {u"select * from t order by a order by b", "Multiple ORDER BY not allowed at line 1"},
      {u"select * from t order by a union select * from u",
       "UNION is not allowed after ORDER BY at line 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.text), c.message) << StringToUtf8(c.text);
}

// A clause that stops at a word it cannot use leaves that word for the next
// clause; a word no clause takes is an error, not the end of what runs.
TEST(SqlSelect, TextLeftAfterAClauseIsAnError) {
  // The message tells which clause stopped: a condition wants another operator, while an ORDER BY
  // or GROUP BY list wants a comma before a further item. A string literal is named without its
  // quotes, so 'x' is reported as x.
  struct Case {
    const char16_t* text;
    const char* message;
  } cases[] = {
      {u"select id from t where id > 0 and s regexp 'zzz'",
       "Operation expected but regexp found at line 1"},
      {u"select id from t where id > 0 foo group by id",
       "Operation expected but foo found at line 1"},
      {u"select id from t group by id having count(*) > 0 foo",
       "Operation expected but foo found at line 1"},
      {u"select a.id from t a join t b on a.id = b.id xx",
       "Operation expected but xx found at line 1"},
      {u"select a.id from t a join t b on a.id = b.id 'x'",
       "Operation expected but x found at line 1"},
      {u"select id from t order by id zz", "Comma expected but zz found at line 1"},
      {u"select id from t group by id zz", "Comma expected but zz found at line 1"},
      {u"select id from t where id in (select id from u where s regexp 'x')",
       "Operation expected but regexp found at line 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.text), c.message) << StringToUtf8(c.text);
  // The counterpart: words that may rightly follow a clause, such as LIMIT, ORDER, UNION or a
  // closing bracket, must end the condition or list before them without an error.
  for (const char16_t* ok : {
           u"select id from t where id > 0 limit 1",
           u"select id from t where id > 0 order by id desc, s",
           u"select a, b, count(*) from t group by rollup(a, b), c having count(*) > 1",
           u"select id from t t2 where id > 0 union select id from u",
           u"select a.id from t a left join t b on a.id = b.id where b.id is null",
           u"select id from (select id from t where id > 1) x where x.id < 5",
       })
    EXPECT_EQ(Error(ok), "") << StringToUtf8(ok);
  TSQLUpdateQuery u(nullptr);
  EXPECT_THROW(u.ParseSQL(u"update t set a = 1 where a > 0 b", TSQLDialectAll::Class()),
               ESQLException);
  // Tolerant mode (editing) still reads what it can and raises nothing.
  TSQLSelectQuery q(nullptr);
  EXPECT_NO_THROW(q.ParseSQL(u"select id from t where id > 0 and s regexp 'zzz'",
                             TSQLDialectAll::Class(), true));
  // The condition before regexp survives: the statement is kept together with its WHERE.
  ASSERT_EQ(q.Statements.size(), 1u);
  EXPECT_TRUE(q.Statements[0]->Where);
}

// LEFT( and RIGHT( directly followed by a bracket are the string functions;
// LEFT and RIGHT before JOIN or OUTER keep naming the join.
TEST(SqlSelect, LeftAndRightCallsBesideJoins) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(
      u"select right(a, 2), left(a,1) from t left join u on left(t.x, 1) = u.x "
      u"right outer join (select x from v) w on w.x = right(t.x, 1) "
      u"left join(select x from v) z on z.x = t.x where left(a, 1) = 'q'",
      TSQLDialectMSSQLServer::Class());
  TSQLSelectStatement& s = *q.Statements[0];
  ASSERT_EQ(s.Columns.Count(), 2);
  // The four tables are t, u and the two bracketed sub-selects. The last join is written as left
  // join( without a space, which must not turn JOIN or LEFT into a call.
  ASSERT_EQ(s.Tables.Count(), 4);
  EXPECT_EQ(s.Tables[1].JoinKind, sjLeft);
  EXPECT_EQ(s.Tables[2].JoinKind, sjRight);
  EXPECT_EQ(s.Tables[2].Kind, stkSubquery);
  EXPECT_EQ(s.Tables[3].JoinKind, sjLeft);
  EXPECT_EQ(s.Tables[3].Kind, stkSubquery);
  // Lower case is used because the case of written names is not under test. The spacing is:
  // left(a,1) must come back as left(a, 1).
  const String text = UnicodeLower(q.SQLText());
  for (const char16_t* part : {u"right(a, 2)", u"left(a, 1)", u"left(t.x, 1)", u"right(t.x, 1)"})
    EXPECT_NE(text.find(part), String::npos) << StringToUtf8(part) << " in " << StringToUtf8(text);
  EXPECT_EQ(Error(u"select right(a, 2) from t", TSQLDialectMSSQLServer::Class()), "");
  EXPECT_EQ(Error(u"select * from t left u"), "JOIN expected but u found at line 1");
}

TEST(SqlSelect, FromListAndWriteBack) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select a, b from t1, t2 join t3 on t3.x = t2.x where a > 1");
  ASSERT_EQ(q.Statements.size(), 1u);
  TSQLSelectStatement& s = *q.Statements[0];
  ASSERT_EQ(s.Tables.Count(), 3);
  EXPECT_EQ(s.Tables[0].JoinKind, sjNone);
  EXPECT_EQ(s.Tables[1].JoinKind, sjNone);
  EXPECT_EQ(s.Tables[2].JoinKind, sjInner);
  EXPECT_TRUE(s.Tables[2].Join);
  TSQLFormatter f;
  // Emptying the line feed settings keeps the output on one line, so it can be compared with the
  // input text as it stands.
  f.LineFeedSelect = {};
  f.LineFeedField = {};
  f.LineFeedFrom = {};
  f.LineFeedTable = {};
  f.LineFeedWhere = {};
  q.AsString(f);
  EXPECT_EQ(f.AsString(), u"select a, b from t1, t2 join t3 on t3.x = t2.x where a > 1");
  // A table without an alias is found by its own name, and the result is the element in the list,
  // not a copy.
  EXPECT_EQ(s.TableByAlias(u"t3"), &s.Tables[2]);
  EXPECT_TRUE(s.HasJoins());
}

TEST(SqlSelect, RollupSurvivesWriteBack) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select x, a, b, count(*) from t group by x, ROLLUP(a, b)");
  TSQLSelectStatement& s = *q.Statements[0];
  ASSERT_TRUE(s.Group);
  // The columns inside ROLLUP are counted as ordinary group items, giving x, a and b. RollupMask
  // holds one flag for each of them and marks the two that came from ROLLUP.
  EXPECT_EQ(s.Group->Count(), 3);
  EXPECT_TRUE(s.HasRollup);
  EXPECT_EQ(s.RollupMask, (std::vector<bool>{false, true, true}));
  TSQLSelectQuery again(nullptr);
  again.ParseSQL(q.SQLText());
  // The mask is checked besides the text: had the first write-back lost ROLLUP, both texts could
  // still agree.
  EXPECT_EQ(again.Statements[0]->RollupMask, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(again.SQLText(), q.SQLText());
}

TEST(SqlSelect, WithLists) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"WITH RECURSIVE c (n) AS (SELECT 1 FROM d) SELECT n FROM c",
             TSQLDialectPostgres::Class());
  ASSERT_TRUE(q.CTE);
  ASSERT_EQ(q.CTE->Items.size(), 1u);
  EXPECT_EQ(q.CTE->Items[0]->Alias, u"c");
  EXPECT_EQ(q.CTE->Items[0]->ColumnAliases, (std::vector<String>{u"n"}));
  EXPECT_EQ(q.Statements[0]->Tables[0].Kind, stkCTE);
  // The table points at the entry owned by the WITH list, so the query must outlive uses of this
  // pointer.
  EXPECT_EQ(q.Statements[0]->Tables[0].CTE(), q.CTE->Items[0].get());
  // Inside a sub-select the outer query's entry is found too.
  TSQLSelectQuery sub(nullptr);
  sub.ParseSQL(
      u"WITH c AS (SELECT 1 x FROM d), e AS (SELECT 2 y FROM d) SELECT * FROM (SELECT * FROM c) s, "
      u"e",
      TSQLDialectPostgres::Class());
  auto* inner = dynamic_cast<TSQLSelectQuery*>(sub.Statements[0]->Tables[0].Statement.get());
  ASSERT_TRUE(inner);
  // The name c is defined one level up, so resolving it takes a lookup through the enclosing
  // query. Without that it would count as a plain table.
  EXPECT_EQ(inner->Statements[0]->Tables[0].Kind, stkCTE);
  EXPECT_EQ(sub.Statements[0]->Tables[1].Kind, stkCTE);
  TSQLSelectQuery again(nullptr);
  again.ParseSQL(sub.SQLText(), TSQLDialectPostgres::Class());
  EXPECT_EQ(again.SQLText(), sub.SQLText());
  // The Oracle form (and the default dialect, which inherits it) takes the
  // column list as optional; with one, each entry keeps its own names.
  for (TSQLDialectClass d : {TSQLDialectOracle::Class(), TSQLDialectAll::Class()}) {
    TSQLSelectQuery o(nullptr);
    o.ParseSQL(u"WITH c AS (SELECT 1 FROM dual), e (x, y) AS (SELECT 1, 2 FROM dual) SELECT * FROM c, e", d);
    ASSERT_EQ(o.CTE->Items.size(), 2u);
    EXPECT_TRUE(o.CTE->Items[0]->ColumnAliases.empty());
    EXPECT_EQ(o.CTE->Items[1]->ColumnAliases, (std::vector<String>{u"x", u"y"}));
    EXPECT_EQ(o.Statements[0]->Tables[1].Kind, stkCTE);
    TSQLSelectQuery back(nullptr);
    // The text must be read back in the dialect that wrote it, as the form of a WITH list depends
    // on the dialect.
    back.ParseSQL(o.SQLText(), d);
    EXPECT_EQ(back.SQLText(), o.SQLText());
    EXPECT_EQ(back.CTE->Items[1]->ColumnAliases, (std::vector<String>{u"x", u"y"}));
  }
}

TEST(SqlSelect, LimitsAndChecks) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select a from t order by a OFFSET 10 ROWS FETCH NEXT 20 ROWS ONLY",
             TSQLDialectOracle12::Class());
  ASSERT_TRUE(q.BottomRowLimit);
  EXPECT_EQ(q.FetchLimit(), 20);
  // Changing the dialect alters how the parsed tree is written, with no second parse. Skipping 10
  // rows and taking 20 becomes the row numbers 10 + 1 = 11 to 10 + 20 = 30.
  q.SetDialectClass(TSQLDialectOracle::Class());
  const String text = q.SQLText();
  EXPECT_NE(text.find(u"rownum between 11 and 30"), String::npos) << StringToUtf8(text);

  TSQLSelectQuery u(nullptr);
  u.ParseSQL(u"select first 5 a from t", TSQLDialectFireBird::Class());
  // A limit without ORDER BY parses and gives a warning. The list is searched because other
  // warnings may stand beside it.
  bool found = false;
  for (const TSQLWarning& w : u.Warnings())
    found |= w.Message == u"Row limit is used in unordered query";
  EXPECT_TRUE(found);
  TSQLSelectQuery c(nullptr);
  // Two faults of meaning, not of syntax: two columns meet one in the union, and position 3 lies
  // beyond both. Parsing succeeds, and Warnings() reports them in this order.
  c.ParseSQL(u"select a, b from t union select a from u order by 3");
  std::vector<String> messages;
  for (const TSQLWarning& w : c.Warnings()) messages.push_back(w.Message);
  EXPECT_EQ(messages, (std::vector<String>{u"Column count does not match in select statements",
                                           u"Column index in ORDER out of column range"}));
  // Parsing works; running waits for the execution engine.
  THtSQLData rows;
  EXPECT_THROW(c.Execute(rows, false), ESQLException);
}

TEST(SqlSelect, InsertSelectAndSubQueries) {
  TSQLInsertQuery bad(nullptr);
  EXPECT_THROW(bad.ParseSQL(u"INSERT INTO t (a, b) SELECT x FROM u"), ESQLException);
  // The same text is parsed again to read the message. This block alone would pass if nothing were
  // thrown, so the EXPECT_THROW above is needed with it.
  try {
    TSQLInsertQuery i(nullptr);
    i.ParseSQL(u"INSERT INTO t (a, b) SELECT x FROM u");
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(),
              u"Number of SELECT columns doess not match number of INSERT columns at line 1");
  }
  TSQLInsertQuery ok(nullptr);
  // Without a column list there is no number of columns to hold the SELECT against, so two columns
  // are accepted. The single parameter is the :p inside the SELECT.
  ok.ParseSQL(u"INSERT INTO t SELECT x, y FROM u WHERE y = :p");
  ASSERT_EQ(ok.Params().Count(), 1);
  TSQLInsertQuery again(nullptr);
  again.ParseSQL(ok.SQLText());
  EXPECT_EQ(again.SQLText(), ok.SQLText());

  TSQLSelectQuery q(nullptr);
  q.ParseSQL(
      u"select a from t where a in (select b from u where u.c = t.a) and exists (select 1 from v)");
  TSQLSelectStatement& s = *q.Statements[0];
  ASSERT_TRUE(s.Where);
  int subqueries = 0;
  // A sub-select is one node of the condition that owns its own query, so IN and EXISTS add one
  // each.
  for (auto& n : s.Where->Items)
    if (n.Kind == nkStatement && n.Statement && n.Statement->IsSelectQuery()) ++subqueries;
  EXPECT_EQ(subqueries, 2);
  // The inner query finds the outer table through its statement.
  auto* inner = dynamic_cast<TSQLSelectQuery*>(s.Where->Items[1].Statement.get());
  // The place of the sub-select among the items is not fixed here: if the second item holds none,
  // the cast gives null and the items are searched. Either sub-select will do, as both lie inside
  // the statement that has t.
  if (!inner)
    for (auto& n : s.Where->Items)
      if (n.Kind == nkStatement) inner = dynamic_cast<TSQLSelectQuery*>(n.Statement.get());
  ASSERT_TRUE(inner);
  // The inner FROM names u or v, not t, so the lookup must go on to the outer statement and return
  // that very table object.
  EXPECT_EQ(inner->Statements[0]->TableByAlias(u"t"), &s.Tables[0]);
}

TEST(SqlSelect, SubQueryColumnTakesTheTypeOfItsFirstColumn) {
  TSQLSelectQuery q(nullptr);
  // No schema is given, so the types come from the expressions alone: the cast makes the first
  // column an integer, and joining two literals makes the second a string.
  q.ParseSQL(u"select (select cast(x as integer) from u) a, (select 'x' || 'y' from u) b from t");
  TSQLSelectStatement& s = *q.Statements[0];
  ASSERT_EQ(s.Columns.Count(), 2);
  EXPECT_EQ(s.Columns[0].Kind, ckSubquery);
  EXPECT_EQ(s.Columns[0].DataType(), ftInteger);
  EXPECT_EQ(s.Columns[1].DataType(), ftString);
}

TEST(SqlSelect, RoundTrips) {
  for (const char16_t* text : {
           u"select distinct a, b + 1 as c from t where a between 1 and 2 order by 1",
           u"select t.*, (select max(x) from u where u.id = t.id) m from t left outer join w on "
           u"w.k = t.k",
           u"select a, count(*) n from t group by a having count(*) > 1 union all select b, 2 from "
           u"u",
           u"select a from t intersect select b from u except all select c from v",
           u"select case when a > 1 then 'x' else 'y' end, cast(b as integer) from t limit 5",
           u"select * from s.f(1) x cross join (select 1 one from dual) y on 1 = 1",
       }) {
    TSQLSelectQuery a(nullptr), b(nullptr);
    a.ParseSQL(text);
    // The first write-back may spell things differently from the input, so it is not compared with
    // it. What must hold is that reading and writing it once more changes nothing.
    const String w = a.SQLText();
    b.ParseSQL(w);
    EXPECT_EQ(b.SQLText(), w) << StringToUtf8(text);
    // Guards against a SELECT lost in the first write-back: the two written texts would still
    // match, but b would hold fewer statements than a.
    EXPECT_EQ(b.Statements.size(), a.Statements.size()) << StringToUtf8(text);
  }
}

}  // namespace
