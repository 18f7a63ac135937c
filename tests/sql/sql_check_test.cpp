// Static checks of expressions: the warnings a SELECT query parsed against a
// schema collects, their kinds and positions, and none without a schema.
#include <gtest/gtest.h>

#include "sql/execution/sql_select.h"
#include "sql/schema/dm_schema.h"

namespace {

using namespace ht;

// orders(id INTEGER NOT NULL, customer_id INTEGER -> customers.id, qty SMALLINT,
// price NUMERIC(10,2), weight FLOAT, note VARCHAR(40), created DATE) and
// customers(id INTEGER NOT NULL, name VARCHAR(40), code VARCHAR(10)).
struct Schema {
  TDMSchema s;
  Schema() {
    s.Reload();
    TDMTable* o = TDMTable::Create(u"orders", u"", &s);
    Field(o, u"id", ftInteger, u"INTEGER", 0, true);
    TDMField* customer = Field(o, u"customer_id", ftInteger, u"INTEGER");
    Field(o, u"qty", ftSmallint, u"SMALLINT");
    Field(o, u"price", ftBCD, u"NUMERIC(10,2)", 2);
    Field(o, u"weight", ftFloat, u"FLOAT");
    Field(o, u"note", ftString, u"VARCHAR(40)");
    Field(o, u"created", ftDate, u"DATE");
    TDMTable* c = TDMTable::Create(u"customers", u"", &s);
    TDMField* id = Field(c, u"id", ftInteger, u"INTEGER", 0, true);
    Field(c, u"name", ftString, u"VARCHAR(40)");
    Field(c, u"code", ftString, u"VARCHAR(10)");
    // The key pairs orders.customer_id with customers.id. This relation is why a join on c.id =
    // o.customer_id passes in the Comparisons test, while c.id = o.qty gets "No relation found".
    TDMForeignKey* fk = TDMForeignKey::Create(o, u"fk_customer");
    fk->Fields().Add(customer);
    fk->SetFKTable(c);
    fk->FKFields().Add(id);
  }
  static TDMField* Field(TDMTable* t, const String& name, TFieldType type, const String& native,
                         int32_t scale = 0, bool notNull = false) {
    // The precision follows from the scale: price passes 2 and gets 10 and 2, while the other
    // fields get 0 and 0. The size argument stays 0 for strings too, so the 40 of VARCHAR(40)
    // appears only in the native type text.
    TDMField* f = t->AddFieldObject(name, type, 0, scale ? 10 : 0, scale, notNull);
    f->SetNativeSQLType(native);
    return f;
  }
};

struct Found {
  String Message;
  TSQLWarningType Type;
  // A copy taken from the SQL text, so a result stays usable after the query that gave the warning
  // is gone.
  String At;  // the text the warning spans
};

std::vector<Found> Check(const String& sql, TDMSchema* schema,
                         TSQLDialectClass dialect = TSQLDialectAll::Class()) {
  TSQLSelectQuery q(nullptr);
  // The schema has to be set before ParseSQL, because the warnings are read straight after it with
  // no checking step in between. A null schema leaves the query without one.
  if (schema) q.SetDMSchema(schema);
  q.ParseSQL(sql, dialect);
  std::vector<Found> r;
  for (const TSQLWarning& w : q.Warnings()) {
    // The join checks of FROM tables are tested with the tables.
    if (w.Message.starts_with(u"Primary key fields not used") ||
        w.Message.starts_with(u"Inner join is used"))
      continue;
    // Positions count from 1 and EndPos is inclusive. In "select z from elsewhere" the table name
    // runs from 15 to 23, so n is 9 and the text is substr(14, 9). A start below 1 or an empty
    // span gives an empty At and keeps a negative number out of the size_t casts.
    const int32_t n = w.EndPos - w.SourcePos + 1;
    r.push_back(
        {w.Message, w.WarningType,
         w.SourcePos >= 1 && n > 0 ? sql.substr(size_t(w.SourcePos - 1), size_t(n)) : String()});
  }
  return r;
}

// Writes one line per warning in the order collected, so a test compares messages, kinds, spans
// and order at once, and an empty result means no warnings. The kind is the raw number of the
// enumerator: renumbering TSQLWarningType would change the expected texts.
std::string Dump(const std::vector<Found>& v) {
  std::string s;
  for (const Found& f : v)
    s += StringToUtf8(f.Message) + " [" + std::to_string(int(f.Type)) + "] @" + StringToUtf8(f.At) +
         "\n";
  return s;
}

class SqlCheck : public testing::Test {
 protected:
  Schema schema;
  // Uses the default dialect of Check. Tests that need another dialect call Check and Dump
  // themselves.
  std::string Run(const String& sql) { return Dump(Check(sql, &schema.s)); }
};

// A single condition can give several warnings. In the join with two conditions, o.customer_id =
// c.id follows the foreign key and is silent, while o.price = c.id gives three: differing types,
// no relation, and a float field, which here includes the NUMERIC price. The first two point at
// the operator, the third at the field.
TEST_F(SqlCheck, Comparisons) {
  struct Case {
    const char16_t* sql;
    const char* want;
  } cases[] = {
      // INTEGER against SMALLINT: both integer types.
      {u"select id from orders where id = qty", ""},
      {u"select o.id from orders o where o.id = o.note",
       "Field types not match: orders.id, orders.note [2] @=\n"},
      {u"select id from orders where note <> price",
       "Field types not match: orders.note, orders.price [2] @<>\n"},
      {u"select id from orders where id = 5", ""},
      // Join conditions: relations and float fields.
      {u"select o.id from orders o join customers c on c.id = o.customer_id", ""},
      {u"select o.id from orders o join customers c on c.id = o.qty",
       "No relation found between fields customers.id and orders.qty [2] @=\n"},
      {u"select o.id from orders o join customers c on o.customer_id = c.id and o.price = c.id",
       "Field types not match: orders.price, customers.id [2] @=\n"
       "No relation found between fields orders.price and customers.id [2] @=\n"
       "Float field orders.price is used in JOIN expression [2] @o.price\n"},
      // Outside FROM the relation and float hints do not apply.
      {u"select o.id from orders o, customers c where o.qty = c.id", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.sql), c.want) << StringToUtf8(c.sql);
}

// The kind depends on the expression: note - 1 gives kind 1 and 1 / note gives kind 2, while note
// + 1 gives nothing. The aliases "as x" keep the missing alias warning out of the other rows. A
// NOT NULL field compared with null is accepted when its table is outer joined, since an unmatched
// customer yields a null o.id.
TEST_F(SqlCheck, ArithmeticLikeNullAndBrackets) {
  struct Case {
    const char16_t* sql;
    const char* want;
  } cases[] = {
      {u"select note - 1 from orders",
       "Text field orders.note is used in arithmetical operation [1] @note\n"
       "Expression column has no alias [2] @note - 1\n"},
      {u"select qty * created as x from orders",
       "Date field orders.created is used in arithmetical operation [2] @created\n"},
      {u"select 1 / note as x from orders",
       "Text field orders.note is used in arithmetical operation [2] @note\n"},
      {u"select note + 1 as x from orders", ""},
      {u"select id from orders where qty like '1%'",
       "LIKE is used on non-text field orders.qty [2] @qty\n"},
      {u"select id from orders where note like '1%'", ""},
      {u"select id from orders where id is null",
       "Comparing not null field orders.id with null [2] @id\n"},
      {u"select o.id from customers c left join orders o on o.customer_id = c.id "
       u"where o.id is null",
       ""},
      {u"select id from orders where qty is not null", ""},
      {u"select id from orders where id = 1 and qty = 2 or note = 'x'",
       "And/Or are used at one expression level. Missed parenthesis? [2] @or\n"},
      {u"select id from orders where (id = 1 and qty = 2) or note = 'x'", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.sql), c.want) << StringToUtf8(c.sql);
}

// A quoted name is reported without its quotes, but the span includes them. An unqualified name
// must match one table: id is in both orders and customers, name in customers alone. In the
// correlated sub-query, code is missing from orders and is found in the outer customers. An
// unknown table gives one warning for itself and none for the field z.
TEST_F(SqlCheck, Names) {
  struct Case {
    const char16_t* sql;
    const char* want;
  } cases[] = {
      {u"select x.id from orders o", "Table alias x not found [1] @x.id\n"},
      {u"select o.nothing from orders o", "Field nothing not found in table orders [1] @nothing\n"},
      {u"select o.\"nothing\" from orders o",
       "Field nothing not found in table orders [1] @\"nothing\"\n"},
      {u"select o.* from orders o", ""},
      {u"select id from orders o, customers c",
       "Field id ambiguously defined (orders : customers) [1] @id\n"},
      {u"select name from orders o, customers c", ""},
      {u"select nothing from orders", "Field nothing not found in query tables [1] @nothing\n"},
      // Sub-queries, WITH lists, correlated names and select-list aliases.
      {u"select s.n from (select note as n from orders) s", ""},
      {u"select n from (select note as n from orders) s", ""},
      {u"select m from (select note as n from orders) s",
       "Field m not found in query tables [1] @m\n"},
      {u"with w (n) as (select note from orders) select w.n from w", ""},
      {u"with w (n) as (select note from orders) select w.m from w",
       "Column m not found in CTE w [1] @w.m\n"},
      {u"select id from customers c where exists (select 1 from orders o "
       u"where o.customer_id = c.id and code = 'x')",
       ""},
      // Tables the schema does not know, and date-part words, are left alone.
      {u"select z from elsewhere", "Table elsewhere not exists [1] @elsewhere\n"},
      {u"select datepart(week, created) as w from orders", ""},
      {u"select extract(year from created) as y from orders", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.sql), c.want) << StringToUtf8(c.sql);
}

// Without a column list after the name, the columns of w come from its inner select list, so n is
// known and m is not. With select * inside, a name such as w.anything passes unreported.
TEST_F(SqlCheck, CommonTableExpressions) {
  const TSQLDialectClass pg = TSQLDialectPostgres::Class();
  EXPECT_EQ(
      Dump(Check(u"with w as (select note as n from orders) select w.n, n from w", &schema.s, pg)),
      "");
  EXPECT_EQ(
      Dump(Check(u"with w as (select note as n from orders) select w.m from w", &schema.s, pg)),
      "Column m not found in CTE w [1] @w.m\n");
  EXPECT_EQ(
      Dump(Check(u"with w as (select * from orders) select w.anything from w", &schema.s, pg)), "");
}

TEST_F(SqlCheck, ExpressionsBelowCallsAreChecked) {
  EXPECT_EQ(Run(u"select upper(nothing) as u from orders"),
            "Field nothing not found in query tables [1] @nothing\n");
  // The alias x is declared neither in the sub-query nor in the query around it, so the search
  // through both levels fails.
  EXPECT_EQ(Run(u"select id from orders where id in (select x.id from customers c)"),
            "Table alias x not found [1] @x.id\n");
}

// The first query holds an unknown alias, arithmetic on a name, AND mixed with OR and a null
// comparison, and still gives nothing when the schema is null. In the second, the reported span
// "first 5 " includes the blank after the number.
TEST(SqlCheckNoSchema, NoWarningsWithoutASchema) {
  EXPECT_EQ(Dump(Check(u"select x.nothing, note - 1 as d from orders o "
                       u"where id = note and a = 1 and b = 2 or c is null",
                       nullptr)),
            "");
  // The query-level checks still run.
  EXPECT_EQ(Dump(Check(u"select first 5 id from orders", nullptr)),
            "Row limit is used in unordered query [2] @first 5 \n");
}

// Join conditions that refer to each other in a ring end the outer-join search.
TEST_F(SqlCheck, JoinConditionsInARing) {
  // The condition of b names c and the condition of c names b, so a search that follows conditions
  // from table to table comes back to its start. Both are inner joins, so c.id cannot be null
  // through a join and the warning is still due.
  const std::vector<Found> w = Check(
      u"select a.id from orders a join customers b on b.id = "
      u"c.id join customers c on c.id = b.id where c.id is null",
      &schema.s);
  bool found = false;
  // Looks for one message among possibly others, since this test is about the search ending and
  // not about the full list.
  for (const Found& f : w) found |= f.Message == u"Comparing not null field customers.id with null";
  EXPECT_TRUE(found) << Dump(w);
}

}  // namespace
