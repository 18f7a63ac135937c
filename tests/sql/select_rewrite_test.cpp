// Rewriting and editing SELECT queries (row limits, ORDER BY, parameters,
// columns, joins, FROM lists, the caret) and building statements from the
// schema model (tables joined through foreign keys, columns, name fields).
#include <gtest/gtest.h>

#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"
#include "test_util.h"

namespace {

using namespace ht;

std::string U8(const String& s) {
  return StringToUtf8(s);
}

// The text on one line: line breaks and runs of blanks as one blank.
std::string Flat(const String& s) {
  std::string r;
  for (char c : U8(s)) {
    const char x = c == '\r' || c == '\n' ? ' ' : c;
    // CR LF gives two blanks in a row, of which the second is dropped, so "select \r\n  k" becomes
    // "select k". Blanks inside a quoted SQL text would shrink as well.
    if (x == ' ' && (r.empty() || r.back() == ' ')) continue;
    r += x;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// An empty result means nothing was thrown, so a comparison with an expected message fails then
// too. Other exception types pass through and fail the test.
template <class F>
std::string Message(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return U8(e.Message());
  }
  return "";
}

// With these line feeds cleared the formatter writes the query on one line. This is more than a
// read: writing also moves the query's caret to its place in the new text, which
// CaretFollowsItsObject relies on.
String Text(TSQLSelectQuery& q) {
  TSQLFormatter f;
  f.LineFeedSelect = f.LineFeedField = f.LineFeedFrom = f.LineFeedTable = f.LineFeedWhere =
      f.LineFeedOrder = f.LineFeedGroup = f.LineFeedHaving = {};
  q.AsString(f);
  return f.AsString();
}

TEST(SelectRewrite, RowLimitsAndOrderBy) {
  // An old limit is replaced, not kept beside the new one: limit 10 with 0, 5 becomes limit 5, and
  // first 10 with 1, 2 becomes first 2 skip 1. On SQL Server a TOP already present is adjusted
  // when skip is 0 and removed otherwise; a query without TOP gets offset 0 rows even when nothing
  // is skipped.
  struct Case {
    const char16_t* sql;
    int32_t skip, fetch;
    TSQLDialectClass dialect;
    const char* want;
  } cases[] = {
      {u"select k from t order by k", 2, 3, TSQLDialectSQLite::Class(),
       "select k from t order by k limit 3 offset 2"},
      {u"select k from t order by k limit 10", 0, 5, TSQLDialectPostgres::Class(),
       "select k from t order by k limit 5"},
      {u"select k from t order by k", 4, 1, TSQLDialectMySQL::Class(),
       "select k from t order by k limit 1 offset 4"},
      {u"select first 10 k from t order by k", 1, 2, TSQLDialectFireBird::Class(),
       "select first 2 skip 1 k from t order by k"},
      // SQL Server: TOP while nothing is skipped, else OFFSET ... FETCH after an
      // ORDER BY (one that keeps the server's order where the query has none).
      {u"select top 10 k from t order by k", 0, 3, TSQLDialectMSSQLServer::Class(),
       "select top 3 k from t order by k"},
      {u"select top 10 k from t order by k", 4, 3, TSQLDialectMSSQLServer::Class(),
       "select k from t order by k offset 4 rows fetch next 3 rows only"},
      {u"select k from t order by k", 0, 5, TSQLDialectMSSQLServer::Class(),
       "select k from t order by k offset 0 rows fetch next 5 rows only"},
      {u"select k from t order by k offset 1 rows fetch next 2 rows only", 6, 2,
       TSQLDialectMSSQLServer::Class(),
       "select k from t order by k offset 6 rows fetch next 2 rows only"},
      {u"select a from t union select a from u", 0, 5, TSQLDialectMSSQLServer::Class(),
       "select a from t UNION select a from u order by (select null) offset 0 rows fetch next 5 "
       "rows only"},
      // One "with" heads the entries in the rewritten text.
      {u"with a as (select k from t), b as (select k from a) select k from b", 1, 2,
       TSQLDialectPostgres::Class(),
       "with a as ( select k from t), b as ( select k from a) select k from b limit 2 offset 1"},
      {u"with recursive a (n) as (select 1) select n from a", 0, 2, TSQLDialectPostgres::Class(),
       "with recursive a(n) as ( select 1) select n from a limit 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Flat(TSQLSelectQuery::ChangeRowLimit(c.sql, c.skip, c.fetch, c.dialect)), c.want)
        << U8(c.sql);
  // A dialect without any row-limit form: nothing can say it.
  EXPECT_EQ(Message([] {
              TSQLSelectQuery::ChangeRowLimit(u"select a from t union select a from u", 0, 5,
                                              TSQLDialect::Base());
            }),
            "SQL dialect TSQLDialect does not support row limits");
  // ORDER BY replaced; what follows the list stays.
  EXPECT_EQ(U8(TSQLSelectQuery::ChangeOrderBy(u"select a, b from t order by a limit 5 offset 2",
                                              u"b desc, a", TSQLDialectSQLite::Class())),
            "select a, b from t order by b desc, a limit 5 offset 2");
  // There is no ORDER BY to replace, so one is added at the end. The blank that ends the input
  // must not double, and a comparison through U8 instead of Flat would show it.
  EXPECT_EQ(U8(TSQLSelectQuery::ChangeOrderBy(u"select a from t where a > 1 ", u"a",
                                              TSQLDialectAll::Class())),
            "select a from t where a > 1 order by a");
}

TEST(SelectRewrite, ParametersAndWithLists) {
  // The call adds to the list it is given and skips names already there: y stays first, then x and
  // z follow in the order they first appear, x once although it is used twice.
  std::vector<String> names{u"y"};
  TSQLSelectQuery::ExtractSQLParams(u"select :x from t where b = :y and c = :z and d = :x", names,
                                    nullptr);
  EXPECT_EQ(names, (std::vector<String>{u"y", u"x", u"z"}));
  // Tolerant: a broken text still gives its parameters.
  names.clear();
  TSQLSelectQuery::ExtractSQLParams(u"select from t where a = :a and", names, nullptr);
  EXPECT_EQ(names, (std::vector<String>{u"a"}));
  TSQLParams params;
  TSQLSelectQuery::ExtractSQLParams(u"select * from t where a = :p", params, nullptr);
  ASSERT_EQ(params.Count(), 1);
  EXPECT_EQ(U8(params[0].Name), "p");

  // One "with" heads a WITH list, its entries separated by commas, and the text
  // reads back the same.
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"with a (x) as (select k from t), b as (select x from a) select * from b");
  const String text = q.AsSQLString();
  EXPECT_EQ(Flat(text), "with a(x) as ( select k from t), b as ( select x from a) select * from b");
  TSQLSelectQuery again(nullptr);
  again.ParseSQL(text);
  ASSERT_TRUE(again.CTE);
  ASSERT_EQ(again.CTE->Items.size(), 2u);
  EXPECT_EQ(U8(again.CTE->Items[1]->Alias), "b");
  EXPECT_EQ(again.CTE->Items[0]->ColumnAliases, (std::vector<String>{u"x"}));
  EXPECT_EQ(again.Statements[0]->Tables[0].Kind, stkCTE);
  // Compared without Flat: writing the parsed text again must give it back to the last blank.
  EXPECT_EQ(again.AsSQLString(), text);
}

TEST(SelectRewrite, EditingFailures) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select a from t where a > 1");
  EXPECT_EQ(Message([&] { q.AddWhereCondition(u"   ", true); }),
            "Cannot add empty condition to query");
  // The refused call must leave the query as it was, with no dangling "and" after the old
  // condition.
  EXPECT_EQ(Flat(Text(q)), "select a from t where a > 1");
  EXPECT_EQ(Message([&] { q.ReplaceFrom(u" "); }), "Cannot replace from section with empty string");
  // Nothing was parsed, so there is no statement; each editing call below must report that instead
  // of indexing an empty list.
  TSQLSelectQuery empty(nullptr);
  EXPECT_EQ(Message([&] { empty.AddWhereCondition(u"a = 1", true); }), "No statements in query");
  EXPECT_EQ(Message([&] { empty.AddJoin(u"join u on u.a = t.a", false); }),
            "No statements in query");
  EXPECT_EQ(Message([&] { empty.ReplaceFrom(u"t"); }), "No statements in query");
  EXPECT_EQ(Message([&] { empty.ColumnType(u"a"); }), "No statements in query");
  // The statement's own FROM parser refuses an empty text.
  EXPECT_EQ(Message([&] { q.Statements[0]->ReplaceFrom(u""); }).rfind("Table name expected but", 0),
            0u);
  q.ReplaceFrom(u"u x join v y on y.a = x.a");
  // Here false joins the condition with "or"; the old WHERE outlives the replaced FROM.
  q.AddWhereCondition(u"x.b = 2", false);
  EXPECT_EQ(Flat(Text(q)), "select a from u x join v y on y.a = x.a where a > 1 or x.b = 2");
}

TEST(SelectRewrite, ColumnsAndOrderBy) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select t.a, t.b, t.c from t order by 2, 3");
  // Column 2 goes, so the order item 2 goes with it, and item 3, which meant t.c, is renumbered to
  // 2. Left alone, 3 would point past the two remaining columns.
  q.RemoveColumn(u"t", u"b");
  EXPECT_EQ(Flat(Text(q)), "select t.a, t.c from t order by 2");
  q.OrderByColumn(u"t", u"a", true);
  EXPECT_EQ(Flat(Text(q)), "select t.a, t.c from t order by 2, 1 desc");
  // t.c is already sorted as item 2: its direction changes in place and it still ranks before t.a,
  // with no second item added.
  q.OrderByColumn(u"t", u"c", true);
  EXPECT_EQ(Flat(Text(q)), "select t.a, t.c from t order by 2 desc, 1 desc");
  // Aliases count as their table's name.
  TSQLSelectQuery r(nullptr);
  r.ParseSQL(u"select x.a, x.b from t x order by 1");
  // The only order item pointed at the removed column, so the whole ORDER BY disappears, not just
  // the 1.
  r.RemoveColumn(u"t", u"a");
  EXPECT_EQ(Flat(Text(r)), "select x.b from t x");
  // The table is named t in the call, yet the written column keeps the prefix x, the alias the
  // FROM list gives it.
  r.ReplaceField(u"t", u"b", u"t", u"z");
  EXPECT_EQ(Flat(Text(r)), "select x.z from t x");
}

// A WITH entry's columns are known from its text before the query runs: from
// its column list, else from its select list.
TEST(SelectRewrite, WithEntryColumnsBeforeTheRun) {
  {
    TSQLSelectQuery q(nullptr);
    q.ParseSQL(u"with c (n, s) as (select k, a from t) select * from c");
    TSQLColumn* n = q.FindColumn(u"n");
    ASSERT_TRUE(n);
    EXPECT_EQ(U8(n->ColumnName()), "k");
    ASSERT_TRUE(q.FindColumn(u"S"));
    EXPECT_FALSE(q.FindColumn(u"k"));  // the column list renames it
    q.ExpandAsterisk();
    EXPECT_EQ(Flat(Text(q)), "with c(n, s) as ( select k, a from t) select n, s from c");
  }
  {
    TSQLSelectQuery q(nullptr);
    q.ParseSQL(u"with c as (select k, a + 1 m from t) select x.*, y from c x, u");
    // a + 1 has no name of its own, so the alias m is what makes it findable.
    ASSERT_TRUE(q.FindColumn(u"m"));
    EXPECT_FALSE(q.FindColumn(u"zz"));
    // x.* opens only the entry behind x and keeps that prefix; y stays unqualified, since nothing
    // here says which table holds it.
    q.ExpandAsterisk();
    EXPECT_EQ(Flat(Text(q)),
              "with c as ( select k, a + 1 as m from t) select x.k, x.m, y from c x, u");
  }
  {
    // "*" over a CTE and a table the schema-less query does not know stays.
    TSQLSelectQuery q(nullptr);
    q.ParseSQL(u"with c as (select k from t) select * from c, u");
    q.ExpandAsterisk();
    EXPECT_EQ(Flat(Text(q)), "with c as ( select k from t) select * from c, u");
  }
  {
    // An entry that reads itself answers nothing, and does not ask itself for ever.
    TSQLSelectQuery q(nullptr);
    q.ParseSQL(u"with w as (select * from w) select * from w");
    EXPECT_FALSE(q.FindColumn(u"a"));
    q.ExpandAsterisk();
    EXPECT_EQ(Flat(Text(q)), "with w as ( select * from w) select * from w");
  }
}

TEST(SelectRewrite, CaretFollowsItsObject) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select a,   b from t   join u on u.a = t.a");
  const int32_t at = 25;  // the "o" of "join"
  q.SetCaretPosition(at);
  EXPECT_EQ(q.CaretPosition(), at);
  TSQLSection s = ssSelect;
  TSQLObject* o = q.GetSQLObjectAt(at, s);
  ASSERT_TRUE(dynamic_cast<TSQLTable*>(o));
  EXPECT_EQ(q.GetSelectStatementAt(at), q.Statements[0].get());
  const String text = Text(q);  // "select a, b from t join u on u.a = t.a"
  // Positions count from 1. Four blanks vanish when the text is written, two after the comma and
  // two before join, so the caret goes from 25 to 21 and still stands on the "o".
  EXPECT_EQ(q.CaretPosition(), 21);
  // substr counts from 0 and the caret from 1, hence the - 1.
  EXPECT_EQ(text.substr(size_t(q.CaretPosition() - 1), 3), u"oin");
  // The table goes: the caret stays at its place in the statement.
  q.ReplaceFrom(u"t");
  EXPECT_EQ(q.CaretPosition(), 21);
  q.Statements.clear();
  EXPECT_EQ(q.CaretPosition(), 21 - q.StartPos + q.StartPos);
}

// orders -> customers (nullable key) -> cities; items with a two-field key.
struct Model {
  TDMSchema s;
  TDMTable *orders, *customers, *cities, *items, *plain;
  // notNull matters for the joins built later: a nullable key field gives a left join, while a key
  // whose fields are all not null gives an inner one.
  static TDMField* Add(TDMTable* t, const String& name, TFieldType type, int32_t size = 0,
                       bool notNull = false) {
    auto* f = new TDMField(t, name, type, size, 0, 0, notNull);
    t->Fields().Add(f);
    return f;
  }
  static void Key(TDMTable* t, std::initializer_list<const char16_t*> names) {
    t->SetPrimaryKey(std::make_unique<TDMIndex>(t, u"pk_" + t->Name()));
    for (auto n : names) t->PrimaryKey()->Fields().Add(t->FieldbyName(n));
  }
  // The names in from and refs pair up by position, so both lists need the same length and order:
  // the first of one is compared with the first of the other in the join condition.
  static void FK(TDMTable* t, TDMTable* to, std::initializer_list<const char16_t*> from,
                 std::initializer_list<const char16_t*> refs) {
    TDMForeignKey* k = TDMForeignKey::Create(t, u"fk_" + t->Name() + u"_" + to->Name());
    k->SetFKTable(to);
    for (auto n : from) k->Fields().Add(t->FieldbyName(n));
    for (auto n : refs) k->FKFields().Add(to->FieldbyName(n));
  }
  // Built from the far end of the links, cities before customers before orders, because FK looks
  // up the referenced table's fields by name and needs them in place. Key comes after the Add
  // calls for the same reason.
  Model() {
    s.Tables();
    cities = TDMTable::Create(u"cities", u"", &s);
    Add(cities, u"id", ftInteger, 0, true);
    Add(cities, u"code", ftString, 10);
    Add(cities, u"title", ftString, 100);
    Key(cities, {u"id"});
    customers = TDMTable::Create(u"customers", u"", &s);
    Add(customers, u"id", ftInteger, 0, true);
    Add(customers, u"name", ftString, 60);
    Add(customers, u"city_id", ftInteger, 0, true);
    Key(customers, {u"id"});
    FK(customers, cities, {u"city_id"}, {u"id"});
    orders = TDMTable::Create(u"orders", u"", &s);
    orders->SetAlias(u"Ord");
    Add(orders, u"id", ftInteger, 0, true);
    Add(orders, u"customer_id", ftInteger);
    // Second half of the two-field key that TablesAliasesAndJoins adds from items; the model
    // itself gives items no foreign key.
    Add(orders, u"region", ftInteger, 0, true);
    Add(orders, u"total", ftFloat);
    Key(orders, {u"id"});
    FK(orders, customers, {u"customer_id"}, {u"id"});
    items = TDMTable::Create(u"items", u"", &s);
    Add(items, u"id", ftInteger, 0, true);
    Add(items, u"order_id", ftInteger, 0, true);
    Add(items, u"order_region", ftInteger, 0, true);
    Key(items, {u"id"});
    orders->ForeignKeys();
    // No keys and no links: a FROM table that AddColumn has to pass over, and a table whose only
    // field must serve as its name.
    plain = TDMTable::Create(u"plain", u"", &s);
    Add(plain, u"x", ftInteger);
  }
};

TEST(SelectBuild, TablesAliasesAndJoins) {
  Model m;
  TSQLSelectQuery q(nullptr);
  q.SetDMSchema(&m.s);
  q.ParseSQL(u"select * from z ord");
  TSQLSelectStatement& st = *q.Statements[0];
  // The query already uses ord for z, so numbering starts at 1, and the next table with the same
  // alias gets 2.
  EXPECT_EQ(U8(st.AddTable(m.orders)->Alias), "ord1");
  EXPECT_EQ(U8(st.AddTable(m.orders)->Alias), "ord2");
  // A two-field key: one " and "; a nullable key field left-joins.
  TDMForeignKey* two = TDMForeignKey::Create(m.items, u"fk_items_orders");
  two->SetFKTable(m.orders);
  two->Fields().Add(m.items->FieldbyName(u"order_id"));
  two->Fields().Add(m.items->FieldbyName(u"order_region"));
  two->FKFields().Add(m.orders->FieldbyName(u"id"));
  two->FKFields().Add(m.orders->FieldbyName(u"region"));
  TSQLSelectQuery b(nullptr);
  b.SetDMSchema(&m.s);
  b.ParseSQL(u"select i.id from items i");
  TSQLTable* o = b.Statements[0]->AddJoinedTable(&b.Statements[0]->Tables[0], two);
  EXPECT_EQ(o->JoinKind, sjInner);
  EXPECT_EQ(Flat(Text(b)),
            "select i.id from items i join orders ord on i.order_id = ord.id and i.order_region = "
            "ord.region");
  // customer_id is nullable, so an inner join would drop the orders without a customer.
  TSQLTable* c = b.Statements[0]->AddJoinedTable(o, m.orders->ForeignKeys()[0].get());
  EXPECT_EQ(c->JoinKind, sjLeft);
  // customers is already joined by the step above, so its alias is taken and the expression
  // proposes the same one with 1 added.
  EXPECT_EQ(U8(b.Statements[0]->GetJoinExpression(m.orders->ForeignKeys()[0].get(), o)),
            U8(m.customers->Name()) + " " + U8(m.s.CreateTableAlias(m.customers)) + "1 on " +
                U8(m.s.CreateTableAlias(m.customers)) + "1.id = ord.customer_id");
  // AddColumn by a table name: joined through the first related FROM table.
  TSQLSelectQuery a(nullptr);
  a.SetDMSchema(&m.s);
  a.ParseSQL(u"select o.total from plain p, orders o");
  // plain comes first but has no link to customers, so the search moves on to orders and the join
  // hangs on its alias o.
  a.AddColumn(u"customers", u"name");
  const std::string cus = U8(m.s.CreateTableAlias(m.customers));
  EXPECT_EQ(Flat(Text(a)), "select o.total, " + cus + "." + U8(TDMSchema::SafeFieldName(u"name")) +
                               " from plain p, orders o left join customers " + cus + " on o.customer_id = " +
                               cus + ".id");
  ASSERT_EQ(a.Statements[0]->Tables.Count(), 3);
  // The orders key is nullable: orders without a customer stay.
  EXPECT_EQ(a.Statements[0]->Tables[2].JoinKind, sjLeft);
  // The other way round the new table holds the nullable key: a right join,
  // which servers run.
  TSQLSelectQuery rq(nullptr);
  rq.SetDMSchema(&m.s);
  rq.ParseSQL(u"select c.id from customers c");
  rq.AddColumn(u"orders", u"total");
  EXPECT_EQ(rq.Statements[0]->Tables[1].JoinKind, sjRight);
  TDMTable* lonely = TDMTable::Create(u"lonely", u"", &m.s);
  Model::Add(lonely, u"id", ftInteger);
  EXPECT_EQ(Message([&] { a.Statements[0]->AddColumn(u"lonely", u"id"); }),
            "Cannot find relation between lonely and statement tables");
  // Two id columns: tablename_id, or RefField_id.
  TSQLSelectStatement& s2 = *a.Statements[0];
  // The id of orders goes in first and takes the plain name; the two customers ids after it
  // therefore need aliases, customers_id and then ref_id from the given prefix.
  s2.AddColumn(&s2.Tables[1], u"id", u"");
  EXPECT_EQ(U8(s2.AddColumn(&s2.Tables[2], u"id", u"")->Alias), "customers_id");
  EXPECT_EQ(U8(s2.AddColumn(&s2.Tables[2], u"id", u"ref")->Alias), "ref_id");
  // AddJoin with FloatUp lands right after the table its condition names.
  TSQLSelectQuery j(nullptr);
  j.ParseSQL(u"select * from a, b, c");
  // JOIN binds tighter than the comma: at the end of the list the condition would see only c and
  // d, and a.x would be out of reach. So d goes in at index 1.
  TSQLTable* d = j.AddJoin(u"left join d on d.x = a.x", true);
  ASSERT_TRUE(d);
  EXPECT_EQ(&j.Statements[0]->Tables[1], d);
  EXPECT_EQ(Flat(Text(j)), "select * from a left join d on d.x = a.x, b, c");
  // The list is now a, d, b, c, so the place right after c is index 4.
  j.AddJoin(u"join e on e.y = c.y", true);
  EXPECT_EQ(&j.Statements[0]->Tables[4].Name, &j.Statements[0]->Tables[4].Name);
  EXPECT_EQ(U8(j.Statements[0]->Tables[4].Name), "e");
  // Without a schema.
  TSQLSelectQuery n(nullptr);
  n.ParseSQL(u"select * from t");
  EXPECT_EQ(Message([&] { n.Statements[0]->AddJoinedTable(u"t"); }),
            "DB schema not assigned to query");
  EXPECT_EQ(Message([&] { a.Statements[0]->AddJoinedTable(u"nothing"); }),
            "Table nothing not found in schema");
}

TEST(SelectBuild, LikelyNameField) {
  Model m;
  // Of the text fields code (10) and title (100), title is picked although code comes first.
  // Below, a lone code is accepted, and plain falls back to its integer x.
  EXPECT_EQ(U8(m.cities->LikelyNameField()->Name()), "title");
  TDMTable* codes = TDMTable::Create(u"codes", u"", &m.s);
  Model::Add(codes, u"id", ftInteger, 0, true);
  Model::Add(codes, u"code", ftString, 10);
  Model::Key(codes, {u"id"});
  EXPECT_EQ(U8(codes->LikelyNameField()->Name()), "code");
  EXPECT_EQ(U8(m.plain->LikelyNameField()->Name()), "x");
  TDMTable* none = TDMTable::Create(u"none", u"", &m.s);
  EXPECT_EQ(Message([&] { none->LikelyNameField(); }), "Table none has no fields");
}

TEST(SelectBuild, QueryForTableKeepsValuesOutOfTheText) {
  Model m;
  TSQLSelectQuery q(nullptr);
  const String evil = u"1 or 1=1; drop table orders --";
  q.CreateQueryforTable(m.orders, nullptr, 2, u"", u"total desc", {{u"region", Variant(evil)}}, {},
                        false);
  const std::string text = Flat(q.AsSQLString());
  EXPECT_EQ(text.find("drop"), std::string::npos) << text;
  EXPECT_NE(text.find("ord.region = :region"), std::string::npos) << text;
  TSQLParam* p = q.Params().Find(u"region");
  ASSERT_TRUE(p);
  // region is an integer field, yet the text is kept as given: it travels in the parameter's value
  // while the query holds only :region.
  EXPECT_EQ(p->Value.AsString(), evil);
  // Keys hidden, lookup names under the key field's alias, the default order.
  const TSQLSelectStatement& st = *q.Statements[0];
  std::vector<std::string> cols;
  // city_id is no field of orders: it arrives through customers, one link further on, and is
  // listed right after the key that leads to it.
  for (auto& c : st.Columns) cols.push_back(U8(c->ColumnName()) + (c->Hidden() ? "(hidden)" : ""));
  EXPECT_EQ(cols, (std::vector<std::string>{"id(hidden)", "customer_id", "city_id", "region",
                                            "total"}));
  // The order was given as a bare total and comes out with its table's alias, so a total in a
  // joined table could not make it ambiguous.
  EXPECT_NE(text.find("order by ord.total desc"), std::string::npos) << text;
}

TEST(SelectRewrite, Htcli) {
  struct Case {
    const char* args;
    // Exact output, line breaks and trailing blanks included. rowlimit and edit lay the query out
    // afresh on several lines, while orderby changes the text in place and keeps its single line.
    // params prints a once although it is used twice.
    const char* out;
  } cases[] = {
      {"rowlimit sqlite 2 3 'select k from t order by k'",
       "select \n  k\nfrom \n  t\norder by k\nlimit 3 offset 2 \n"},
      {"orderby all 'b desc' 'select a from t order by a limit 4'",
       "select a from t order by b desc limit 4\n"},
      {"params all 'select :a, :b from t where c = :a'", "a\nb\n"},
      {"edit all 'select t.a, t.b, t.c from t order by 2, 3' remove t b",
       "select \n  t.a, \n  t.c\nfrom \n  t\norder by 2\n"},
      {"rowlimit base 0 3 'select a from t union select a from u'",
       "error \"SQL dialect TSQLDialect does not support row limits\"\n"},
  };
  for (const Case& c : cases) {
    int st = 0;
    EXPECT_EQ(httest::RunCommand(httest::Htcli(std::string("sql-rewrite ") + c.args), &st), c.out)
        << c.args;
  }
}

}  // namespace

namespace {

TEST(SelectRewrite, AddedConditionsOwnTheirSubQueries) {
  ht::TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select t.a from t where t.b = 1");
  q.AddWhereCondition(u"x.a = 1 or b in (select c from d)", true);
  int found = 0;
  for (auto& n : q.Statements[0]->Where->Items)
    if (n.Statement) {
      ++found;
      // The sub-query must name the WHERE it now stands in as its parent, not whatever held it
      // while the added text was read.
      EXPECT_EQ(n.Statement->Parent(), q.Statements[0]->Where.get());
    }
  // Without this count the test would pass when the loop meets no sub-query and checks nothing.
  EXPECT_EQ(found, 1);
  EXPECT_NE(q.SQLText().find(u"d)"), ht::String::npos);
}

}  // namespace
