/*
 * Checks what the SQL dialect classes answer and how they steer the tokenizer. Text goes into a
 * TSQLTokenizer built with a dialect, NextNonSpace moves to the first token, and the dialect's
 * parser or the test then reads from there. Dialect classes, statement classes and function
 * entries are compared by address, so each is expected to be one shared object. The other tests
 * ask the classes directly about datatypes, reserved words, operations, row limits and functions.
 * Several expected values are exact counts, which have to change along with the tables they count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

// A copy of the parsed type together with the token that follows it, so it can be checked after
// the tokenizer is gone.
struct TypeResult {
  String Name, FullName;
  TFieldType DataType;
  int32_t Size, Precision, Scale;
  bool IsMainVarchar;
  String Next;  // the token after the type
};

// ParseDataType starts at the current token, so the tokenizer is first moved onto one. Next stays
// empty when the type ends the text.
TypeResult ParseType(const String& text, TSQLDialectClass d = TSQLDialect::Base()) {
  TSQLTokenizer t(text, d);
  t.NextNonSpace();
  const TSQLDataType r = d->ParseDataType(t);
  // The values are matched to the fields by position, so a field added to or moved in TypeResult
  // needs the same change here.
  return {r.Name,      r.FullName, r.DataType,      r.Size,
          r.Precision, r.Scale,    r.IsMainVarchar, t.Empty ? String() : t.Token.Name};
}

// A single number in parentheses lands in Size for text types but in Precision for numeric and
// float: varchar(40) gives Size 40, numeric(10) gives Precision 10 and Scale 0. FullName is
// rebuilt in upper case without inner spaces, so "numeric(10, 2)" becomes NUMERIC(10,2). "time x"
// and "time with time zone x" show that the longer name is taken only when its words follow. Only
// plain VARCHAR counts as the main varchar type here, not CHARACTER VARYING.
TEST(SQLDialect, ParseDataType) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* full;
    TFieldType type;
    int32_t size, prec, scale;
    bool main;
  } cases[] = {
      {u"varchar(40) x", u"VARCHAR", u"VARCHAR(40)", ftString, 40, 0, 0, true},
      {u"numeric(10, 2) x", u"NUMERIC", u"NUMERIC(10,2)", ftBCD, 0, 10, 2, false},
      {u"numeric(10) x", u"NUMERIC", u"NUMERIC(10)", ftBCD, 0, 10, 0, false},
      {u"time with time zone x", u"TIME WITH TIME ZONE", u"TIME WITH TIME ZONE", ftDateTime, 0, 0,
       0, false},
      {u"time x", u"TIME", u"TIME", ftTime, 0, 0, 0, false},
      {u"double precision x", u"DOUBLE PRECISION", u"DOUBLE PRECISION", ftFloat, 0, 0, 0, false},
      {u"national character varying(10) x", u"NATIONAL CHARACTER VARYING",
       u"NATIONAL CHARACTER VARYING(10)", ftString, 10, 0, 0, false},
      {u"character varying(5) x", u"CHARACTER VARYING", u"CHARACTER VARYING(5)", ftString, 5, 0, 0,
       false},
      {u"char(5) x", u"CHAR", u"CHAR(5)", ftString, 5, 0, 0, false},
      {u"float(7) x", u"FLOAT", u"FLOAT(7)", ftFloat, 0, 7, 0, false},
      {u"Timestamp x", u"TIMESTAMP", u"TIMESTAMP", ftTimeStamp, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    const TypeResult r = ParseType(c.text);
    EXPECT_EQ(r.Name, c.name) << StringToUtf8(c.text);
    EXPECT_EQ(r.FullName, c.full) << StringToUtf8(c.text);
    EXPECT_EQ(r.DataType, c.type) << StringToUtf8(c.text);
    EXPECT_EQ(r.Size, c.size);
    EXPECT_EQ(r.Precision, c.prec);
    EXPECT_EQ(r.Scale, c.scale);
    EXPECT_EQ(r.IsMainVarchar, c.main);
    EXPECT_EQ(r.Next, u"x") << StringToUtf8(c.text);  // the type's tokens are consumed
  }
}

// Oracle keeps its own spelling in FullName and gives the standard one, VARCHAR(20), in
// FullSQL92Name.
TEST(SQLDialect, ParseDataTypeOracle) {
  TSQLTokenizer t(u"varchar2(20)", TSQLDialectOracle::Class());
  t.NextNonSpace();
  const TSQLDataType r = TSQLDialectOracle::Class()->ParseDataType(t);
  EXPECT_EQ(r.Name, u"VARCHAR2");
  EXPECT_EQ(r.FullName, u"VARCHAR2(20)");
  EXPECT_EQ(r.FullSQL92Name, u"VARCHAR(20)");
  EXPECT_TRUE(r.IsMainVarchar);
  EXPECT_THROW(ParseType(u"varchar2(20)"), ESQLException);  // not a base type
}

// An unknown type is quoted as it was typed, a known one by its upper-case name, as with DATE. At
// the end of the text there is no token to show, so "varchar(" gives "Size expected" without the
// "but x found" part.
TEST(SQLDialect, ParseDataTypeErrors) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
  } cases[] = {
      {u"double", u"Unknown datatype double at line 1"},
      {u"blob", u"Unknown datatype blob at line 1"},
      {u"float(10,2)", u"')' expected at line 1"},
      {u"varchar(x)", u"Size expected but x found at line 1"},
      {u"varchar(", u"Size expected at line 1"},
      {u"date(5)", u"Datatype DATE has no parameters at line 1"},
      {u"numeric(5", u"Scale or ) expected at line 1"},
  };
  for (const auto& c : cases) {
    try {
      ParseType(c.text);
      // ADD_FAILURE records a missing exception and lets the remaining cases run, where FAIL would
      // leave the test.
      ADD_FAILURE() << StringToUtf8(c.text);
    } catch (const ESQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(SQLDialect, Quoting) {
  // SQL Server: a bracketed name and a currency number; elsewhere "[" is a token.
  TSQLTokenizer ms(u"[order id] $5.25", TSQLDialectMSSQLServer::Class());
  ms.NextNonSpace();
  EXPECT_EQ(ms.Token.TokenType, stVar);
  // The brackets are not part of the name; QuoteType alone remembers them.
  EXPECT_EQ(ms.Token.Name, u"order id");
  EXPECT_EQ(ms.Token.QuoteType, sqtBrackets);
  ms.NextNonSpace();
  EXPECT_EQ(ms.Token.TokenType, stNum);
  // The token's text keeps the currency sign, while AsNumber holds the bare value.
  EXPECT_EQ(ms.Token.Name, u"$5.25");
  EXPECT_DOUBLE_EQ(ms.Token.AsNumber, 5.25);

  // A doubled bracket is no escape: the name ends at the first "]" and the second is a token of
  // its own. The doubled double quote below does stand for one quote.
  TSQLTokenizer br(u"[a]]", TSQLDialectMSSQLServer::Class());
  br.NextNonSpace();
  EXPECT_EQ(br.Token.Name, u"a");
  br.NextNonSpace();
  EXPECT_EQ(br.Token.TokenType, stCloseSquare);

  TSQLTokenizer pg(u"[x] \"a\"\"b\"", TSQLDialectPostgres::Class());
  pg.NextNonSpace();
  EXPECT_EQ(pg.Token.TokenType, stSquare);
  // Three steps pass x and "]" and arrive at the quoted name.
  pg.NextNonSpace();
  pg.NextNonSpace();
  pg.NextNonSpace();
  EXPECT_EQ(pg.Token.Name, u"a\"b");
  EXPECT_EQ(pg.Token.QuoteType, sqtDouble);

  const auto* P = TSQLDialectPostgres::Class();
  // Postgres folds unquoted names to lower case, so MyTable is quoted even when no quote type is
  // asked for, while mytable can stay bare. The base dialect leaves mixed case alone.
  EXPECT_EQ(P->Quote(u"MyTable", sqtNone), u"\"MyTable\"");
  EXPECT_EQ(P->Quote(u"My\"T", sqtNone), u"\"My\"\"T\"");
  EXPECT_EQ(P->Quote(u"mytable", sqtNone), u"mytable");
  EXPECT_EQ(TSQLDialect::Base()->Quote(u"MyTable", sqtNone), u"MyTable");
  EXPECT_EQ(TSQLDialect::Base()->Quote(u"a'b", sqtSingle), u"'a'b'");
  for (TSQLDialectClass d : SQLDialectClasses()) EXPECT_EQ(d->QuoteReserved(u"select"), u"select");
}

// The same word can be a plain name in one dialect and reserved in another: "comment" is free in
// both Firebird classes but reserved in TSQLDialectAll. MySQL reads a double-quoted x as a name
// here, not as a text.
TEST(SQLDialect, ReservedWordsPerDialect) {
  auto kind = [](const String& s, TSQLDialectClass d) {
    TSQLTokenizer t(s, d);
    t.NextNonSpace();
    return t.Token.TokenType;
  };
  EXPECT_EQ(kind(u"comment", TSQLDialectFireBird::Class()), stVar);
  EXPECT_EQ(kind(u"comment", TSQLDialectFireBird3::Class()), stVar);
  EXPECT_EQ(kind(u"comment", TSQLDialectAll::Class()), stReserved);
  EXPECT_EQ(kind(u"\"x\"", TSQLDialectMySQL::Class()), stVar);
}

TEST(SQLDialect, Answers) {
  const auto* all = TSQLDialectAll::Class();
  EXPECT_TRUE(all->FromRequired());
  for (auto* d : {TSQLDialectMSSQLServer::Class(), TSQLDialectMySQL::Class(),
                  TSQLDialectPostgres::Class(), TSQLDialectSQLite::Class()})
    EXPECT_FALSE(d->FromRequired());
  // TSQLDialectAll descends from Oracle, and the checks below show that it also answers for words
  // and operations found in Firebird.
  EXPECT_TRUE(all->InheritsFrom(TSQLDialectOracle::Class()));
  EXPECT_FALSE(TSQLDialectFireBird::Class()->InheritsFrom(TSQLDialectOracle::Class()));
  EXPECT_EQ(all->MainVarcharType(), u"VARCHAR2");
  EXPECT_EQ(all->GetDatatypes().size(), 35u);
  EXPECT_EQ(TSQLDialectMySQL::Class()->GetDatatypes().size(), 29u);

  EXPECT_TRUE(all->SupportsReserved(srFirst));   // from Firebird
  EXPECT_TRUE(all->SupportsReserved(srUnique));  // from Oracle
  EXPECT_TRUE(all->SupportsReserved(srFetch));   // from Oracle 12
  EXPECT_FALSE(all->SupportsReserved(srTop));    // SQL Server only
  // FETCH separates the two Oracle classes: plain Oracle lacks it, so TSQLDialectAll cannot have
  // it from there.
  EXPECT_FALSE(TSQLDialectOracle::Class()->SupportsReserved(srFetch));
  EXPECT_TRUE(TSQLDialectFireBird3::Class()->SupportsReserved(srOver));
  EXPECT_FALSE(TSQLDialectFireBird::Class()->SupportsReserved(srOver));

  EXPECT_FALSE(TSQLDialect::Base()->SupportedOperations().contains(eoContaining));
  EXPECT_TRUE(all->SupportedOperations().contains(eoContaining));
  EXPECT_TRUE(TSQLDialectPostgres::Class()->SupportedOperations().contains(eoIsDistinct));
  EXPECT_FALSE(TSQLDialectPostgres::Class()->SupportedOperations().contains(eoStarting));
  EXPECT_FALSE(all->SupportedOperations().contains(eoEqAny));

  // These tokens are filled by hand, without a tokenizer. LIMIT carries its ReservedType, while
  // pivot has nothing but its name, so GetStatementClass has to recognise it by that. A dialect
  // without the clause answers nullptr.
  TSQLToken limit;
  limit.Name = u"LIMIT";
  limit.ReservedType = srLimit;
  EXPECT_EQ(TSQLDialectPostgres::Class()->GetRowLimitClass(limit), &sqlclass::TSQLBottomRowLimit);
  EXPECT_EQ(TSQLDialectOracle::Class()->GetRowLimitClass(limit), nullptr);
  TSQLToken pivot;
  pivot.Name = u"pivot";
  EXPECT_EQ(all->GetStatementClass(pivot), &sqlclass::TSQLPivot);
  EXPECT_EQ(TSQLDialectFireBird::Class()->GetStatementClass(pivot), nullptr);
  EXPECT_EQ(all->CTEStatementsClass(), &sqlclass::TSQLCTEStatementsOracle);
  EXPECT_EQ(TSQLDialectFireBird::Class()->TopRowLimitClass(), &sqlclass::TSQLTopRowLimit);
  // A dialect can be looked up by its class name or by a short name such as "mssql".
  EXPECT_EQ(FindSQLDialectClass(u"TSQLDialectPostgres"), TSQLDialectPostgres::Class());
  EXPECT_EQ(FindSQLDialectClass(u"mssql"), TSQLDialectMSSQLServer::Class());
}

// Exact registry sizes, so adding or removing a function means updating the count of every dialect
// that sees it. Oracle 12 and Firebird 3 have the same counts as their predecessors, and SQLite
// the same as the base. TSQLDialectAll has 126, fewer than Oracle's 85 plus Firebird's 77, which
// make 162.
TEST(SQLDialect, FunctionRegistries) {
  struct Case {
    TSQLDialectClass d;
    int32_t count;
  } cases[] = {
      {TSQLDialect::Base(), 12},           {TSQLDialectMSSQLServer::Class(), 59},
      {TSQLDialectMySQL::Class(), 13},     {TSQLDialectOracle::Class(), 85},
      {TSQLDialectOracle12::Class(), 85},  {TSQLDialectFireBird::Class(), 77},
      {TSQLDialectFireBird3::Class(), 77}, {TSQLDialectPostgres::Class(), 13},
      {TSQLDialectSQLite::Class(), 12},    {TSQLDialectAll::Class(), 126},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.d->FunctionCount(), c.count) << StringToUtf8(c.d->ClassName());

  const auto* all = TSQLDialectAll::Class();
  EXPECT_TRUE(all->HasFunction(u"listagg"));
  EXPECT_TRUE(all->HasFunction(u"LIST"));
  EXPECT_TRUE(all->HasFunction(u"hextodec"));
  EXPECT_FALSE(all->HasFunction(u"RIGHT"));
  EXPECT_FALSE(all->HasFunction(u"CONCAT_WS"));
  EXPECT_TRUE(TSQLDialectOracle12::Class()->HasFunction(u"LISTAGG"));
  EXPECT_FALSE(TSQLDialectFireBird::Class()->HasFunction(u"LISTAGG"));
  EXPECT_TRUE(TSQLDialectFireBird::Class()->HasFunction(u"LIST"));

  // Entries replaced by the default SQL lose Oracle's texts.
  EXPECT_TRUE(all->FindFunction(u"lower")->Description.empty());
  EXPECT_FALSE(TSQLDialectOracle::Class()->FindFunction(u"LOWER")->Description.empty());
  EXPECT_EQ(all->FindFunction(u"DATEADD")->StatementClass, &sqlclass::TSQLDateAddStatement);
  EXPECT_EQ(all->FindFunction(u"DATEADD")->Template, u"DATEADD(| to )");
  EXPECT_EQ(all->FindFunction(u"count")->StatementClass, &sqlclass::TSQLCountFunction);
  // Lookup ignores case and yields the same entry for both spellings, while Name keeps the
  // spelling it was registered with, as HextoDec shows.
  EXPECT_EQ(all->FindFunction(u"COUNT"), all->FindFunction(u"count"));
  EXPECT_EQ(all->FindFunction(u"HextoDec")->Name, u"HextoDec");
  EXPECT_EQ(all->FindFunction(u"HextoDec")->ResultType, ftInteger);
  EXPECT_EQ(all->FindFunction(u"STRING_SPLIT")->ResultType, ftString);
  EXPECT_TRUE(all->FindFunction(u"GROUPING")->IsAggregate);
  // ImplName leads from one function name to another: SYSDATE to CURRENT_DATE, and ISNULL to NVL.
  EXPECT_EQ(all->FindFunction(u"SYSDATE")->ImplName, u"CURRENT_DATE");
  EXPECT_EQ(all->FindFunction(u"ISNULL")->ImplName, u"NVL");
  // Completion-only entries are listed but have no implementation.
  const TSQLFunction* nanvl = all->FindFunction(u"NANVL");
  // ASSERT stops the test here, because the following lines dereference the pointer.
  ASSERT_TRUE(nanvl);
  EXPECT_FALSE(nanvl->StatementClass);
  EXPECT_TRUE(nanvl->ImplName.empty());
  EXPECT_FALSE(nanvl->Pending());

  std::vector<const TSQLFunction*> list;
  all->GetFunctions(list);
  // The list must agree with the FunctionCount expected for TSQLDialectAll above.
  EXPECT_EQ(list.size(), 126u);
}

// Eight threads query every dialect's registry at once. The counter is atomic because they all may
// raise it, and it is read only after every join, so no late increment is missed. Run alone
// through a test filter, these threads make the first lookups; after the tests above, the
// registries have already been used.
TEST(SQLDialect, RegistryIsSharedAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (TSQLDialectClass d : SQLDialectClasses())
        if (!d->HasFunction(u"cast")) ++bad;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
