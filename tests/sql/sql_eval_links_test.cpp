// Evaluation over FROM tables and sub-queries, and the select-list column.
#include <gtest/gtest.h>

#include "sql/execution/sql_data.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_column.h"
#include "sql/language/sql_dialect.h"
#include "stub_source.h"

namespace {

using namespace ht;
using sqltest::MemSource;

// A SELECT query standing in for the real one: its rows are fixed.
class FakeQuery : public TSQLStatement {
 public:
  FakeQuery(std::vector<Variant> v, bool correlated)
      : TSQLStatement(nullptr), values(std::move(v)), correlated(correlated) {}
  void Parse() override {}
  void AsString(TSQLFormatter& F) override { F.Add(u"select x from q"); }
  bool IsSelectQuery() const override { return true; }
  bool IsParentCorrelated() override { return correlated; }
  // Adds its column only when the rowset has none and appends after the rows already there, so a
  // second run into the same rowset would add the values again.
  void Execute(THtSQLData& Rows, bool) override {
    ++runs;
    if (Rows.FieldCount() == 0) Rows.AddField(u"x", ftUnknown, 0);
    for (const Variant& v : values) Rows.SetValue(Rows.RowCount(), 0, v);
  }
  // The scalar way to run the query: the first value, or Null without rows. It raises the same
  // counter as Execute, so runs covers both ways.
  void Calc(Variant& Res) override {
    ++runs;
    Res = values.empty() ? Variant::Null() : values[0];
  }
  std::vector<Variant> values;
  bool correlated;
  int runs = 0;
};

// Parses Text and puts a FakeQuery in place of the number node "1".
struct WithQuery {
  // The expression owns the tree and, through it, the FakeQuery. The raw pointer q is there for
  // reading the run count and is valid only while the node keeps its statement.
  std::unique_ptr<TSQLExpression> e = std::make_unique<TSQLExpression>(nullptr);
  FakeQuery* q = nullptr;
  // Only the first number written as 1 in the top list of items is replaced, so the texts use
  // other digits for their real numbers, as in "(1) + 2". If no such node exists, q stays null.
  WithQuery(const String& text, std::vector<Variant> rows, bool correlated = false) {
    e->ParseString(text);
    for (auto& n : e->Items)
      if (n.Kind == nkNumber && n.Name == u"1") {
        auto fq = std::make_unique<FakeQuery>(std::move(rows), correlated);
        // The pointer has to be taken before the move below, which leaves fq null.
        q = fq.get();
        n.Kind = nkStatement;
        n.Statement = std::move(fq);
        // Stopping is needed as well as quick: rows has been moved from, so a second match would
        // get a query without its values.
        break;
      }
  }
  // Evaluates the same tree again on each call, which is what lets the run counts below show
  // whether a result was kept.
  Variant Value() {
    Variant v;
    e->Calc(v);
    return v;
  }
};

TEST(SqlEvalLinks, SubQueries) {
  // EXISTS asks for rows, not values: no rows is false, and one row holding Null is true.
  EXPECT_FALSE(WithQuery(u"EXISTS (1)", {}).Value().AsBoolean());
  EXPECT_TRUE(WithQuery(u"EXISTS (1)", {Variant::Null()}).Value().AsBoolean());
  EXPECT_TRUE(WithQuery(u"3 = ANY (1)", {1, 3}).Value().AsBoolean());
  // Over no rows ANY is false and ALL is true. With rows 3 and 2, "2 < ALL" fails because 2 < 2 is
  // false.
  EXPECT_FALSE(WithQuery(u"3 = ANY (1)", {}).Value().AsBoolean());
  EXPECT_TRUE(WithQuery(u"2 < ALL (1)", {}).Value().AsBoolean());
  EXPECT_FALSE(WithQuery(u"2 < ALL (1)", {3, 2}).Value().AsBoolean());
  // IN looks at every row of the sub-query, not only the first.
  EXPECT_TRUE(WithQuery(u"3 IN (1)", {1, 2, 3}).Value().AsBoolean());
  EXPECT_TRUE(WithQuery(u"4 NOT IN (1)", {1, 2, 3}).Value().AsBoolean());

  // An uncorrelated scalar sub-query runs once; a correlated one every time.
  WithQuery once(u"(1) + 2", {5});
  EXPECT_EQ(once.Value().AsDouble(), 7.0);
  EXPECT_EQ(once.Value().AsDouble(), 7.0);
  EXPECT_EQ(once.q->runs, 1);
  WithQuery each(u"(1) + 2", {5}, true);
  each.Value();
  each.Value();
  EXPECT_EQ(each.q->runs, 2);
  // The rows fetched for ANY are kept between evaluations too, not just a scalar value.
  WithQuery anyOnce(u"3 = ANY (1)", {3});
  anyOnce.Value();
  anyOnce.Value();
  EXPECT_EQ(anyOnce.q->runs, 1);

  // EXISTS of anything but a query.
  TSQLExpression bad(nullptr);
  bad.ParseString(u"EXISTS (2)");
  Variant v;
  try {
    bad.Calc(v);
    // In its default mode FAIL records the failure and returns without throwing, so the catch
    // below does not hide it.
    FAIL();
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(), u"Statement expected for EXISTS");
  }
}

TEST(SqlEvalLinks, FieldsBindThroughTheTree) {
  auto src = std::make_shared<MemSource>();
  src->Col(u"a", ftInteger).Col(u"name", ftString).Row({4, u"x"});
  TSQLTables tables;
  // The list takes ownership of the table, and t refers to the object inside it, so name and
  // source can still be set afterwards.
  TSQLTable& t = tables.Add(std::make_unique<TSQLTable>(nullptr));
  t.Name = u"t";
  t.Datasource = src;
  TSQLTableResolver resolver(&tables);

  // A column's expression finds the resolver of the column above it.
  struct Holder : TSQLObject {
    using TSQLObject::TSQLObject;
    ISQLSourceResolver* r = nullptr;
    void Parse() override {}
    void AsString(TSQLFormatter&) override {}
    ISQLSourceResolver* SourceResolver() const override { return r; }
  } holder(nullptr);
  // Set before anything is evaluated, since the column and both expressions below reach the tables
  // only through their parent.
  holder.r = &resolver;
  TSQLColumn c(&holder);
  TSQLTokenizer tk(u"t.a * 2 doubled from", TSQLDialectAll::Class());
  tk.NextNonSpace();
  // The column is "t.a * 2" with the alias doubled, given without AS. With a = 4 the value is 8,
  // and the type is float although a is an integer.
  c.ParseWith(tk);
  Variant v;
  c.Calc(v);
  EXPECT_EQ(v.AsDouble(), 8.0);
  EXPECT_EQ(c.DataType(), ftFloat);
  EXPECT_EQ(c.QueryTable(), &t);
  EXPECT_EQ(c.ColumnName(), u"doubled");

  // A field of no table raises; one the bound source lacks reads Null.
  TSQLExpression e(&holder);
  e.ParseString(u"zz + 1");
  try {
    e.Calc(v);
    FAIL();
  } catch (const ESQLException& x) {
    EXPECT_EQ(x.Message(), u"Field zz not found in query tables");
  }
  TSQLExpression f(&holder);
  // The prefix names the table, so the field is tied to t even though its source has no such
  // column; the bare zz above had no table to go to.
  f.ParseString(u"t.zz");
  f.Calc(v);
  EXPECT_TRUE(v.IsNull());
}

// The aggregate is found although it is only one operand of a sum, and it depends on the function
// being known: the unknown myfn does not count as one.
TEST(SqlEvalLinks, AggregateNodes) {
  TSQLExpression a(nullptr);
  TSQLTokenizer tk(u"1 + list(x)", TSQLDialectSQLite::Class());
  tk.NextNonSpace();
  a.ParseWith(tk);
  EXPECT_TRUE(a.IsAggregate());
  TSQLExpression b(nullptr);
  b.ParseString(u"1 + myfn(x)");
  EXPECT_FALSE(b.IsAggregate());
}

// Parses one select-list column and keeps the tokenizer, so a test can see on which token the
// parse stopped. Bad text makes the constructor throw.
struct Col {
  std::unique_ptr<TSQLTokenizer> t;
  std::unique_ptr<TSQLColumn> c = std::make_unique<TSQLColumn>(nullptr);
  explicit Col(const String& text) {
    t = std::make_unique<TSQLTokenizer>(text, TSQLDialectAll::Class());
    t->NextNonSpace();
    c->ParseWith(*t);
  }
  String Written() {
    TSQLFormatter f;
    c->AsString(f);
    return f.AsString();
  }
};

// Without an alias, an expression's column name is its text with the parentheses turned into
// spaces, so "(a + b)" gives " a + b ". Written text puts "as" before an alias even when the
// source had none. "t.*" has the kind ckSimple, not ckAsterisk, so IsAsterisk is the check that
// recognises it.
TEST(SqlColumn, KindsAliasesAndNames) {
  struct Case {
    const char16_t* text;
    TSQLColumnKind kind;
    const char16_t* alias;
    TSQLQuoteType quote;
    const char16_t* columnName;
    const char16_t* written;
  } cases[] = {
      {u"* from", ckAsterisk, u"", sqtNone, u"field", u"*"},
      {u"t.* from", ckSimple, u"", sqtNone, u"*", u"t.*"},
      {u"t.name from", ckSimple, u"", sqtNone, u"name", u"t.name"},
      {u"myfn(t.name) from", ckExpression, u"", sqtNone, u"myfn t.name ", u"myfn(t.name)"},
      {u"a + b total from", ckExpression, u"total", sqtNone, u"total", u"a + b as total"},
      {u"a AS 'total' from", ckSimple, u"total", sqtSingle, u"total", u"a as 'total'"},
      {u"a \"x y\" from", ckSimple, u"x y", sqtDouble, u"x y", u"a as \"x y\""},
      {u"(a + b) from", ckSubquery, u"", sqtNone, u" a + b ", u"(a + b)"},
  };
  for (const Case& k : cases) {
    Col c(k.text);
    EXPECT_EQ(c.c->Kind, k.kind) << StringToUtf8(k.text);
    EXPECT_EQ(c.c->Alias, k.alias) << StringToUtf8(k.text);
    EXPECT_EQ(c.c->AliasQuote, k.quote) << StringToUtf8(k.text);
    EXPECT_EQ(StringToUtf8(c.c->ColumnName()), StringToUtf8(k.columnName));
    EXPECT_EQ(StringToUtf8(c.Written()), StringToUtf8(k.written));
    // The word after the column must be left unread for whoever parses next.
    EXPECT_EQ(c.t->Token.Name, u"from");
  }
  Col star(u"t.* from");
  EXPECT_TRUE(star.c->IsAsterisk());
  EXPECT_EQ(star.c->TableAlias(), u"t");
  // A function over a single field still reports that field and its table prefix.
  Col fn(u"myfn(t.name) from");
  EXPECT_EQ(fn.c->FieldName(), u"name");
  EXPECT_EQ(fn.c->FullFieldName(), u"t.name");
  // An alias set from code that needs quoting is written quoted.
  Col plain(u"a from");
  plain.c->Alias = u"my total";
  EXPECT_EQ(plain.Written(), u"a as \"my total\"");
  EXPECT_EQ(plain.c->AliasQuote, sqtDouble);
  EXPECT_EQ(plain.c->VisualLength(), 10);

  // Gives an empty string when the text parses, so a missing error shows up as a plain mismatch.
  auto error = [](const String& text) {
    try {
      Col c(text);
    } catch (const ESQLException& e) {
      return StringToUtf8(e.Message());
    }
    return std::string();
  };
  EXPECT_EQ(error(u"a as"), "Field alias expected at line 1");
  EXPECT_EQ(error(u"a as 5"), "Field alias expected at line 1");
  // Here x is taken as the alias, and the error comes from the text ending where "from" should
  // follow.
  EXPECT_EQ(error(u"a x"), "'from' expected at line 1");
}

}  // namespace
