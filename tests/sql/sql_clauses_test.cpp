// Clauses, function calls and aggregates, special syntax and the UPDATE and
// INSERT statements.
#include <gtest/gtest.h>

#include "core/base/datetime.h"
#include "sql/execution/sql_query.h"
#include "sql/execution/sql_table.h"
#include "sql/language/sql_clauses.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_functions.h"
#include "sql/language/sql_special.h"
#include "sql/language/sql_values.h"
#include "sql/schema/dm_schema.h"
#include "stub_source.h"

namespace {

using namespace ht;
using sqltest::MemSource;

// A root standing in for a SELECT statement: a dialect, FROM tables, a select
// list and the aggregate context of the current group.
struct Harness : TSQLObject {
  // The parent is null, which makes this the root: statements created with the harness as parent
  // get their dialect, tables, columns and aggregate state from the overrides below.
  explicit Harness(TSQLDialectClass d = TSQLDialectAll::Class())
      : TSQLObject(nullptr), dialect(d) {}
  void Parse() override {}
  void AsString(TSQLFormatter&) override {}
  // Reads the field at the time of the call, so a test can parse under one dialect, assign another
  // and write the same tree again.
  TSQLDialectClass Dialect() const override { return dialect; }
  ISQLSourceResolver* SourceResolver() const override {
    return const_cast<TSQLTableResolver*>(&resolver);
  }
  TSQLColumns* SelectColumns() const override { return columns; }
  // Expressions parsed by one harness share this state. Values has to be cleared before another
  // expression is calculated, or it would start from the totals of the last one.
  TSQLAggContext* AggContext() const override { return const_cast<TSQLAggContext*>(&agg); }

  TSQLDialectClass dialect;
  TSQLTables tables;
  // Keeps a pointer to tables. Being declared after them, it is also destroyed before them.
  TSQLTableResolver resolver{&tables};
  TSQLColumns* columns = nullptr;
  TSQLAggContext agg;
  // A member so that it outlives the call to Expr. The next call replaces it, so an expression
  // from an earlier call no longer has its tokenizer.
  std::unique_ptr<TSQLTokenizer> tokenizer;

  // An expression of this harness parsed from Text.
  std::unique_ptr<TSQLExpression> Expr(const String& Text) {
    tokenizer = std::make_unique<TSQLTokenizer>(Text, dialect);
    // Parsing starts at the current token, so the tokenizer has to stand on the first one before
    // ParseWith. The returned expression has this harness as parent and must not outlive it.
    tokenizer->NextNonSpace();
    auto e = std::make_unique<TSQLExpression>(this);
    e->ParseWith(*tokenizer);
    return e;
  }
};

// Runs f and returns the text of the exception it throws, or an empty string when it throws none,
// so comparing with "" asserts success. Only the Exception type is caught; other types pass
// through to the test framework.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "";
}

String Written(TSQLObject& o) {
  TSQLFormatter f;
  o.AsString(f);
  return f.AsString();
}

TEST(SqlClauses, SelectListErrors) {
  auto parse = [](const String& text) {
    return Message([&] {
      Harness h;
      TSQLTokenizer t(text, h.dialect);
      t.NextNonSpace();
      t.NextNonSpace();  // past SELECT
      TSQLColumns cols;
      struct Owner : TSQLObject {
        using TSQLObject::TSQLObject;
        void Parse() override {}
        void AsString(TSQLFormatter&) override {}
      } owner(&h);
      owner.ParseWith(t);
      cols.Parse(&h);
    });
  };
  // The owner above reads nothing; the list parses from the caller's tokenizer.
  auto parseList = [](const String& text, int* count = nullptr) {
    // The first step reads SELECT and the second moves past it, so the list starts at its first
    // column. Harness, tokenizer and owner live inside this call, and a parse error leaves through
    // Message as text.
    return Message([&] {
      Harness h;
      TSQLTokenizer t(text, h.dialect);
      t.NextNonSpace();
      t.NextNonSpace();
      struct Owner : TSQLObject {
        using TSQLObject::TSQLObject;
        TSQLColumns cols;
        // The list has no tokenizer argument and reads from the one that ParseWith gave its owner.
        // This is why the parsing happens inside an overridden Parse.
        void Parse() override { cols.Parse(this); }
        void AsString(TSQLFormatter&) override {}
      } owner(&h);
      owner.ParseWith(t);
      // Reached only when parsing succeeds; after an error the caller's count keeps its old value.
      if (count) *count = owner.cols.Count();
    });
  };
  (void)parse;
  EXPECT_EQ(parseList(u"select from t"), "Column expected but from found at line 1");
  EXPECT_EQ(parseList(u"select a b c from t"), "Comma expected but c found at line 1");
  EXPECT_EQ(parseList(u"select a,, b from t"), "Column expected but , found at line 1");
  int n = 0;
  EXPECT_EQ(parseList(u"select a, b x, count(*) from t", &n), "");
  EXPECT_EQ(n, 3);
  // A comma at the very end of the text is accepted, whereas in "a,, b" the second comma is an
  // error because a token follows where a column should start.
  EXPECT_EQ(parseList(u"select a,", &n), "");
}

TEST(SqlClauses, OrderByRefersToColumns) {
  Harness h;
  struct Owner : TSQLObject {
    using TSQLObject::TSQLObject;
    TSQLColumns cols;
    TSQLOrderByList order;
    void Parse() override {
      // The column list stops with ORDER as the current token, so two steps pass ORDER BY and
      // leave the first sort item current.
      cols.Parse(this);
      FTokenizer->NextNonSpace();  // ORDER
      FTokenizer->NextNonSpace();  // BY
      order.Parse(*FTokenizer, this);
    }
    void AsString(TSQLFormatter&) override {}
    // Gives the sort items this owner's columns to match against. The harness above returns null
    // for them.
    TSQLColumns* SelectColumns() const override { return const_cast<TSQLColumns*>(&cols); }
  } owner(&h);
  // The select list is a, t.b and c + 1 x, with indexes 0 to 2. Numbers in ORDER BY count from 1:
  // 2 becomes index 1, while 4 and 0 lie outside the three columns and give -1.
  TSQLTokenizer t(u"a, t.b, c + 1 x ORDER BY 2, 4, 0, b DESC, t.a NULLS FIRST, zz", h.dialect);
  t.NextNonSpace();
  owner.ParseWith(t);
  ASSERT_EQ(owner.order.Count(), 6);
  EXPECT_EQ(owner.order[0].GetColumnIndex(), 1);
  EXPECT_EQ(owner.order[1].GetColumnIndex(), -1);
  EXPECT_EQ(owner.order[2].GetColumnIndex(), -1);
  // The bare name b matches the column t.b although that one is qualified. The reverse does not
  // hold for t.a.
  EXPECT_EQ(owner.order[3].GetColumnIndex(), 1);
  EXPECT_TRUE(owner.order[3].Desc);
  EXPECT_EQ(owner.order[4].GetColumnIndex(), -1);  // t.a is not the column a
  EXPECT_EQ(owner.order[4].Nulls, soNullsFirst);
  EXPECT_EQ(owner.order[5].GetColumnIndex(), -1);
  EXPECT_EQ(owner.order[5].ColumnName(), u"zz");
  TSQLFormatter f;
  owner.order.AsString(f);
  // The items are written as they were given, 4 and 0 included, and not as resolved indexes. Only
  // the keywords change case.
  EXPECT_EQ(f.AsString(), u"order by 2, 4, 0, b desc, t.a nulls first, zz");

  auto error = [&](const String& text) {
    return Message([&] {
      TSQLTokenizer t2(text, h.dialect);
      t2.NextNonSpace();
      struct O : TSQLObject {
        using TSQLObject::TSQLObject;
        TSQLOrderByList* l;
        void Parse() override { l->Parse(*FTokenizer, this); }
        void AsString(TSQLFormatter&) override {}
      } o(&h);
      TSQLOrderByList l;  // after its items' parent, so it goes first
      o.l = &l;
      o.ParseWith(t2);
    });
  };
  EXPECT_EQ(error(u"NULLS FIRST"), "Column required before NULLS at line 1");
  EXPECT_EQ(error(u"a NULLS LATER"), "'FIRST | LAST' expected but 'LATER' found at line 1");
}

// A bottom row limit parsed in one dialect and written for another.
String Convert(const String& text, TSQLDialectClass from, TSQLDialectClass to) {
  // Two roots are needed because a row limit takes its dialect from its parent: a is parsed under
  // src, b is written under dst, and Assign carries the limit from one to the other.
  Harness src(from), dst(to);
  TSQLTokenizer t(text, from);
  t.NextNonSpace();
  TSQLBottomRowLimit a(&src);
  a.ParseWith(t);
  TSQLBottomRowLimit b(&dst);
  b.Assign(a);
  return Trim(Written(b));
}

TEST(SqlClauses, RowLimitsConvertBetweenDialects) {
  TSQLDialectClass pg = TSQLDialectPostgres::Class(), ora = TSQLDialectOracle12::Class(),
                   fb = TSQLDialectFireBird::Class(), all = TSQLDialectAll::Class();
  // In the comma form the offset comes first and the count second, the reverse of LIMIT 20 OFFSET
  // 10 on the next line. Both mean skip 10 and take 20.
  EXPECT_EQ(Convert(u"LIMIT 10, 20", all, ora), u"offset 10 rows fetch next 20 rows only");
  EXPECT_EQ(Convert(u"LIMIT 20 OFFSET 10", pg, ora), u"offset 10 rows fetch next 20 rows only");
  // ROWS names the first and last row, both included, so 11 TO 30 gives offset 11 - 1 = 10 and
  // limit 30 - 11 + 1 = 20. The next line goes the other way: first 10 + 1 = 11, last 10 + 20 =
  // 30.
  EXPECT_EQ(Convert(u"ROWS 11 TO 30", fb, pg), u"limit 20 offset 10");
  EXPECT_EQ(Convert(u"OFFSET 10 ROWS FETCH NEXT 20 ROWS ONLY", ora, fb), u"rows 11 to 30");
  EXPECT_EQ(Convert(u"LIMIT 20 OFFSET 10", pg, pg), u"limit 20 offset 10");
  EXPECT_EQ(Convert(u"FETCH FIRST 5 ROWS ONLY", ora, pg), u"limit 5");
  // A first row that is no number cannot become an offset.
  EXPECT_EQ(Message([&] { Convert(u"ROWS :a TO 10", fb, pg); }), "Offset is not simple number");
  // A parameter is fine here because both dialects state an offset, so it is copied with no
  // arithmetic.
  EXPECT_EQ(Convert(u"LIMIT 5 OFFSET :n", pg, ora), u"offset :n rows fetch next 5 rows only");
}

TEST(SqlClauses, AggregatesOverGroups) {
  Harness h;
  auto src = std::make_shared<MemSource>();
  src->Col(u"x", ftInteger).Col(u"s", ftString);
  // Null is handled differently by each function. For x, count skips it and gives 3 and min skips
  // it and gives 1, but avg takes it as 0 and counts its row: (4 + 0 + 2 + 1) / 4 = 1.75.
  src->Row({4, u"1"}).Row({Variant::Null(), Variant::Null()}).Row({2, u"a"}).Row({1, Variant()});
  h.tables.Add(std::make_unique<TSQLTable>(nullptr)).Datasource = src;
  struct Case {
    const char16_t* text;
    std::string expect;
  } cases[] = {
      {u"count(x)", "3"},
      {u"count(*)", "4"},
      {u"sum(s2)", ""},
      {u"avg(x)", "1.75"},
      {u"max(x)", "4"},
      {u"min(x)", "1"},
      {u"count(distinct s)", "2"},
      {u"count(distinct x)", "3"},
  };
  for (const Case& c : cases) {
    if (c.expect.empty()) continue;
    // The cases share one harness, so each has to start with an empty group.
    h.agg.Values.clear();
    auto e = h.Expr(c.text);
    Variant v;
    for (int32_t r = 0; r < src->RecordCount(); ++r) {
      src->SetRow(r);
      // Each call adds the current row to the group and puts the result so far in v. The value
      // after the last row is that of the whole group.
      e->Calc(v);
    }
    EXPECT_EQ(StringToUtf8(v.AsString()), c.expect) << StringToUtf8(c.text);
  }
  // avg of 4, NULL, 2 is 2 (Null counts as 0); sum of Nulls is 0; count(distinct)
  // takes 1 and '1' as one value and skips Null.
  auto src2 = std::make_shared<MemSource>();
  src2->Col(u"v", ftUnknown).Row({4}).Row({Variant::Null()}).Row({2});
  auto src3 = std::make_shared<MemSource>();
  src3->Col(u"n", ftUnknown).Row({Variant::Null()}).Row({Variant::Null()});
  auto src4 = std::make_shared<MemSource>();
  src4->Col(u"d", ftUnknown).Row({1}).Row({u"1"}).Row({Variant::Null()}).Row({2});
  struct Group {
    std::shared_ptr<MemSource> src;
    const char16_t* text;
    std::string expect;
  } groups[] = {{src2, u"avg(v)", "2"},
                {src3, u"sum(n)", "0"},
                {src3, u"max(n)", ""},
                {src4, u"count(distinct d)", "2"}};
  for (const Group& g : groups) {
    // A new harness brings its own aggregate state, so nothing needs clearing here. The sources
    // may be shared, as src3 is, because the loop sets the row before each calculation.
    Harness k;
    TSQLTable& tt = k.tables.Add(std::make_unique<TSQLTable>(nullptr));
    tt.Datasource = g.src;
    auto e = k.Expr(g.text);
    Variant v;
    for (int32_t r = 0; r < g.src->RecordCount(); ++r) {
      g.src->SetRow(r);
      e->Calc(v);
    }
    // Goes through SQLVarToStr so that the result of max over nothing but Nulls compares as an
    // empty text.
    EXPECT_EQ(StringToUtf8(SQLVarToStr(v)), g.expect) << StringToUtf8(g.text);
  }
  // Written back in lower case.
  Harness w;
  auto e = w.Expr(u"COUNT(DISTINCT a) + MAX(b) + Sum(c) + AVG(d) + Min(e)");
  EXPECT_EQ(e->ToString(), u"count(distinct a) + max(b) + sum(c) + avg(d) + min(e)");
  // The top of this tree is an addition; the aggregates below it make the whole expression an
  // aggregate.
  EXPECT_TRUE(e->IsAggregate());
}

// Parses and calculates once against the current row. The expression is gone when the statement
// ends and the value is kept. Errors of both stages leave as exceptions, so a test can wrap the
// call in Message.
Variant Eval(Harness& h, const String& text) {
  Variant v;
  h.Expr(text)->Calc(v);
  return v;
}

TEST(SqlClauses, SpecialSyntax) {
  Harness h;
  auto src = std::make_shared<MemSource>();
  src->Col(u"d", ftDateTime).Col(u"j", ftDateTime).Col(u"x", ftInteger);
  // The single row holds d = 5 March 2024 10:00, j = 31 January 2024 at midnight and x = 2. The
  // results below follow from these.
  src->Row({Variant::FromDate(EncodeDateTime(2024, 3, 5, 10, 0, 0, 0)),
            Variant::FromDate(EncodeDate(2024, 1, 31)), 2});
  src->SetRow(0);
  h.tables.Add(std::make_unique<TSQLTable>(nullptr)).Datasource = src;

  Variant v = Eval(h, u"CAST(d AS DATE)");
  EXPECT_EQ(v.VarType(), varInt64);
  // The day number of 5 March 2024. The cast drops the 10 hours and gives a whole number, not a
  // date value.
  EXPECT_EQ(v.AsInt64(), 45356);
  v = Eval(h, u"DATEADD(month, 1, j)");
  int32_t y, m, dd;
  DecodeDate(v.AsDateTime(), y, m, dd);
  // Packs the date into one number for the comparison. 31 January plus one month has no 31st to
  // land on and stops at the last day of February, the 29th in 2024.
  EXPECT_EQ(y * 10000 + m * 100 + dd, 20240229);
  // The form with TO is read into the same call as the comma form and written back as the latter,
  // with unit, amount and date in that order.
  EXPECT_EQ(h.Expr(u"DATEADD(1 DAY TO d)")->ToString(), u"Dateadd(DAY, 1, d)");
  EXPECT_EQ(Eval(h, u"DATEADD(1 DAY TO j)").AsDateTime(), EncodeDate(2024, 2, 1));
  EXPECT_EQ(Message([&] { Eval(h, u"DATEADD(week, 1, d)"); }), "Unsupported DateAdd param week");
  // The two functions accept different unit words: DATEADD takes day, while DATEDIFF wants the
  // plural days and refuses day.
  EXPECT_EQ(Message([&] { Eval(h, u"DATEDIFF(day, d, j)"); }), "Unsupported date part");
  // Day 45356 less day 45322 is 34, without the 10 hours. Swapping the dates gives 34 again, so
  // the result carries no sign.
  EXPECT_EQ(Eval(h, u"DATEDIFF(days, d, j)").AsInteger(), 34);
  EXPECT_EQ(Eval(h, u"DATEDIFF(days, j, d)").AsInteger(), 34);
  // Hours do count the time of day: 34 days are 816 hours, plus 10 makes 826.
  EXPECT_EQ(Eval(h, u"DATEDIFF(hours FROM j TO d)").AsInt64(), 34 * 24 + 10);
  EXPECT_EQ(Eval(h, u"EXTRACT(YEAR FROM d)").AsInteger(), 2024);
  EXPECT_EQ(Eval(h, u"EXTRACT(MONTH FROM d)").AsInteger(), 3);
  EXPECT_EQ(Eval(h, u"EXTRACT(DAY FROM d)").AsInteger(), 5);
  EXPECT_EQ(Eval(h, u"SUBSTRING('abcdef' FROM 3 FOR 2)").AsString(), u"cd");
  EXPECT_EQ(Eval(h, u"SUBSTRING('abcdef' FROM 3)").AsString(), u"cdef");
  // Characters count from 1. A start of 0 is taken as 1 and the length stays 2, so the result is
  // ab; a start past the end gives an empty text, not an error.
  EXPECT_EQ(Eval(h, u"SUBSTRING('abcdef' FROM 0 FOR 2)").AsString(), u"ab");
  EXPECT_EQ(Eval(h, u"SUBSTRING('abcdef' FROM 9)").AsString(), u"");
  EXPECT_EQ(Eval(h, u"CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' END").AsString(), u"b");
  // With x = 2 no branch matches, and without an ELSE the result is Null.
  EXPECT_TRUE(Eval(h, u"CASE x WHEN 1 THEN 'a' WHEN 3 THEN 'b' END").IsNull());
  EXPECT_EQ(Eval(h, u"CASE WHEN x > 1 THEN 'big' ELSE 'small' END").AsString(), u"big");
  // A comparison with NULL does not count as true, so the ELSE branch is taken.
  EXPECT_EQ(Eval(h, u"CASE WHEN NULL > 1 THEN 'big' ELSE 'small' END").AsString(), u"small");
  EXPECT_EQ(Message([&] { h.Expr(u"CASE x WHEN 1 THEN 'a' ELSE 'z' WHEN 2 THEN 'b' END"); }),
            "'WHEN' is not allowed after 'ELSE' at line 1");
  EXPECT_EQ(Message([&] { h.Expr(u"CASE x WHEN 1 THEN 'a' ELSE 'z' ELSE 'y' END"); }),
            "Multiple ELSE not allowed at line 1");
  // Dates outside the years 1 to 9999 are refused, never converted blindly.
  for (const char16_t* text :
       {u"CAST(99999999999999999999999900000000 AS DATE)",
        u"DATEADD(day, 100000000000000000000, d)", u"DATEADD(year, 10000, j)",
        u"EXTRACT(YEAR FROM 100000000000000000000)", u"DATEDIFF(days, 0, -1e9)"})
    EXPECT_EQ(Message([&] { Eval(h, text); }), "Date is out of range") << StringToUtf8(text);
  // A Null is not passed through by the cast to INTEGER; it raises an error.
  EXPECT_EQ(Message([&] { Eval(h, u"CAST(NULL AS INTEGER)"); }),
            "Could not convert variant of type (Null) into type (Integer)");
  // The type is known from parsing alone, as nothing is calculated here.
  EXPECT_EQ(h.Expr(u"CAST(d AS INTEGER)")->DataType(), ftInteger);
}

TEST(SqlClauses, ListAggregatesPerDialect) {
  Harness h(TSQLDialectOracle::Class());
  auto e = h.Expr(u"LISTAGG(x, ',') WITHIN GROUP (ORDER BY y)");
  // The WITHIN GROUP part belongs to the call and does not become an item of its own.
  ASSERT_EQ(e->Items.size(), 1u);
  struct Case {
    TSQLDialectClass d;
    const char16_t* text;
  } cases[] = {
      {TSQLDialectMySQL::Class(), u"GROUP_CONCAT(x order by y SEPARATOR ',')"},
      {TSQLDialectPostgres::Class(), u"STRING_AGG(x, ',' order by y)"},
      {TSQLDialectOracle::Class(), u"LISTAGG(x, ',') WITHIN GROUP (order by y)"},
  };
  for (const Case& c : cases) {
    // The tree is parsed once as Oracle and only the dialect of its root changes. The separator
    // and the sort order therefore move to the place each dialect wants without parsing again.
    h.dialect = c.d;
    EXPECT_EQ(StringToUtf8(e->ToString()), StringToUtf8(c.text)) << StringToUtf8(c.d->ClassName());
  }
  Harness o(TSQLDialectOracle::Class());
  EXPECT_EQ(o.Expr(u"LISTAGG(x, ',') WITHIN GROUP (ORDER BY x)")->ToString(),
            u"LISTAGG(x, ',') WITHIN GROUP (order by x)");
  // In the Oracle dialect the order is required, so the text ending right after the call is an
  // error.
  EXPECT_EQ(Message([&] { o.Expr(u"LISTAGG(x, ',')"); }), "WITHIN expected at line 1");

  // Values of a group joined in row order; DISTINCT lists each text once.
  Harness g(TSQLDialectPostgres::Class());
  auto src = std::make_shared<MemSource>();
  src->Col(u"x", ftString).Row({u"b"}).Row({Variant::Null()}).Row({u"a"}).Row({u"b"});
  g.tables.Add(std::make_unique<TSQLTable>(nullptr)).Datasource = src;
  // For b, Null, a, b the Null is skipped and leaves no empty place between separators. DISTINCT
  // keeps the first appearance, which gives b-a and not a sorted list.
  for (auto [text, expect] :
       {std::pair{u"STRING_AGG(x, '-')", u"b-a-b"}, {u"STRING_AGG(DISTINCT x, '-')", u"b-a"}}) {
    g.agg.Values.clear();
    auto l = g.Expr(text);
    Variant v;
    for (int32_t r = 0; r < src->RecordCount(); ++r) {
      src->SetRow(r);
      l->Calc(v);
    }
    EXPECT_EQ(v.AsString(), expect);
  }
}

TEST(SqlClauses, OverKeepWithin) {
  Harness h(TSQLDialectOracle::Class());
  auto e = h.Expr(u"sum(x) OVER (PARTITION BY a, b ORDER BY c DESC)");
  TSQLOverStatement* over = nullptr;
  // The OVER part is an item of the expression next to the sum, so it is found by its type. If
  // none is there, over stays null and the assertion ends the test before it is used.
  for (auto& n : e->Items)
    if (auto* o = dynamic_cast<TSQLOverStatement*>(n.Statement.get())) over = o;
  ASSERT_TRUE(over);
  ASSERT_TRUE(over->Partition);
  EXPECT_EQ(over->Partition->Count(), 2);
  ASSERT_TRUE(over->Order);
  EXPECT_EQ(over->Order->Count(), 1);
  EXPECT_TRUE((*over->Order)[0].Desc);
  // A frame such as ROWS UNBOUNDED PRECEDING is not read: after the sort list the parser wants the
  // closing bracket. Only the start of the message is looked for.
  EXPECT_NE(Message([&] {
              h.Expr(u"sum(x) OVER (ORDER BY c ROWS UNBOUNDED PRECEDING)");
            }).find("')' expected but"),
            std::string::npos);
  auto keep = h.Expr(u"max(x) KEEP (DENSE_RANK LAST ORDER BY d)");
  // Changed after parsing, since KEEP is read under Oracle. The refusal comes when the tree is
  // written for SQLite.
  h.dialect = TSQLDialectSQLite::Class();
  EXPECT_NE(Message([&] { keep->ToString(); }).find("does not support KEEP/DENSE RANK"),
            std::string::npos);
}

TEST(SqlClauses, NestingHasOneLimit) {
  // Constructs nested in constructs, and deep trees below them, stop with a
  // clear error instead of exhausting the stack of the parser or a tree walker.
  String cases, counts, chain;
  // These levels are left open, with no END or closing bracket. The expected message thus also
  // shows that the depth limit stops the parser before it reaches the end of the text and misses
  // them.
  for (int i = 0; i < 400; ++i) cases += u"CASE WHEN a > 1 THEN ";
  for (int i = 0; i < 400; ++i) counts += u"count(";
  // This text is complete and well formed, so nothing but its depth can fail: 30 nested CASE
  // levels with 900 additions inside the innermost.
  for (int i = 0; i < 30; ++i) chain += u"CASE WHEN a > 1 THEN ";
  for (int i = 0; i < 900; ++i) chain += u"1 + ";
  chain += u"1";
  for (int i = 0; i < 30; ++i) chain += u" END";
  for (const String& text : {cases, counts, chain}) {
    Harness h;
    EXPECT_EQ(Message([&] { h.Expr(text); }), "Expression is nested too deeply at line 1");
  }
  String nested;
  // The counterpart to the failing texts: 20 closed levels must still parse, so lowering the limit
  // too far breaks this test.
  for (int i = 0; i < 20; ++i) nested += u"CASE WHEN a > 1 THEN ";
  nested += u"1";
  for (int i = 0; i < 20; ++i) nested += u" END";
  Harness h;
  EXPECT_EQ(Message([&] { h.Expr(nested); }), "");
}

TEST(SqlClauses, Pivot) {
  Harness h(TSQLDialectOracle::Class());
  TSQLTokenizer t(u"PIVOT (SUM(v) total, count(*) cnt FOR t.k IN (1, 'x' two)) rest", h.dialect);
  t.NextNonSpace();
  TSQLPivot p(&h);
  p.ParseWith(t);
  EXPECT_EQ(p.Aggregate.Count(), 2);
  ASSERT_TRUE(p.PivotColumn);
  EXPECT_EQ(p.PivotColumn->ToString(), u"t.k");
  ASSERT_TRUE(p.Columns);
  ASSERT_EQ(p.Columns->Count(), 2);
  EXPECT_EQ((*p.Columns)[1].Alias, u"two");
  // The clause reads up to its own closing bracket and leaves the next token current for the
  // caller.
  EXPECT_EQ(t.Token.Name, u"rest");
  // Lines break with a bare carriage return. Aliases given without AS, such as total and two, are
  // written with it.
  EXPECT_EQ(Written(p),
            u"PIVOT\r(\rsum(v) as total, count(*) as cnt FOR t.k IN (1, 'x' as two)\r)");
  TSQLTokenizer bad(u"PIVOT (SUM(v) FOR k IN (1 2))", h.dialect);
  bad.NextNonSpace();
  TSQLPivot q(&h);
  EXPECT_EQ(Message([&] { q.ParseWith(bad); }), "') or , ' expected at line 1");
}

// A schema with table t(id integer, a integer, b varchar).
struct SchemaT {
  TDMSchema s;
  SchemaT() {
    s.Reload();
    TDMTable* t = TDMTable::Create(u"t", u"", &s);
    // The types matter to the UPDATE test: a parameter assigned to b has to come out as ftString.
    t->AddFieldObject(u"id", ftInteger);
    t->AddFieldObject(u"a", ftInteger);
    t->AddFieldObject(u"b", ftString, 20);
  }
};

TEST(SqlQuery, UpdateStatement) {
  SchemaT schema;
  TSQLUpdateQuery q(nullptr);
  q.SetDMSchema(&schema.s);
  q.ParseSQL(u"UPDATE t SET a = 1, b = :p WHERE id = :id");
  ASSERT_EQ(q.Columns.Count(), 2);
  ASSERT_EQ(q.Params().Count(), 2);
  EXPECT_EQ(q.Params()[0].Name, u"p");
  // The parameter takes its type from b, the column it is assigned to. The one compared with id in
  // WHERE stays ftUnknown, as the parameter text further down shows.
  EXPECT_EQ(q.Params()[0].DataType, ftString);
  EXPECT_EQ(q.Params()[1].Name, u"id");
  EXPECT_EQ(q.Warnings().Count(), 0);
  // Assignments are written without blanks around the equals sign and conditions with them.
  EXPECT_EQ(q.SQLText(), u"update t set a=1, b=:p where id = :id");
  EXPECT_EQ(SQLParamsText(q.Params()), u"p: ftString\rid: ftUnknown");

  TSQLUpdateQuery nos(nullptr);
  nos.ParseSQL(u"UPDATE t SET a = 1");
  ASSERT_EQ(nos.Warnings().Count(), 1);
  // Without a schema the column cannot be found. That is a warning and not an error, so the
  // statement still parses.
  EXPECT_EQ(nos.Warnings()[0].Message, u"Field a not found in table");

  auto error = [](const String& text) {
    return Message([&] {
      TSQLUpdateQuery u(nullptr);
      u.ParseSQL(text);
    });
  };
  EXPECT_EQ(error(u"UPDATE t SET a = 1 ORDER BY a"), "WHERE expected at line 1");
  // A column in SET has to be a bare name: after t the parser expects the equals sign and finds
  // the dot.
  EXPECT_EQ(error(u"UPDATE t SET t.a = 1"), "= expected at line 1");
  EXPECT_EQ(error(u"UPDATE t a = 1"), "SET expected at line 1");

  std::vector<String> names;
  // Called on the class with just the text, so no query object or schema is needed. The names come
  // without the colon, in the order of the text.
  TSQLUpdateQuery::ExtractSQLParams(u"UPDATE t SET a = :x WHERE b = :y", names);
  EXPECT_EQ(names, (std::vector<String>{u"x", u"y"}));

  // Tolerant mode: errors become warnings and Valid drops.
  TSQLUpdateQuery tol(nullptr);
  tol.ParseSQL(u"UPDATE t SET a = 1 ORDER BY a", nullptr, true);
  EXPECT_FALSE(tol.Valid());
  ASSERT_GE(tol.Warnings().Count(), 1);
  EXPECT_EQ(tol.Warnings()[0].Message, u"WHERE expected");
  EXPECT_EQ(tol.Warnings()[0].WarningType, swtError);
}

TEST(SqlQuery, InsertStatement) {
  // A null dialect leaves the choice to ParseSQL. It is given only where the dialect is what is
  // being tested.
  auto error = [](const String& text, TSQLDialectClass d = nullptr) {
    return Message([&] {
      TSQLInsertQuery q(nullptr);
      q.ParseSQL(text, d);
    });
  };
  EXPECT_EQ(error(u"INSERT INTO t (a, b) VALUES (1)"),
            "Number of values is less than number of columns at line 1");
  EXPECT_EQ(error(u"INSERT INTO t (a) VALUES (1, 2)"),
            "Number of columns is less than number of values at line 1");
  EXPECT_EQ(error(u"INSERT t (a) VALUES (1)"), "INTO expected at line 1");
  EXPECT_EQ(error(u"INSERT INTO t VALUES (1)"), "( or SELECT expected at line 1");
  EXPECT_EQ(error(u"INSERT INTO t (a) VALUES (1) RETURNING id INTO :a, :b"),
            "Count of returning columns does not match count of variables at line 1");
  // One column and one variable match in number, so the dialect is the sole reason for this error.
  EXPECT_EQ(error(u"INSERT INTO t (a) VALUES (1) RETURNING id INTO :a", TSQLDialectSQLite::Class()),
            "SQL dialect TSQLDialectSQLite does not support RETURNING at line 1");

  TSQLInsertQuery q(nullptr);
  q.ParseSQL(u"INSERT INTO t (a) VALUES (1) RETURNING id INTO :new_id");
  ASSERT_TRUE(q.Returning);
  EXPECT_EQ(q.Returning->Count(), 1);
  EXPECT_EQ(q.ReturningParam->Count(), 1);
  // The variable after INTO is listed among the query's parameters, although it receives a value.
  ASSERT_EQ(q.Params().Count(), 1);
  EXPECT_EQ(q.Params()[0].Name, u"new_id");

  // Every tree writes back to text that parses to the same tree.
  for (const char16_t* text :
       {u"INSERT INTO s.t (a, b) VALUES (1 + 2, 'x''y') RETURNING id, a INTO :i, :j",
        u"insert into t (a) values (CASE WHEN :v > 1 THEN 1 ELSE 0 END)",
        u"UPDATE t x SET a = a + 1, b = SUBSTRING(b FROM 2 FOR 3) WHERE x.id IN (1, 2) AND b LIKE "
        u"'a%'",
        u"update t set a = cast(:p as integer) where id between 1 and DATEADD(1 DAY TO :d)"}) {
    const String s(text);
    std::unique_ptr<TSQLQuery> a, b;
    // The kind is read from the text to pick the class, so statements of both kinds can share the
    // list. What is not an INSERT is taken as an UPDATE.
    if (TSQLStatement::GetQueryKind(s) == sqkInsert) {
      a = std::make_unique<TSQLInsertQuery>(nullptr);
      b = std::make_unique<TSQLInsertQuery>(nullptr);
    } else {
      a = std::make_unique<TSQLUpdateQuery>(nullptr);
      b = std::make_unique<TSQLUpdateQuery>(nullptr);
    }
    a->ParseSQL(s);
    const String w = a->SQLText();
    b->ParseSQL(w);
    // Compares the second writing with the first and not with the source, whose spacing and case
    // change: "SET a = 1" comes back as "set a=1". The parameter count is checked as well, so a
    // parameter lost by the first writing would show.
    EXPECT_EQ(b->SQLText(), w) << StringToUtf8(text);
    EXPECT_EQ(b->ParamCount(), a->ParamCount()) << StringToUtf8(text);
  }
}

}  // namespace
