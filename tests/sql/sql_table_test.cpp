/*
 * Checks how TSQLTable reads a FROM item, writes it back, encodes join keys and finds joined rows.
 * Parsed runs one text through a tokenizer and a table, for the round trips and the error
 * messages. JoinFixture puts in-memory sources behind tables t and u, parses a condition on u,
 * collects its key fields and builds the index; Matches then walks the cursor that ApplyJoin
 * opens. The outer source must stand on the wanted row before ApplyJoin, because the key values
 * come from that row.
 */
#include <gtest/gtest.h>

#include <random>

#include "sql/execution/sql_table.h"
#include "sql/language/sql_dialect.h"
#include "stub_source.h"

namespace {

using namespace ht;
using sqltest::MemSource;

struct Parsed {
  std::unique_ptr<TSQLTokenizer> t;
  std::unique_ptr<TSQLTable> table = std::make_unique<TSQLTable>(nullptr);
  // ParseWith receives a tokenizer that already stands on the first non-space token. The tokenizer
  // stays a member so that a test can see where parsing stopped.
  explicit Parsed(const String& text, TSQLDialectClass d = TSQLDialectAll::Class()) {
    t = std::make_unique<TSQLTokenizer>(text, d);
    t->NextNonSpace();
    table->ParseWith(*t);
  }
  String Written() {
    TSQLFormatter f;
    table->AsString(f);
    return f.AsString();
  }
};

// Gives the message of the ESQLException, or an empty string when parsing succeeds, so an
// unexpected success shows as a mismatch with the expected text.
std::string ErrorOf(const String& text) {
  try {
    Parsed p(text);
  } catch (const ESQLException& e) {
    return StringToUtf8(e.Message());
  }
  return "";
}

TEST(SqlTable, ParsesNamesAliasesAndCalls) {
  Parsed a(u"a.b.c x");
  EXPECT_EQ(a.table->Database, u"a");
  EXPECT_EQ(a.table->Schema, u"b");
  EXPECT_EQ(a.table->Name, u"c");
  EXPECT_EQ(a.table->Alias, u"x");
  EXPECT_EQ(a.table->Kind, stkTable);
  EXPECT_EQ(a.Written(), u"a.b.c x");

  Parsed d(u"a.b.c.d");
  EXPECT_EQ(d.table->Name, u"c");
  EXPECT_EQ(d.t->Token.Name, u".");  // the fourth part is left to the FROM list

  // The bracket after the name turns the item into stkProc: Expression holds the call, while
  // Schema and Name are still filled in.
  Parsed p(u"s.f(1) t");
  EXPECT_EQ(p.table->Kind, stkProc);
  EXPECT_EQ(p.table->Schema, u"s");
  EXPECT_EQ(p.table->Name, u"f");
  EXPECT_EQ(p.table->Alias, u"t");
  ASSERT_TRUE(p.table->Expression);
  EXPECT_EQ(p.Written(), u"s.f(1) t");  // the qualification is kept

  // AS is accepted on input but left out of the written form.
  Parsed q(u"\"my t\" as \"A b\"");
  EXPECT_EQ(q.table->Name, u"my t");
  EXPECT_EQ(q.table->NameQuote, sqtDouble);
  EXPECT_EQ(q.Written(), u"\"my t\" \"A b\"");

  EXPECT_EQ(ErrorOf(u"t AS"), "Table alias expected at line 1");
  EXPECT_EQ(ErrorOf(u"t AS 5"), "Table alias expected but 5 found at line 1");
  EXPECT_EQ(ErrorOf(u"s."), "Table name expected at line 1");
}

TEST(SqlTable, NamesAndQuoting) {
  TSQLTable t(nullptr);
  t.Schema = u"s";
  t.SetFullName(u"my table");
  EXPECT_EQ(t.Schema, u"s");  // a one-part name keeps the schema
  EXPECT_EQ(t.FullRawName(), u"s.my table");
  TSQLFormatter f;
  t.AsString(f);
  EXPECT_EQ(f.AsString(), u"s.\"my table\"");
  // A name with a leading digit needs quotes, so 1t is written as "1t" while t1 stays bare.
  for (auto [name, written] : {std::pair{u"t1", u"t1"}, {u"1t", u"\"1t\""}}) {
    TSQLTable x(nullptr);
    x.SetFullName(name);
    TSQLFormatter g;
    x.AsString(g);
    EXPECT_EQ(g.AsString(), written);
  }
  t.SetFullRawName(u"d.e.f");
  EXPECT_EQ(t.Database, u"d");
  EXPECT_EQ(t.FullRawName(), u"d.e.f");
}

TEST(SqlTable, KeyBytes) {
  TBytes key;
  TSQLTable::AppendKeyValue(key, ftString, u"ab");
  TSQLTable::AppendKeyValue(key, ftInteger, 5);
  // A string key is its length in characters as four bytes, low byte first, then two bytes per
  // character: "ab" gives 02 00 00 00 61 00 62 00. The integer 5 follows as 05 00 00 00. With the
  // length in front, neighbouring string keys cannot run into each other.
  EXPECT_EQ(key, (TBytes{0x02, 0, 0, 0, 0x61, 0, 0x62, 0, 0x05, 0, 0, 0}));
  key.clear();
  TSQLTable::AppendKeyValue(key, ftLargeint, int64_t(-2));
  // ftLargeint takes eight bytes in two's complement, so -2 is FE followed by seven FF.
  EXPECT_EQ(key, (TBytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Two FROM tables t and u, u joined on Cond.
struct JoinFixture {
  std::shared_ptr<MemSource> outer = std::make_shared<MemSource>();
  std::shared_ptr<MemSource> inner = std::make_shared<MemSource>();
  TSQLTables tables;
  // Holds the address of tables, so it is declared after it and destroyed before it.
  TSQLTableResolver resolver{&tables};
  // Both pointers are borrowed from tables, which owns the objects; they are set by Setup.
  TSQLTable* t;
  TSQLTable* u;

  // The sources need their columns before this call, because the names in cond are resolved to
  // field indexes here, and their rows too, because the index is built here.
  void Setup(TSQLJoinKind kind, const String& cond) {
    t = &tables.Add(std::make_unique<TSQLTable>(nullptr));
    t->Name = u"t";
    t->Datasource = outer;
    u = &tables.Add(std::make_unique<TSQLTable>(nullptr));
    u->Name = u"u";
    u->Datasource = inner;
    u->JoinKind = kind;
    u->ParseJoin(cond);
    u->Join->SetSourceResolver(&resolver);
    // Starts as true and is cleared by CollectJoinFields when part of the condition cannot become
    // a key, as with u.c > 5.
    u->FJoinIndexHasAllConditions = true;
    u->CollectJoinFields(u->Join->Node);
    u->BuildJoinIndex();
  }
  // The inner rows the cursor yields for the current outer row (-1: all-null row).
  std::vector<int32_t> Matches() {
    // ApplyJoin starts the cursor afresh, so calling this twice for one outer row gives the same
    // list. The cursor moves the inner source itself, which is why inner->Row() tells the match.
    std::vector<int32_t> r;
    u->ApplyJoin();
    while (!u->Eof()) {
      r.push_back(u->IsOuterJoinRecord() ? -1 : inner->Row());
      u->Next();
    }
    return r;
  }
};

TEST(SqlTable, CollectsEqualitiesOnThisTable) {
  JoinFixture f;
  f.outer->Col(u"a", ftInteger);
  f.inner->Col(u"b", ftInteger).Col(u"c", ftInteger);
  // FieldIndex 0 is column b of the inner source, and Exp is the other side of the equality, t.a.
  // The comparison with 5 gives no key, so an index hit alone does not prove a match.
  f.Setup(sjInner, u"t.a = u.b AND u.c > 5");
  ASSERT_EQ(f.u->FJoinFields.size(), 1u);
  EXPECT_EQ(f.u->FJoinFields[0].FieldIndex, 0);
  EXPECT_EQ(f.u->FJoinFields[0].Exp->Name, u"a");
  EXPECT_FALSE(f.u->FJoinIndexHasAllConditions);

  JoinFixture g;
  g.outer->Col(u"a", ftInteger);
  g.inner->Col(u"b", ftInteger);
  // Neither brackets nor swapped sides keep the equality from becoming a key.
  g.Setup(sjInner, u"(u.b = t.a)");
  ASSERT_EQ(g.u->FJoinFields.size(), 1u);
  EXPECT_EQ(g.u->FJoinFields[0].Exp->Name, u"a");
  EXPECT_TRUE(g.u->FJoinIndexHasAllConditions);

  JoinFixture h;
  h.outer->Col(u"a", ftInteger);
  h.inner->Col(u"b", ftInteger);
  EXPECT_THROW(h.Setup(sjInner, u"t.a = u.zz"), ESQLException);
}

TEST(SqlTable, LeftJoinWithoutMatchGivesOneNullRow) {
  JoinFixture f;
  f.outer->Col(u"a", ftInteger).Row({1}).Row({7}).Row({Variant::Null()});
  f.inner->Col(u"b", ftInteger).Col(u"v", ftString);
  // Row 2 has the key -1 beside the null key of row 3, so mixing the two up would show as an extra
  // 2 in the last result.
  f.inner->Row({1, u"one"}).Row({1, u"uno"}).Row({-1, u"minus"}).Row({Variant::Null(), u"n"});
  f.Setup(sjLeft, u"t.a = u.b");
  TSQLExpression v(nullptr);
  v.ParseString(u"u.v");
  v.SetSourceResolver(&f.resolver);
  f.outer->SetRow(0);
  EXPECT_EQ(f.Matches(), (std::vector<int32_t>{0, 1}));
  f.outer->SetRow(1);
  f.u->ApplyJoin();
  ASSERT_TRUE(f.u->IsOuterJoinRecord());
  Variant x;
  v.Calc(x);
  EXPECT_TRUE(x.IsNull());
  EXPECT_EQ(f.Matches(), (std::vector<int32_t>{-1}));
  // NULL meets NULL (as "=" says), never -1.
  f.outer->SetRow(2);
  EXPECT_EQ(f.Matches(), (std::vector<int32_t>{3}));

  JoinFixture g;
  g.outer->Col(u"a", ftInteger).Row({7});
  g.inner->Col(u"b", ftInteger).Row({1});
  g.Setup(sjInner, u"t.a = u.b");
  g.outer->SetRow(0);
  EXPECT_TRUE(g.Matches().empty());
}

// For random rows the index yields, per outer row, exactly the inner rows for
// which the engine's "=" on every key is True.
TEST(SqlTable, IndexAgreesWithEquality) {
  std::mt19937 rng(3);
  // One value in five is null, and the others come from tiny sets (integers -1 to 2), so that 12
  // outer and 40 inner rows give many matches and duplicates.
  auto pick = [&](int kind) -> Variant {
    if (rng() % 5 == 0) return Variant::Null();
    switch (kind) {
      case 0:
        return int32_t(rng() % 4) - 1;
      case 1: {
        // -0.0 and 0.0 compare equal but differ in their bytes, which an index over key bytes has
        // to allow for.
        static const double ds[] = {0.5, -0.0, 0.0, 1.5, 2};
        return ds[rng() % 5];
      }
      default: {
        static const char16_t* ts[] = {u"", u"a", u"A", u"ab"};
        return Variant(ts[rng() % 4]);
      }
    }
  };
  for (int round = 0; round < 30; ++round) {
    JoinFixture f;
    f.outer->Col(u"i", ftInteger).Col(u"d", ftFloat).Col(u"s", ftString);
    f.inner->Col(u"i", ftInteger).Col(u"d", ftFloat).Col(u"s", ftString);
    for (int r = 0; r < 12; ++r) f.outer->Row({pick(0), pick(1), pick(2)});
    for (int r = 0; r < 40; ++r) f.inner->Row({pick(0), pick(1), pick(2)});
    const char16_t* conds[] = {u"t.i = u.i", u"u.d = t.d", u"t.s = u.s",
                               u"t.i = u.i and t.s = u.s and u.d = t.d"};
    f.Setup(sjInner, conds[round % 4]);
    ASSERT_TRUE(f.u->FJoinIndexHasAllConditions);
    for (int32_t o = 0; o < f.outer->RecordCount(); ++o) {
      f.outer->SetRow(o);
      // The expected list comes from evaluating the whole condition for each inner row. This moves
      // the inner source, as Matches does, so the two run one after the other. The comparison also
      // fixes the order: ascending inner rows.
      std::vector<int32_t> expect;
      for (int32_t i = 0; i < f.inner->RecordCount(); ++i) {
        f.inner->SetRow(i);
        Variant ok;
        f.u->Join->Calc(ok);
        if (ok.IsBoolean() && ok.AsBoolean()) expect.push_back(i);
      }
      EXPECT_EQ(f.Matches(), expect) << round << " " << o;
    }
  }
}

TEST(SqlTable, DuplicateAliasesAndChecks) {
  // Collects the warnings of the tables that have it as parent. It is declared before tables and
  // so outlives them.
  struct Sink : TSQLObject {
    using TSQLObject::TSQLObject;
    void Parse() override {}
    void AsString(TSQLFormatter&) override {}
    std::vector<String> got;
    void AddWarning(const String& m, int32_t, int32_t, int32_t, TSQLWarningType) override {
      got.push_back(m);
    }
  } sink(nullptr);
  TSQLTables tables;
  // The two aliases differ only in case and still count as duplicates.
  for (const char16_t* a : {u"a", u"A"}) {
    auto t = std::make_unique<TSQLTable>(&sink);
    t->Name = u"t";
    t->Alias = a;
    tables.Add(std::move(t));
  }
  auto j = std::make_unique<TSQLTable>(&sink);
  j->Name = u"u";
  j->Alias = u"x";
  j->JoinKind = sjInner;
  // Neither side names x, the alias of the joined table, which causes the second warning.
  j->ParseJoin(u"a.id = A.id");
  tables.Add(std::move(j));
  tables.GetWarnings();
  EXPECT_EQ(sink.got, (std::vector<String>{u"Duplicate table alias A",
                                           u"Joined table x(u) is not used in join expression"}));
  // HasTable looks at table names and ignores case: T finds t, but a is only an alias.
  EXPECT_TRUE(tables.HasTable(u"T"));
  EXPECT_FALSE(tables.HasTable(u"a"));
}

}  // namespace
