/*
 * Checks the SQL text that the database adapters generate and the schema model they build from
 * catalog rows, without a live server. A fixture joins one adapter to a provider that answers from
 * prepared rows and logs the statements and parameters it is given. One group of tests builds
 * tables by hand and compares the adapter's text character by character, CRLF line ends included.
 * Another fills the provider's rules first and then looks up tables, which makes the schema read
 * its catalog through the adapter; the order matters, because the rules must be in place before
 * that first lookup. The remaining tests call the type maps, quoting and literal functions
 * directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canned_provider.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"
#include "sql/sources/mem_dataset.h"

namespace {

using namespace ht;
using httest::CannedLog;
using httest::TCannedProvider;

// The base adapter's texts, with a catalog that holds nothing.
class TPlainAdapter : public TDMAdapter {
 public:
  // The empty bodies mean a schema with this adapter loads nothing, so the tables in it are just
  // those a test creates.
  void GetTableList() override {}
  void GetTableFields(TDMTable*, TDMFieldList&) override {}
  void GetAllForeignKeys() override {}
  void GetAllPrimaryKeys() override {}
  void GetAllIndexes() override {}
  void GetAllSequences() override {}
};

// Member order matters: the provider holds a pointer to log, and members are destroyed in reverse
// order, so schema, which is handed the provider, goes away before log does.
struct Fixture {
  CannedLog log;
  TCannedProvider* provider;
  std::unique_ptr<TDMSchema> schema;
  // The defaults give the plain adapter under the SQLite type with an empty schema name; a test of
  // a server adapter passes the adapter and its matching type together.
  explicit Fixture(std::unique_ptr<TDMAdapter> a = std::make_unique<TPlainAdapter>(),
                   TDMProviderType type = TDMProviderType::SQLite, String name = {}) {
    auto p = std::make_unique<TCannedProvider>(type, &log);
    // The raw pointer has to be taken before the move on the next line, after which p is null. It
    // owns nothing and lets a test set the provider's rules later.
    provider = p.get();
    schema = std::make_unique<TDMSchema>(std::move(name), std::move(p), std::move(a));
  }
  TDMAdapter& A() { return *schema->Adapter(); }
  // Gives a new, empty table that belongs to the fixture's schema. Callers keep the plain pointer
  // and do not delete it.
  TDMTable* Table(const String& name) {
    schema->Tables();  // loaded (empty) first
    return TDMTable::Create(name, u"", schema.get());
  }
};

// The columns are found by name, so they must have been added to the table before this call. The
// fields are added in list order, which is the column order of the key text.
TDMIndex* SetPK(TDMTable* t, const String& name, std::initializer_list<const char16_t*> fields) {
  t->SetPrimaryKey(std::make_unique<TDMIndex>(t, name));
  for (const char16_t* f : fields) t->PrimaryKey()->Fields().Add(t->FieldbyName(f));
  return t->PrimaryKey();
}

// As with the primary key, the columns must exist already. With no flags given, the index is an
// ordinary one that shows up in the generated index text.
TDMIndex* AddIndex(TDMTable* t, const String& name, std::initializer_list<const char16_t*> fields,
                   TDMIndex::TFlags flags = {}) {
  t->Indexes().push_back(std::make_unique<TDMIndex>(t, name));
  // The index now belongs to the table's list; the pointer is to the object on the heap, so it
  // outlasts a later growth of the list.
  TDMIndex* ix = t->Indexes().back().get();
  ix->SetFlags(flags);
  for (const char16_t* f : fields) ix->Fields().Add(t->FieldbyName(f));
  return ix;
}

// The primary key is not part of CREATE TABLE in the base text: it follows as its own ALTER TABLE
// under a comment heading, after the table exists.
TEST(DMAdapterTexts, TableWithPrimaryKey) {
  Fixture fx;
  TDMTable* t = fx.Table(u"t");
  // The three zeros are size, precision and scale, and the true after them is what yields NOT
  // NULL. The name field leaves that argument out and gets no such clause.
  t->Fields().Add(new TDMField(t, u"id", ftInteger, 0, 0, 0, true));
  t->Fields().Add(new TDMField(t, u"name", ftString, 50));
  SetPK(t, u"pk_t", {u"id"});
  EXPECT_EQ(fx.A().TableSQL(t, {TDMAdapter::Fields, TDMAdapter::PrimaryKey}, false),
            u"CREATE TABLE \"t\" (\r\n"
            u"  \"id\" integer NOT NULL,\r\n"
            u"  \"name\" varchar(50)\r\n"
            u");\r\n"
            u"\r\n"
            u"/* t PRIMARY KEY */\r\n"
            u"ALTER TABLE \"t\" ADD CONSTRAINT \"pk_t\" PRIMARY KEY (\"id\");\r\n"
            u"\r\n");
}

// Takes the other table parts one at a time, so that each expected text shows one part alone:
// indexes, foreign keys, descriptions, then a single field.
TEST(DMAdapterTexts, KeysIndexesAndDescriptions) {
  Fixture fx;
  TDMTable* a = fx.Table(u"a");
  a->Fields().Add(new TDMField(a, u"id", ftInteger, 0, 0, 0, true, u"the key"));
  // The last two arguments are the description, left empty, and the default value; the default is
  // what the DEFAULT 0 check at the end of this test reads.
  a->Fields().Add(new TDMField(a, u"b_id", ftInteger, 0, 0, 0, false, {}, u"0"));
  TDMTable* b = fx.Table(u"b");
  b->Fields().Add(new TDMField(b, u"id", ftInteger));
  // Indexes flagged Primary or Foreign back a key and are left out of the index text. With these
  // two alone the result is empty, so the heading depends on there being an index to write.
  AddIndex(a, u"a_pk", {u"id"}, {TDMIndex::Primary});
  AddIndex(a, u"a_fk", {u"b_id"}, {TDMIndex::Foreign});
  const TDMAdapter::TDMTableObjects idx{TDMAdapter::Indexes};
  EXPECT_EQ(fx.A().TableSQL(a, idx, false), u"");  // no INDEXES comment either
  // The columns come out in the order given, b_id before id. The expected base text has neither
  // UNIQUE nor DESC, though both flags are set.
  AddIndex(a, u"a_b", {u"b_id", u"id"}, {TDMIndex::Unique, TDMIndex::Descending});
  EXPECT_EQ(fx.A().TableSQL(a, idx, false),
            u"/* a INDEXES */\r\nCREATE INDEX \"a_b\" ON \"a\" (\"b_id\",\"id\");\r\n\r\n");

  // The tail is what follows the REFERENCES clause. No action and set default add nothing, so the
  // first row expects an empty tail; in the third row the update action alone adds its line.
  struct Case {
    TDMForeignKey::TFKAction upd, del;
    const char16_t* tail;
  } cases[] = {
      {TDMForeignKey::faNoAction, TDMForeignKey::faSetDefault, u""},
      {TDMForeignKey::faCascade, TDMForeignKey::faCascade,
       u"\r\n  ON UPDATE CASCADE \r\n  ON DELETE CASCADE "},
      {TDMForeignKey::faSetNull, TDMForeignKey::faNoAction, u"\r\n  ON UPDATE SET NULL "},
  };
  for (const auto& c : cases) {
    // The constructor takes the delete action before the update action, the reverse of the order
    // in Case. Swapping them would go unnoticed in the cascade row but fail the set null row.
    TDMForeignKey fk(a, u"fk", c.del, c.upd);
    fk.SetFKTable(b);
    fk.Fields().Add(a->FieldbyName(u"b_id"));
    fk.FKFields().Add(b->FieldbyName(u"id"));
    EXPECT_EQ(fx.A().ForeignKeySQL(a, &fk),
              String(u"ALTER TABLE \"a\" ADD CONSTRAINT \"fk\"\r\n  FOREIGN KEY  (\"b_id\")\r\n"
                     u"  REFERENCES \"b\" (\"id\")") +
                  c.tail);
  }

  // Unlike the keys built on the stack above, one made through Create is registered with the
  // table, which is how TableSQL finds it below.
  TDMForeignKey* fk = TDMForeignKey::Create(a, u"a_b_fk");
  fk->SetFKTable(b);
  fk->Fields().Add(a->FieldbyName(u"b_id"));
  fk->FKFields().Add(b->FieldbyName(u"id"));
  // The key's own text was checked in the loop, so it is reused here; what this adds is the
  // heading, the semicolon and the blank line after it.
  EXPECT_EQ(fx.A().TableSQL(a, {TDMAdapter::ForeignKeys}, false),
            u"/* a FOREIGN KEYS */\r\n" + fx.A().ForeignKeySQL(a, fk) + u";\r\n\r\n");
  // Descriptions: a bare delimiter line each, as the base description text is empty.
  EXPECT_EQ(fx.A().TableSQL(a, {}, true), u";\r\n");
  EXPECT_EQ(fx.A().FieldSQL(a->FieldbyName(u"b_id")), u"\"b_id\" integer DEFAULT 0");
}

// Maps field types to column types. A type with no SQL counterpart, such as ftGuid here, gives an
// empty string and no error.
TEST(DMAdapterTexts, FieldTypes) {
  Fixture fx;
  TDMTable* t = fx.Table(u"t");
  // Size matters for the string rows and precision with scale for ftFMTBcd: 12 and 3 give
  // decimal(12, 3). The currency row passes zeros and still expects numeric(18,2), so that text is
  // fixed.
  struct Case {
    TFieldType type;
    int32_t size, prec, scale;
    const char16_t* text;
  } cases[] = {
      {ftString, 20, 0, 0, u"varchar(20)"},
      {ftWideString, 5, 0, 0, u"varchar(5)"},
      {ftSmallint, 0, 0, 0, u"smallint"},
      {ftBoolean, 0, 0, 0, u"integer"},
      {ftAutoInc, 0, 0, 0, u"integer"},
      {ftFloat, 0, 0, 0, u"double precision"},
      {ftCurrency, 0, 0, 0, u"numeric(18,2)"},
      {ftFMTBcd, 0, 12, 3, u"decimal(12, 3)"},
      {ftDate, 0, 0, 0, u"date"},
      {ftTime, 0, 0, 0, u"time"},
      {ftTimeStamp, 0, 0, 0, u"timestamp"},
      {ftLargeint, 0, 0, 0, u"bigint"},
      {ftWideMemo, 0, 0, 0, u"blob"},
      {ftGuid, 0, 0, 0, u""},
  };
  for (const auto& c : cases) {
    // The field names t as its table but is not added to it, so the rows do not pile up in the
    // table.
    TDMField f(t, u"f", c.type, c.size, c.prec, c.scale);
    // The type's number is printed on failure, since the rows have no name of their own.
    EXPECT_EQ(fx.A().FieldTypetoStr(&f), c.text) << int(c.type);
  }
  TDMField native(t, u"f", ftString, 10);
  // A native type read from a catalog takes precedence over the mapped one in the base adapter.
  native.SetNativeSQLType(u"NVARCHAR2(10)");
  EXPECT_EQ(fx.A().FieldTypetoStr(&native), u"NVARCHAR2(10)");
  TDMOracleAdapter ora;
  // The Oracle adapter does not repeat this native text: it builds varchar2(10) from ftString and
  // the size 10.
  EXPECT_EQ(ora.FieldTypetoStr(&native), u"varchar2(10)");
  TDMField dt(t, u"d", ftDateTime);
  EXPECT_EQ(ora.FieldTypetoStr(&dt), u"date");
}

// The adapter's own schema is the current state and the argument is the wanted state; the script
// turns the first into the second.
TEST(DMAdapterTexts, TableDiffAndUpdateScript) {
  Fixture own;
  TDMTable* cur = own.Table(u"t1");
  cur->Fields().Add(new TDMField(cur, u"id", ftInteger, 0, 0, 0, true));
  Fixture dest;
  TDMTable* t1 = dest.Table(u"T1");
  // Table and column differ from the current ones in letter case alone, T1 against t1 and ID
  // against id. The empty result shows that both are matched without regard to case.
  t1->Fields().Add(new TDMField(t1, u"ID", ftInteger, 0, 0, 0, true));
  EXPECT_EQ(own.A().TableDiffSQL(t1, {TDMAdapter::Fields, TDMAdapter::PrimaryKey,
                                      TDMAdapter::ForeignKeys, TDMAdapter::Indexes}),
            u"");
  // From here the wanted table has one column, a primary key and an index more than the current
  // one, and the script must bring just these.
  t1->Fields().Add(new TDMField(t1, u"qty", ftSmallint));
  SetPK(t1, u"pk1", {u"ID"});
  AddIndex(t1, u"i_qty", {u"qty"});
  // This index bears the primary key's name and the Primary flag, so it must not lead to a CREATE
  // INDEX beside the key's ALTER TABLE.
  AddIndex(t1, u"pk1", {u"ID"}, {TDMIndex::Primary});
  EXPECT_EQ(
      own.A().TableDiffSQL(t1, {TDMAdapter::Fields, TDMAdapter::PrimaryKey, TDMAdapter::Indexes}),
      u"\r\nALTER TABLE \"T1\" ADD \"qty\" smallint;\r\n"
      u"ALTER TABLE \"T1\" ADD CONSTRAINT \"pk1\" PRIMARY KEY (\"ID\");\r\n\r\n"
      u"CREATE INDEX \"i_qty\" ON \"T1\" (\"qty\");\r\n\r\n");
  // The table exists in dest but has no counterpart in own's schema. A table diff needs both
  // sides, so this is an exception and not a CREATE TABLE.
  EXPECT_THROW(own.A().TableDiffSQL(dest.Table(u"nowhere"), {TDMAdapter::Fields}), EDMException);

  // A new table referring to an existing one: all tables first, then its keys.
  Fixture want;
  TDMTable* w1 = want.Table(u"t1");
  // The current id is NOT NULL and this one is not. The expected script has no line for it: a
  // column present on both sides gets no statement for that difference.
  w1->Fields().Add(new TDMField(w1, u"id", ftInteger));
  w1->Fields().Add(new TDMField(w1, u"note", ftString, 9));
  TDMTable* w2 = want.Table(u"t2");
  w2->Fields().Add(new TDMField(w2, u"t1_id", ftInteger));
  // The new table's key points at w1 in the wanted schema, which is why its text comes after the
  // table statements.
  TDMForeignKey* fk = TDMForeignKey::Create(w2, u"fk_t2", TDMForeignKey::faCascade);
  fk->SetFKTable(w1);
  fk->Fields().Add(w2->FieldbyName(u"t1_id"));
  fk->FKFields().Add(w1->FieldbyName(u"id"));
  const String script = own.A().CreateUpdateScript(want.schema.get());
  // The order is the point of this check: the column for t1, then the new table t2, then t2's key,
  // so that the key finds both tables in place.
  EXPECT_EQ(script,
            u"\r\nALTER TABLE \"t1\" ADD \"note\" varchar(9);\r\n"
            u"CREATE TABLE \"t2\" (\r\n  \"t1_id\" integer\r\n);\r\n\r\n"
            u"/* t2 FOREIGN KEYS */\r\n" +
                own.A().ForeignKeySQL(w2, fk) + u";\r\n\r\n");
}

// Builds a dataset with the single field f and one record. The dataset is opened before the record
// is appended, and its column type may differ from the type of the TDMField used to read it.
THtVirtualMemDataset OneRow(TFieldType type, const Variant& v) {
  THtVirtualMemDataset d;
  d.AddField(u"f", type);
  d.Open();
  d.AppendRecord({v});
  return d;
}

// Turns one dataset value into an SQL literal. Null gives NULL whatever the type, and text that is
// not a number is quoted even for an integer field.
TEST(DMAdapterTexts, ValueLiterals) {
  Fixture fx;
  TDMTable* t = fx.Table(u"t");
  // The type is that of the field description, not of the dataset column. Text 7 in an integer
  // field stays bare, 3,25 in a float field gets a decimal point and quotes, and 1 shifted left by
  // 40 is 1099511627776, which needs a 64-bit path.
  struct Case {
    TFieldType type;
    Variant value;
    const char16_t* text;
  } cases[] = {
      {ftInteger, Variant(42), u"42"},
      {ftLargeint, Variant(int64_t(1) << 40), u"1099511627776"},
      {ftInteger, Variant(u"7"), u"7"},
      // Text in an integer column never reaches the script as SQL.
      {ftInteger, Variant(u"1; drop table t"), u"'1; drop table t'"},
      {ftFloat, Variant(u"3,25"), u"'3.25'"},
      {ftString, Variant(u"it's"), u"'it''s'"},
      {ftDate, Variant(u"2024-03-05"), u"'2024-03-05'"},
      {ftString, Variant::Null(), u"NULL"},
      {ftFloat, Variant::Null(), u"NULL"},
  };
  for (const auto& c : cases) {
    // The column is ftString in every row, so the differences between the expected literals come
    // from the field type and the value.
    THtVirtualMemDataset d = OneRow(ftString, c.value);
    TDMField f(t, u"f", c.type);
    EXPECT_EQ(fx.A().FieldValuetoStr(d, 0, &f), c.text) << StringToUtf8(c.text);
  }
  TDMPostgresAdapter pg;
  TDMField f(t, u"f", ftDate);
  // Date values count days from 1899-12-30, so 45356 is 2024-03-05 and the fraction .5 is noon.
  // For a date column the time part is dropped from the literal.
  THtVirtualMemDataset date = OneRow(ftDate, Variant::FromDate(45356.5));
  EXPECT_EQ(pg.FieldValuetoStr(date, 0, &f), u"to_date('2024-03-05', 'YYYY-MM-DD')");
  // The value and the field f are the same as before, and f is still ftDate. The switch to
  // to_timestamp therefore follows the dataset column's type.
  THtVirtualMemDataset ts = OneRow(ftTimeStamp, Variant::FromDate(45356.5));
  EXPECT_EQ(pg.FieldValuetoStr(ts, 0, &f),
            u"to_timestamp('2024-03-05 12:00:00', 'YYYY-MM-DD HH24:MI:SS')");
  // Null must be tested before the date is wrapped, or the text would be a to_date call around
  // nothing.
  THtVirtualMemDataset null = OneRow(ftDate, Variant::Null());
  EXPECT_EQ(pg.FieldValuetoStr(null, 0, &f), u"NULL");
}

// Rows of two tables can be matched only by key, so both tables need one. The message names the
// table at fault, and the first argument is checked first.
TEST(DMAdapterTexts, DataDiffNeedsPrimaryKeys) {
  Fixture fx;
  TDMTable* a = fx.Table(u"a");
  a->Fields().Add(new TDMField(a, u"id", ftInteger));
  TDMTable* b = fx.Table(u"b");
  b->Fields().Add(new TDMField(b, u"id", ftInteger));
  // The exception is caught by hand because its message is compared; EXPECT_THROW would check the
  // type alone.
  try {
    fx.A().TableDataDiffSQL(a, b);
    // Reached only when nothing was thrown; FAIL also returns from the test.
    FAIL();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Table a has no primary key");
  }
  // With a key on the first table the check gets as far as the second, so the message now names b.
  SetPK(a, u"pa", {u"id"});
  try {
    fx.A().TableDataDiffSQL(a, b);
    FAIL();
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"Table b has no primary key");
  }
}

// Quote takes a possibly two-part object name, while QuoteName takes a single identifier and
// leaves a point inside it alone. Both double the closing quote character within the name.
TEST(DMAdapterTexts, Quoting) {
  TPlainAdapter base;
  EXPECT_EQ(base.Quote(u"a\"b"), u"\"a\"\"b\"");
  TDMMSSQLAdapter ms;
  // Each part of a two-part name in its own brackets; never a column name.
  EXPECT_EQ(ms.Quote(u"dbo.t"), u"[dbo].[t]");
  EXPECT_EQ(ms.QuoteName(u"a.b"), u"[a.b]");
  // Only the closing bracket needs doubling, since an opening one cannot end a bracketed name.
  EXPECT_EQ(ms.Quote(u"a]b"), u"[a]]b]");
  TDMMySQLAdapter my;
  EXPECT_EQ(my.Quote(u"a`b"), u"`a``b`");
  TDMPostgresAdapter pg;
  // The Postgres adapter leaves a name bare when it is lower case, well formed and not reserved.
  // Server folding would otherwise turn Orders into orders. A two-part name is judged part by
  // part, so shop stays bare beside a quoted Orders; a..b has an empty part and is quoted as a
  // whole.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"orders", u"orders"},
      {u"Orders", u"\"Orders\""},
      {u"order", u"\"order\""},
      {u"public.orders", u"\"public\".orders"},  // PUBLIC is a reserved word
      {u"shop.Orders", u"shop.\"Orders\""},
      {u"a b", u"\"a b\""},
      {u"a\"b", u"\"a\"\"b\""},
      {u"2x", u"\"2x\""},
      {u"a..b", u"\"a..b\""},
  };
  // The input is added to the failure message, as the rows share one line.
  for (const auto& c : cases) EXPECT_EQ(pg.Quote(c.in), c.out) << StringToUtf8(c.in);
  // Column, index and constraint names are one identifier, point and all.
  EXPECT_EQ(pg.QuoteName(u"PK_public.shops"), u"\"PK_public.shops\"");
  EXPECT_EQ(pg.QuoteName(u"public.goods_shop_id"), u"\"public.goods_shop_id\"");
  EXPECT_EQ(pg.QuoteName(u"qty"), u"qty");
  // The schema quotes through its adapter.
  Fixture fx(std::make_unique<TDMMSSQLAdapter>(), TDMProviderType::MSSQL);
  EXPECT_EQ(fx.schema->Quote(u"x"), u"[x]");
}

TEST(DMAdapterTexts, TriggersAndSequences) {
  // The schema name SHOP serves as the owner and appears as the first part of the trigger, table
  // and sequence names below.
  Fixture ora(std::make_unique<TDMOracleAdapter>(), TDMProviderType::Oracle, u"SHOP");
  // The Oracle catalog of the canned provider is empty but for "dual".
  TDMTable* t = ora.Table(u"ORDERS");
  t->Fields().Add(new TDMField(t, u"ID", ftInteger));
  // The sequence lives on the stack and is not put in the schema's list; the text functions need
  // just the object.
  TDMSequence sq(ora.schema.get(), u"GEN_ORDERS", u"");
  // The trigger fills the primary key column, so a table without a key has nothing to fill and the
  // call throws.
  EXPECT_THROW(ora.A().AutoIncrementTriggerSQL(t, &sq), EDMException);
  SetPK(t, u"PK_ORDERS", {u"ID"});
  // The trigger is named after the table with _BI added, and it takes the next sequence value only
  // when the inserted key is null.
  EXPECT_EQ(ora.A().AutoIncrementTriggerSQL(t, &sq),
            u"CREATE OR REPLACE TRIGGER \"SHOP\".\"ORDERS_BI\" BEFORE INSERT \r\n"
            u"ON \"SHOP\".\"ORDERS\"\r\n"
            u" FOR EACH ROW\r\nBEGIN\r\n IF (:new.\"ID\" IS NULL) THEN "
            u":new.\"ID\":=\"GEN_ORDERS\".nextval; END IF; \r\nEND");
  EXPECT_EQ(ora.A().SequenceSQL(&sq),
            u"CREATE SEQUENCE \"SHOP\".\"GEN_ORDERS\" START WITH 1 INCREMENT BY 1");
  TDMTable* c = ora.Table(u"it's");
  c->SetDescription(u"");
  // The apostrophe in the table name stays single, because it stands inside a double-quoted
  // identifier, while the one in the description is doubled, because it ends up in a string
  // literal.
  TDMField* f = new TDMField(c, u"select", ftInteger, 0, 0, 0, false, u"o'k");
  c->Fields().Add(f);
  EXPECT_EQ(ora.A().FieldDescriptionSQL(f), u"COMMENT ON COLUMN \"it's\".\"select\" IS 'o''k'");

  Fixture fb(std::make_unique<TDMFirebirdAdapter>(), TDMProviderType::Firebird);
  TDMTable* g = fb.Table(u"GOODS");
  g->Fields().Add(new TDMField(g, u"ID", ftInteger));
  SetPK(g, u"PK_GOODS", {u"ID"});
  TDMSequence gs(fb.schema.get(), u"GEN_GOODS", u"");
  // The Firebird text has no owner part, and the value comes from gen_id with a step of 1 instead
  // of nextval.
  EXPECT_EQ(fb.A().AutoIncrementTriggerSQL(g, &gs),
            u"CREATE OR ALTER trigger \"GOODS_BI\" FOR \"GOODS\"\r\n"
            u" ACTIVE BEFORE INSERT POSITION  0\r\nAS\r\nBEGIN\r\n"
            u" IF (NEW.\"ID\" IS NULL) THEN NEW.\"ID\"=gen_id(\"GEN_GOODS\", 1);\r\nend");
  EXPECT_EQ(fb.A().SequenceSQL(&gs), u"CREATE SEQUENCE \"GEN_GOODS\"");
  // This call runs a statement through the provider instead of returning text, so its effect is
  // read from the log.
  fb.A().SetTableDescription(u"GOODS", u"x'; --");
  // Calling back on an empty log would be undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(fb.log.params.empty());
  EXPECT_EQ(fb.log.params.back()[0].AsString(), u"x'; --");  // bound, not pasted
  EXPECT_EQ(fb.log.sql.back().find(u"x'"), String::npos);
}

// Text outside /* */ comments (which nest when Nested) and outside quoted names
// (the quote pairs of Quotes: opening, closing; a doubled closing one stays inside).
std::string BareText(const std::string& sql, std::string_view quotes, bool nested) {
  // Collects what a server would read as statement text. Single-quoted strings are not set apart
  // and stay in the result.
  std::string out;
  // There is no step in the loop header, because each branch moves i on by a different amount.
  for (size_t i = 0; i < sql.size();) {
    if (sql.compare(i, 2, "/*") == 0) {
      int depth = 1;
      i += 2;
      // A comment that is not closed runs to the end of the text and so hides what follows it.
      while (i < sql.size() && depth > 0) {
        if (sql.compare(i, 2, "*/") == 0) {
          --depth;
          i += 2;
        } else if (nested && sql.compare(i, 2, "/*") == 0) {
          ++depth;
          i += 2;
        } else {
          ++i;
        }
      }
      continue;
    }
    // Opening characters sit at even positions of quotes. For [] the opening bracket is at 0 and
    // the closing one at 1, so a stray closing bracket counts as plain text. For pairs of equal
    // characters find returns the first, position 0.
    const size_t q = quotes.find(sql[i]);
    if (q != std::string::npos && q % 2 == 0) {
      const char close = quotes[q + 1];
      // Starts one past the opening character, or the name would end at once where both quotes are
      // the same.
      for (++i; i < sql.size(); ++i)
        if (sql[i] == close) {
          // A doubled closing character is part of the name: for "a""b" the scan steps over the
          // middle pair and ends at the last quote.
          if (i + 1 < sql.size() && sql[i + 1] == close)
            ++i;
          else
            break;
        }
      ++i;
      // The placeholder marks where a name stood, so the words on either side do not run together.
      out += "<name>";
      continue;
    }
    out += sql[i++];
  }
  return out;
}

// A table whose name holds comment markers and statements: every generated text
// keeps the name inside its comment headings and its quotes, in every adapter.
TEST(DMAdapterTexts, HostileTableNameStaysInsideCommentsAndQuotes) {
  // The adapter is made by a function and not stored, because each fixture takes ownership of its
  // adapter and every row is run once per name. The quotes hold the opening and closing character
  // for BareText.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TDMAdapter>()> make;
    TDMProviderType type;
    std::string_view quotes;
  } cases[] = {
      {"sqlite", [] { return std::make_unique<TDMSQLiteAdapter>(); }, TDMProviderType::SQLite,
       "\"\""},
      {"postgres", [] { return std::make_unique<TDMPostgresAdapter>(); }, TDMProviderType::Postgres,
       "\"\""},
      {"mysql", [] { return std::make_unique<TDMMySQLAdapter>(); }, TDMProviderType::MySQL, "``"},
      {"mssql", [] { return std::make_unique<TDMMSSQLAdapter>(); }, TDMProviderType::MSSQL, "[]"},
      {"oracle", [] { return std::make_unique<TDMOracleAdapter>(); }, TDMProviderType::Oracle,
       "\"\""},
      {"firebird", [] { return std::make_unique<TDMFirebirdAdapter>(); }, TDMProviderType::Firebird,
       "\"\""},
  };
  for (const String& name : {String(u"t */ drop table u; /*"), String(u"t /* x */ drop table u"),
                            String(u"t*/*/ drop table u; --")}) {
    for (auto& c : cases) {
      // Adds the adapter and the name to any failure in this round; the 18 combinations share the
      // same checks.
      SCOPED_TRACE(std::string(c.name) + " " + StringToUtf8(name));
      Fixture fx(c.make(), c.type);
      TDMTable* r = fx.Table(u"r");
      // The referenced table needs its id column before the foreign key can look it up further
      // down.
      r->Fields().Add(new TDMField(r, u"id", ftInteger));
      TDMTable* t = fx.Table(name);
      t->Fields().Add(new TDMField(t, u"id", ftInteger, 0, 0, 0, true));
      t->Fields().Add(new TDMField(t, u"r", ftInteger));
      SetPK(t, u"pk", {u"id"});
      AddIndex(t, u"ix", {u"r"});
      // No action is given for both events, so no ON UPDATE or ON DELETE clause appears in the
      // text.
      TDMForeignKey* fk =
          TDMForeignKey::Create(t, u"fk", TDMForeignKey::faNoAction, TDMForeignKey::faNoAction);
      fk->SetFKTable(r);
      fk->Fields().Add(t->FieldbyName(u"r"));
      fk->FKFields().Add(r->FieldbyName(u"id"));
      // Asking for every part at once puts the name in the headings as well as in the statements.
      const std::string sql =
          StringToUtf8(fx.A().TableSQL(t,
                                       {TDMAdapter::Fields, TDMAdapter::PrimaryKey,
                                        TDMAdapter::ForeignKeys, TDMAdapter::Indexes},
                                       false));
      // Servers differ here: PostgreSQL and SQL Server nest comments, others end them at the first
      // closing marker. The text must hold under both readings.
      for (bool nested : {false, true}) {
        const std::string bare = BareText(sql, c.quotes, nested);
        // The generated statements contain no drop of their own, so finding one means a piece of
        // the table name got out of its comment or quotes.
        EXPECT_EQ(bare.find("drop"), std::string::npos) << sql;
        // A closing marker left in the bare text means that a comment ended earlier than its
        // heading did.
        EXPECT_EQ(bare.find("*/"), std::string::npos) << sql;
      }
      if (std::string(c.name) == "sqlite") {
        // SQLite's keys live inside its CREATE TABLE.
        EXPECT_NE(sql.find("CONSTRAINT \"pk\" PRIMARY KEY (\"id\")"), std::string::npos) << sql;
        EXPECT_NE(sql.find("CONSTRAINT \"fk\" FOREIGN KEY (\"r\") REFERENCES \"r\" (\"id\")"),
                  std::string::npos)
            << sql;
      } else {
        // These headings show that the key parts were really written; without them the checks
        // above could pass on a text that lacks them.
        EXPECT_NE(sql.find("PRIMARY KEY */"), std::string::npos);
        EXPECT_NE(sql.find("FOREIGN KEYS */"), std::string::npos);
      }
      EXPECT_NE(sql.find("INDEXES */"), std::string::npos);
    }
  }
}

// Sequence and trigger texts quote every name they hold.
TEST(DMAdapterTexts, TriggerAndSequenceNamesAreQuoted) {
  // One name is used for owner, table, column and sequence alike, so a single place that forgets
  // to quote breaks the comparison.
  const String evil = u"X\" ; DROP TABLE \"U";
  // The expected form doubles both inner quotes and wraps the whole in one outer pair.
  const String quoted = u"\"X\"\" ; DROP TABLE \"\"U\"";
  Fixture ora(std::make_unique<TDMOracleAdapter>(), TDMProviderType::Oracle, evil);
  TDMTable* t = ora.Table(evil);
  t->Fields().Add(new TDMField(t, evil, ftInteger));
  SetPK(t, u"PK", {evil.c_str()});
  TDMSequence sq(ora.schema.get(), evil, u"");
  // Drops the closing quote and adds the suffix before a new one, since the trigger name must be
  // formed first and then quoted as one identifier.
  const String trig = quoted.substr(0, quoted.size() - 1) + u"_BI\"";
  EXPECT_EQ(ora.A().SequenceSQL(&sq),
            u"CREATE SEQUENCE " + quoted + u"." + quoted + u" START WITH 1 INCREMENT BY 1");
  EXPECT_EQ(ora.A().AutoIncrementTriggerSQL(t, &sq),
            u"CREATE OR REPLACE TRIGGER " + quoted + u"." + trig + u" BEFORE INSERT \r\nON " +
                quoted + u"." + quoted + u"\r\n FOR EACH ROW\r\nBEGIN\r\n IF (:new." + quoted +
                u" IS NULL) THEN :new." + quoted + u":=" + quoted + u".nextval; END IF; \r\nEND");
  // The description is set afterwards because the column was created without one, and it is the
  // text after IS.
  t->Fields()[0]->SetDescription(u"d");
  EXPECT_EQ(ora.A().FieldDescriptionSQL(t->Fields()[0]),
            u"COMMENT ON COLUMN " + quoted + u"." + quoted + u" IS 'd'");

  Fixture fb(std::make_unique<TDMFirebirdAdapter>(), TDMProviderType::Firebird);
  TDMTable* g = fb.Table(evil);
  // Firebird is given the same name for table, column and sequence, but this fixture has no schema
  // name, so the texts have no owner part.
  g->Fields().Add(new TDMField(g, evil, ftInteger));
  SetPK(g, u"PK", {evil.c_str()});
  TDMSequence gs(fb.schema.get(), evil, u"");
  EXPECT_EQ(fb.A().SequenceSQL(&gs), u"CREATE SEQUENCE " + quoted);
  EXPECT_EQ(fb.A().AutoIncrementTriggerSQL(g, &gs),
            u"CREATE OR ALTER trigger " + trig + u" FOR " + quoted +
                u"\r\n ACTIVE BEFORE INSERT POSITION  0\r\nAS\r\nBEGIN\r\n IF (NEW." + quoted +
                u" IS NULL) THEN NEW." + quoted + u"=gen_id(" + quoted + u", 1);\r\nend");
}

// The maps are static and need no schema. The arguments after an Oracle, SQL Server or MySQL type
// name are precision and scale.
TEST(DMServerAdapters, TypeMaps) {
  // Without a precision the name decides: NUMBER becomes ftBCD and NUMERIC ftSmallint. With scale
  // 0 the digits choose the integer width, 5 giving ftInteger and 12 ftLargeint, while a scale of
  // 2 leads back to ftBCD.
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"NUMBER", 0, 0), ftBCD);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"NUMERIC", 0, 0), ftSmallint);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"NUMBER", 5, 0), ftInteger);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"NUMBER", 12, 0), ftLargeint);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"NUMBER", 10, 2), ftBCD);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"TIMESTAMP(6)", 0, 0), ftTimeStamp);
  EXPECT_EQ(TDMOracleAdapter::OracleTypeToFieldType(u"DATE", 0, 0), ftDateTime);
  EXPECT_EQ(TDMMSSQLAdapter::MSSQLTypeToFieldType(u"decimal", 8, 0), ftInteger);
  EXPECT_EQ(TDMMSSQLAdapter::MSSQLTypeToFieldType(u"bit", 0, 0), ftBoolean);
  EXPECT_EQ(TDMMSSQLAdapter::MSSQLTypeToFieldType(u"uniqueidentifier", 0, 0), ftString);
  EXPECT_EQ(TDMMySQLAdapter::MySQLTypeToFieldType(u"int", 10, 0), ftInteger);
  EXPECT_EQ(TDMMySQLAdapter::MySQLTypeToFieldType(u"decimal", 10, 2), ftBCD);
  EXPECT_EQ(TDMMySQLAdapter::MySQLTypeToFieldType(u"text", 0, 0), ftString);
  EXPECT_EQ(TDMSQLiteAdapter::SQLiteTypeToFieldType(u"integer"), ftInteger);
  // The pair shows that letter case counts for this type name: the upper case form maps to
  // ftFloat, the lower case one to ftString.
  EXPECT_EQ(TDMSQLiteAdapter::SQLiteTypeToFieldType(u"NUMERIC(10,2)"), ftFloat);
  EXPECT_EQ(TDMSQLiteAdapter::SQLiteTypeToFieldType(u"numeric(10,2)"), ftString);
  EXPECT_EQ(TDMSQLiteAdapter::SQLiteTypeToFieldType(u"Text"), ftWideMemo);
  EXPECT_EQ(TDMSQLiteAdapter::SQLiteTypeToFieldType(u""), ftString);
  EXPECT_EQ(TDMFirebirdAdapter::FirebirdTypeToFieldType(261, 1), ftMemo);
  EXPECT_EQ(TDMFirebirdAdapter::FirebirdTypeToFieldType(261, 0), ftBlob);
  // The arguments are type, sub-type, length, precision and scale; the same type number 16 becomes
  // a BIGINT in the catalog test, where sub-type, precision and scale are 0.
  EXPECT_EQ(TDMFirebirdAdapter::FirebirdTypeToSQL(16, 0, 0, 15, 2), u"NUMERIC(15,2)");
  EXPECT_EQ(TDMFirebirdAdapter::FirebirdTypeToSQL(37, 0, 30, 0, 0), u"VARCHAR(30)");
  // The second argument is the type modifier, which for character types is the length plus 4: 44
  // means 40 characters. A modifier of -1 means that no length was declared.
  auto pg = TDMPostgresAdapter::PostgresType(1043, 44);
  EXPECT_EQ(pg.DataType, ftString);
  EXPECT_EQ(pg.Size, 40);
  EXPECT_EQ(pg.Native, u"character varying(40)");
  pg = TDMPostgresAdapter::PostgresType(1043, -1);
  EXPECT_EQ(pg.Size, 0);
  EXPECT_EQ(pg.Native, u"character varying");
  // For numeric the precision is in the upper 16 bits and the scale plus 4 in the lower ones, so
  // 12 * 65536 + 7 gives precision 12 and scale 3.
  pg = TDMPostgresAdapter::PostgresType(1700, 12 * 65536 + 7);
  EXPECT_EQ(pg.DataType, ftBCD);
  EXPECT_EQ(pg.Precision, 12);
  EXPECT_EQ(pg.Scale, 3);
  EXPECT_EQ(pg.Native, u"numeric(12,3)");
  pg = TDMPostgresAdapter::PostgresType(1083, -1);
  EXPECT_EQ(pg.DataType, ftString);
  EXPECT_EQ(pg.Native, u"");
}

// Loads a whole Oracle schema from prepared rows. The quote in the owner name would break any
// query it was pasted into.
TEST(DMServerAdapters, OracleCatalogOverCannedRows) {
  Fixture fx(std::make_unique<TDMOracleAdapter>(), TDMProviderType::Oracle, u"SHOP'X");
  using V = std::vector<Variant>;
  // Each rule pairs a piece of query text with the rows to answer it, in the column order the
  // reader expects. One column row belongs to GONE, a table that is not listed, and must not
  // disturb the others.
  fx.provider->rules = {
      {u"FROM all_tables", {V{u"ORDERS", u"Orders"}, V{u"ITEMS", Variant::Null()}}},
      {u"FROM all_views", {V{u"V_ORDERS", u""}}},
      {u"all_tab_cols tc",
       {V{u"ID", u"NUMBER", 22, 10, 0, u"N", Variant::Null(), Variant::Null(), u"NO", 1, u"key",
          u"ORDERS"},
        V{u"SUM", u"NUMBER", 22, 10, 2, u"Y", u"0", Variant::Null(), u"YES", 2, Variant::Null(),
          u"ORDERS"},
        V{u"ID", u"NUMBER", 22, 0, 0, u"N", Variant::Null(), Variant::Null(), u"NO", 1,
          Variant::Null(), u"ITEMS"},
        V{u"ORDER_ID", u"NUMBER", 22, 5, 0, u"Y", Variant::Null(), Variant::Null(), u"NO", 2,
          Variant::Null(), u"ITEMS"},
        V{u"NAME", u"VARCHAR2", 40, 0, 0, u"Y", Variant::Null(), u"CHAR_CS", u"NO", 3,
          Variant::Null(), u"ITEMS"},
        V{u"X", u"NUMBER", 22, 0, 0, u"Y", Variant::Null(), Variant::Null(), u"NO", 1,
          Variant::Null(), u"GONE"}}},
      {u"CONSTRAINT_TYPE = 'R'",
       {V{u"ITEMS", u"FK_I_O", u"ORDER_ID", u"ORDERS", u"ID", u"SET NULL"}}},
      {u"CONSTRAINT_TYPE = 'P'", {V{u"ORDERS", u"PK_ORDERS", u"ID"}}},
      {u"user_indexes",
       {V{u"ORDERS", u"PK_ORDERS", u"ID", u"ASC"},
        V{u"ORDERS", u"I_EXPR", u"SYS_NC0001$", u"ASC"}}},
  };
  TDMSchema& s = *fx.schema;
  // Two tables, one view, and the dual entry that no prepared row supplies. Stopping here keeps
  // the index checks below within range.
  ASSERT_EQ(s.Tables().Count(), 4);
  EXPECT_EQ(s.Tables()[0]->Description(), u"Orders");
  EXPECT_EQ(s.Tables()[2]->Kind(), tkView);
  EXPECT_EQ(s.Tables()[3]->Name(), u"dual");
  // The owner is bound, never pasted into the text.
  for (const String& sql : fx.log.sql) EXPECT_EQ(sql.find(u"SHOP"), String::npos);
  TDMTable* orders = s.TablebyName(u"ORDERS");
  TDMTable* items = s.TablebyName(u"ITEMS");
  ASSERT_EQ(orders->Fields().Count(), 2);
  // The native text is put together from name, precision and scale. Precision 10 and scale 2 are
  // both written, 5 with scale 0 gives NUMBER(5), precision 0 gives plain NUMBER, and VARCHAR2
  // takes its length 40.
  EXPECT_EQ(orders->Fields()[1]->NativeSQLType(), u"NUMBER(10, 2)");
  EXPECT_EQ(orders->Fields()[1]->DataType(), ftBCD);
  EXPECT_EQ(orders->Fields()[1]->Calculated(), u"YES");
  EXPECT_TRUE(orders->Fields()[0]->IsNotNull());
  EXPECT_EQ(items->Fields()[0]->NativeSQLType(), u"NUMBER");
  EXPECT_EQ(items->Fields()[1]->NativeSQLType(), u"NUMBER(5)");
  EXPECT_EQ(items->Fields()[2]->NativeSQLType(), u"VARCHAR2(40)");
  ASSERT_EQ(items->ForeignKeys().size(), 1u);
  EXPECT_EQ(items->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faNoAction);
  // The referenced table is the very object held by the schema, not a second one with the same
  // name.
  EXPECT_EQ(items->ForeignKeys()[0]->FKTable(), orders);
  ASSERT_TRUE(orders->PrimaryKey());
  EXPECT_EQ(orders->PrimaryKey()->Name(), u"PK_ORDERS");
  ASSERT_EQ(orders->Indexes().size(), 2u);
  // The index row has no marker for this; the index shares its name and column with the primary
  // key.
  EXPECT_TRUE(orders->Indexes()[0]->Flags().contains(TDMIndex::Primary));
  EXPECT_EQ(orders->Indexes()[1]->Fields().Count(), 0);  // an expression column
  EXPECT_EQ(fx.A().TableSQL(orders, {TDMAdapter::Indexes}, false),
            u"/* ORDERS INDEXES */\r\n"
            u"CREATE INDEX \"I_EXPR\" ON "
            u"\"ORDERS\" ();\r\n\r\n");
}

// Covers keys over two columns, which the Postgres rows deliver in two forms: one row per column
// for constraints, one comma-separated list for indexes.
TEST(DMServerAdapters, PostgresCatalogOverCannedRows) {
  Fixture fx(std::make_unique<TDMPostgresAdapter>(), TDMProviderType::Postgres);
  using V = std::vector<Variant>;
  // The attribute rule answers by query text, so both tables get the same columns id and x. The
  // foreign key of b relies on this, as it names both.
  fx.provider->rules = {
      {u"FROM pg_tables", {V{u"public.a"}, V{u"public.b"}}},
      {u"FROM pg_views", {}},
      {u"pg_attribute pa",
       {V{u"id", 23, 4, 1, -1, u"t", Variant::Null()}, V{u"x", 23, 4, 2, -1, u"f", u"0"}}},
      {u"contype = 'f'",
       {V{u"b", u"fk", u"id", u"a", u"id", u"c", u"d", u"public"},
        V{u"b", u"fk", u"x", u"a", u"x", u"c", u"d", u"public"}}},
      {u"contype = 'p'", {V{u"public.a", u"a_pkey", u"id"}, V{u"public.a", u"a_pkey", u"x"}}},
      {u"FROM pg_index", {V{u"public.a", u"a_pkey", u"t", u"t", u"id,x"}}},
  };
  TDMSchema& s = *fx.schema;
  // The lookup makes the schema read its catalog, so the log and the model can be examined only
  // after it.
  TDMTable* a = s.TablebyName(u"public.a");
  TDMTable* b = s.TablebyName(u"public.b");
  // The log is in order of execution: tables, views, then the columns of the first table, hence
  // index 2. The point-separated name is taken apart before binding.
  EXPECT_EQ(fx.log.params[2][0].AsString(), u"a");  // the bare table name, bound
  ASSERT_EQ(a->Fields().Count(), 2);
  EXPECT_TRUE(a->Fields()[0]->IsNotNull());
  EXPECT_FALSE(a->Fields()[1]->IsNotNull());
  // Two rows with the same table and key name must fold into one key with two columns, not become
  // two keys.
  ASSERT_EQ(b->ForeignKeys().size(), 1u);
  const TDMForeignKey& fk = *b->ForeignKeys()[0];
  EXPECT_EQ(fk.OnUpdate(), TDMForeignKey::faCascade);
  EXPECT_EQ(fk.OnDelete(), TDMForeignKey::faNoAction);
  // Both sides keep row order, so id pairs with id and x with x.
  EXPECT_EQ(fk.Fields().AsString(u","), u"id,x");
  EXPECT_EQ(fk.FKFields().AsString(u","), u"id,x");
  EXPECT_EQ(a->PrimaryKey()->Fields().AsString(u","), u"id,x");
  ASSERT_EQ(a->Indexes().size(), 1u);
  EXPECT_TRUE(a->Indexes()[0]->Flags().contains(TDMIndex::Primary));
  EXPECT_TRUE(a->Indexes()[0]->Flags().contains(TDMIndex::Unique));
  EXPECT_EQ(a->Indexes()[0]->Fields().Count(), 2);
}

// The quoting style is enough to tell the adapter families apart. Ab has a capital letter because
// the Postgres adapter would leave a plain lower case name unquoted.
TEST(DMServerAdapters, BuiltInAdapterPerProviderType) {
  struct Case {
    TDMProviderType type;
    const char16_t* quoted;
  } cases[] = {{TDMProviderType::Oracle, u"\"Ab\""},   {TDMProviderType::MySQL, u"`Ab`"},
               {TDMProviderType::Postgres, u"\"Ab\""}, {TDMProviderType::MSSQL, u"[Ab]"},
               {TDMProviderType::Firebird, u"\"Ab\""}, {TDMProviderType::SQLite, u"\"Ab\""},
               {TDMProviderType::VirtualDB, u"\"Ab\""}};
  for (const auto& c : cases) {
    auto a = CreateDMAdapter(c.type);
    // The pointer is used on the next line, so a missing adapter has to end the test here.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Quote(u"Ab"), c.quoted);
  }
}

}  // namespace

namespace {

using V = std::vector<Variant>;

// The schema name is the MySQL database, which the catalog queries take as their first parameter.
TEST(DMServerAdapters, MySQLCatalogOverCannedRows) {
  Fixture fx(std::make_unique<TDMMySQLAdapter>(), TDMProviderType::MySQL, u"shop");
  // The column rows carry no table name, so the same three columns are given for whichever table
  // is asked about. That is how items gets the id its foreign key needs.
  fx.provider->rules = {
      {u"FROM information_schema.tables", {V{u"orders"}, V{u"items"}}},
      {u"FROM information_schema.views", {V{u"v_orders"}}},
      {u"FROM information_schema.columns",
       {V{u"id", u"int", Variant::Null(), 1, Variant::Null(), u"NO", 10, 0, u"int(11) unsigned",
          u"the key", u"", Variant::Null()},
        V{u"sum", u"decimal", Variant::Null(), 2, u"0.00", u"YES", 10, 2, u"decimal(10,2)", u"",
          u"", Variant::Null()},
        V{u"note", u"text", 65535, 3, Variant::Null(), u"YES", Variant::Null(), Variant::Null(),
          u"text", u"", u"concat(a, b)", u"utf8mb4"}}},
      {u"PRIMARY KEY", {V{u"orders", u"PRIMARY", 1, u"id"}, V{u"orders", u"PRIMARY", 2, u"sum"}}},
      {u"STATISTICS",
       {V{u"orders", u"PRIMARY", 1, u"id", 0}, V{u"orders", u"PRIMARY", 2, u"sum", 0},
        V{u"orders", u"i_note", 1, u"note", 1}}},
      {u"referential_constraints",
       {V{u"items", u"fk_i", 1, u"id", u"id", u"orders", u"CASCADE", u"SET NULL"}}},
  };
  TDMSchema& s = *fx.schema;
  ASSERT_EQ(s.Tables().Count(), 3);
  EXPECT_EQ(s.TablebyName(u"v_orders")->Kind(), tkView);
  for (const auto& p : fx.log.params) EXPECT_EQ(p[0].AsString(), u"shop");  // the database, bound
  TDMTable* o = s.TablebyName(u"orders");
  const TDMField* id = o->Fields()[0];
  EXPECT_EQ(id->DataType(), ftInteger);
  // The native type is the full column type from the row, with width and unsigned, and not the
  // short name int that chose ftInteger.
  EXPECT_EQ(id->NativeSQLType(), u"int(11) unsigned");
  EXPECT_TRUE(id->IsNotNull());
  EXPECT_EQ(id->Description(), u"the key");
  EXPECT_EQ(o->Fields()[1]->DataType(), ftBCD);
  EXPECT_EQ(o->Fields()[1]->DefaultValue(), u"0.00");
  EXPECT_EQ(o->Fields()[2]->DataType(), ftString);
  EXPECT_EQ(o->Fields()[2]->Calculated(), u"concat(a, b)");
  EXPECT_EQ(o->Fields()[2]->Charset(), u"utf8mb4");
  // The key arrives as two rows numbered 1 and 2, which are joined under one name in that order.
  EXPECT_EQ(o->PrimaryKey()->Fields().AsString(u","), u"id,sum");
  ASSERT_EQ(o->Indexes().size(), 2u);
  // The last value of a STATISTICS row is 0 for a unique index. PRIMARY has 0 and so gets Unique
  // beside Primary, while i_note has 1 and ends up with no flags.
  EXPECT_TRUE(o->Indexes()[0]->Flags() == TDMIndex::TFlags({TDMIndex::Primary, TDMIndex::Unique}));
  EXPECT_TRUE(o->Indexes()[1]->Flags().empty());
  EXPECT_EQ(fx.A().TableSQL(o, {TDMAdapter::Indexes}, false),
            u"/* orders INDEXES */\r\nCREATE INDEX `i_note` ON `orders` (`note`);\r\n\r\n");
  const TDMForeignKey& fk = *s.TablebyName(u"items")->ForeignKeys()[0];
  // In the row the update action comes first and the delete action second: CASCADE, then SET NULL.
  EXPECT_EQ(fk.OnUpdate(), TDMForeignKey::faCascade);
  EXPECT_EQ(fk.OnDelete(), TDMForeignKey::faSetNull);
  EXPECT_EQ(fk.FKTable(), o);
  EXPECT_TRUE(s.Sequences().empty());
}

// Some names in the rows have trailing blanks or capitals, as in NVARCHAR with a blank, to show
// that the reader tidies them before use.
TEST(DMServerAdapters, MSSQLCatalogOverCannedRows) {
  Fixture fx(std::make_unique<TDMMSSQLAdapter>(), TDMProviderType::MSSQL);
  fx.provider->rules = {
      {u"INFORMATION_SCHEMA.TABLES", {V{u"dbo.orders "}}},
      {u"INFORMATION_SCHEMA.VIEWS", {}},
      {u"INFORMATION_SCHEMA.COLUMNS",
       {V{u"id", u"int", Variant::Null(), 1, Variant::Null(), u"NO", 10, 0, Variant::Null()},
        V{u"name", u"NVARCHAR ", 50, 2, u"('x')", u"YES", Variant::Null(), Variant::Null(),
          u"UNICODE"},
        V{u"blob", u"varbinary", 0, 3, Variant::Null(), u"YES", Variant::Null(), Variant::Null(),
          Variant::Null()},
        V{u"amount", u"decimal", Variant::Null(), 4, Variant::Null(), u"YES", 8, 0,
          Variant::Null()},
        V{u"g", u"uniqueidentifier", Variant::Null(), 5, Variant::Null(), u"YES", Variant::Null(),
          Variant::Null(), Variant::Null()}}},
      {u"PRIMARY KEY", {V{u"dbo.orders", u"PK_orders", 1, u"id"}}},
      {u"sys.indexes", {V{u"dbo.orders", u"PK_orders", 1, u"id", 1, 1}}},
      {u"SEQUENCES", {V{u"seq_orders"}}},
  };
  TDMSchema& s = *fx.schema;
  // The table row reads dbo.orders with a blank at the end; the lookup without it works because
  // the name was trimmed.
  TDMTable* o = s.TablebyName(u"dbo.orders");
  // Schema and table are bound as two separate parameters, split at the point.
  EXPECT_EQ(fx.log.params[2][0].AsString(), u"dbo");
  EXPECT_EQ(fx.log.params[2][1].AsString(), u"orders");
  ASSERT_EQ(o->Fields().Count(), 5);
  EXPECT_EQ(o->Fields()[1]->NativeSQLType(), u"nvarchar(50)");
  EXPECT_EQ(o->Fields()[1]->Size(), 50);
  // A length of 0 is written as MAX, a length of 50 as it is, and a null length, as for
  // uniqueidentifier, gives no parentheses.
  EXPECT_EQ(o->Fields()[2]->NativeSQLType(), u"varbinary(MAX)");
  // Eight digits without decimals fit an integer, so the field type is narrowed while the native
  // text keeps decimal(8,0).
  EXPECT_EQ(o->Fields()[3]->DataType(), ftInteger);
  EXPECT_EQ(o->Fields()[3]->NativeSQLType(), u"decimal(8,0)");
  EXPECT_EQ(o->Fields()[4]->NativeSQLType(), u"uniqueidentifier");
  EXPECT_TRUE(o->Indexes()[0]->Flags().contains(TDMIndex::Primary));
  ASSERT_EQ(s.Sequences().size(), 1u);
  // The heading shows the name as one piece, but in the statement schema and table have their own
  // brackets.
  EXPECT_EQ(fx.A().TableSQL(o, {TDMAdapter::PrimaryKey}, false),
            u"/* dbo.orders PRIMARY KEY */\r\nALTER TABLE [dbo].[orders] ADD CONSTRAINT [PK_orders] "
            u"PRIMARY KEY ([id]);\r\n\r\n");
}

// Firebird pads CHAR values with blanks, so the rows do too, and the names must compare equal once
// trimmed.
TEST(DMServerAdapters, FirebirdCatalogOverCannedRows) {
  Fixture fx(std::make_unique<TDMFirebirdAdapter>(), TDMProviderType::Firebird);
  fx.provider->rules = {
      {u"from rdb$relations",
       {V{u"GOODS   ", u"the goods ", 0}, V{u"V_GOODS ", Variant::Null(), 1}}},
      {u"from rdb$procedures", {V{u"GET_GOODS ", Variant::Null()}}},
      {u"from rdb$relation_fields",
       {V{u"ID   ", 8, Variant::Null(), Variant::Null(), 0, 1, Variant::Null(), 0, Variant::Null(),
          Variant::Null(), u"GOODS"},
        V{u"NAME ", 37, 30, Variant::Null(), 0, Variant::Null(), u"default 'x y'", 0, u" label ",
          Variant::Null(), u"GOODS"},
        V{u"PRICE", 16, Variant::Null(), 15, 2, Variant::Null(), u"DEFAULT 0", 0, Variant::Null(),
          Variant::Null(), u"GOODS"},
        V{u"NOTE", 261, Variant::Null(), Variant::Null(), 0, Variant::Null(), Variant::Null(), 1,
          Variant::Null(), u" price * 2 ", u"GOODS"},
        V{u"BIG", 16, Variant::Null(), 0, 0, Variant::Null(), Variant::Null(), 0,
          Variant::Null(), Variant::Null(), u"GOODS"},
        V{u"X", 8, Variant::Null(), Variant::Null(), 0, Variant::Null(), Variant::Null(), 0,
          Variant::Null(), Variant::Null(), u"GONE"}}},
      {u"from rdb$procedure_parameters",
       {V{u"OUT_ID", 8, Variant::Null(), Variant::Null(), 0, Variant::Null(), Variant::Null(), 0,
          Variant::Null(), Variant::Null(), u"GET_GOODS"}}},
      {u"'PRIMARY KEY' order", {V{u"GOODS", u"PK_GOODS", u"ID"}}},
      {u"from rdb$indices",
       {V{u"GOODS", u"PK_GOODS", u"ID", Variant::Null(), 0, 1, u"PRIMARY KEY"},
        V{u"GOODS", u"I_EXPR", Variant::Null(), u"(upper(name))", 1, 0, Variant::Null()}}},
      {u"RDB$REF_CONSTRAINTS", {}},
      {u"RDB$GENERATORS", {V{u"GEN_GOODS   ", Variant::Null()}}},
  };
  TDMSchema& s = *fx.schema;
  // One table, one view, told apart by the 1 at the end of its row, and one stored procedure,
  // which the schema lists as a table of its own kind.
  ASSERT_EQ(s.Tables().Count(), 3);
  TDMTable* g = s.TablebyName(u"GOODS");
  EXPECT_EQ(g->Description(), u"the goods");
  EXPECT_EQ(s.TablebyName(u"V_GOODS")->Kind(), tkView);
  TDMTable* proc = s.TablebyName(u"GET_GOODS");
  EXPECT_EQ(proc->Kind(), tkProc);
  // The procedure's parameter takes the place of a column.
  ASSERT_EQ(proc->Fields().Count(), 1);
  ASSERT_EQ(g->Fields().Count(), 5);
  EXPECT_TRUE(g->Fields()[0]->IsNotNull());
  EXPECT_EQ(g->Fields()[1]->Name(), u"NAME");
  EXPECT_EQ(g->Fields()[1]->NativeSQLType(), u"VARCHAR(30)");
  // The stored default is the source text with its keyword. The word default is removed in either
  // letter case, and so are the quotes around a string, but not the blank inside it.
  EXPECT_EQ(g->Fields()[1]->DefaultValue(), u"x y");
  // Descriptions lose trailing blanks alone, so the leading one stays. The calculated expression
  // further down is trimmed at both ends.
  EXPECT_EQ(g->Fields()[1]->Description(), u" label");
  EXPECT_EQ(g->Fields()[2]->NativeSQLType(), u"NUMERIC(15,2)");
  EXPECT_EQ(g->Fields()[2]->Scale(), 2);
  EXPECT_EQ(g->Fields()[2]->DefaultValue(), u"0");
  // Type 261 is a blob, and the sub-type 1 in this row makes it a text memo.
  EXPECT_EQ(g->Fields()[3]->DataType(), ftMemo);
  EXPECT_EQ(g->Fields()[3]->Calculated(), u"price * 2");
  // Type 16 without sub-type or scale is a BIGINT, not a NUMERIC.
  EXPECT_EQ(g->Fields()[4]->DataType(), ftLargeint);
  EXPECT_EQ(g->Fields()[4]->NativeSQLType(), u"BIGINT");
  ASSERT_EQ(g->Indexes().size(), 2u);
  EXPECT_TRUE(g->Indexes()[0]->Flags() == TDMIndex::TFlags({TDMIndex::Primary, TDMIndex::Unique}));
  // In these rows the fifth value marks a descending index and the sixth a unique one: 1 and 0
  // here, 0 and 1 for the primary key.
  EXPECT_TRUE(g->Indexes()[1]->Flags() == TDMIndex::TFlags({TDMIndex::Descending}));
  // An index over an expression has no column in its row, so the text is kept on the index and its
  // field list stays empty.
  EXPECT_EQ(g->Indexes()[1]->Expression(), u"(upper(name))");
  EXPECT_EQ(g->Indexes()[1]->Fields().Count(), 0);
  EXPECT_EQ(g->PrimaryKey()->Fields().AsString(u","), u"ID");
  ASSERT_EQ(s.Sequences().size(), 1u);
  EXPECT_EQ(s.Sequences()[0]->Name, u"GEN_GOODS");  // the CHAR padding trimmed
  // A memo without native type is written as a text blob.
  TDMField memo(g, u"M", ftMemo);
  EXPECT_EQ(fx.A().FieldTypetoStr(&memo), u"BLOB SUB_TYPE 1");
  // The table name is written as a string literal here, not as a quoted identifier, because it is
  // compared with a value in the system table.
  EXPECT_EQ(fx.A().TableDescriptionSQL(g),
            u"update rdb$relations set rdb$description='the goods'where rdb$relation_name='GOODS' "
            u"and (rdb$system_flag is null or rdb$system_flag = 0)");
}

TEST(DMServerAdapters, SQLiteReadersSwallowTheirErrors) {
  // An index row naming a table the schema lacks ends the index list quietly.
  Fixture fx(std::make_unique<TDMSQLiteAdapter>(), TDMProviderType::SQLite);
  // The first table info rule is the longer text and stands before the general one, which its
  // query also contains: the first returns key columns, the second full column rows. The foreign
  // key row points at a table that does not exist.
  fx.provider->rules = {
      {u"type='table'", {V{u"t", u"table"}}},
      {u"pragma_table_info(:1) where", {V{u"id"}}},
      {u"pragma_table_info", {V{u"id", u"INTEGER", 1, Variant::Null()}}},
      {u"pragma_index_list",
       {V{u"t", u"i1", u"id", u"c", 0, 0, 0}, V{u"zz", u"i2", u"id", u"c", 0, 0, 0}}},
      {u"pragma_foreign_key_list", {V{u"t", u"nowhere", u"id", u"id", u"", u"", 0}}},
  };
  TDMTable* t = fx.schema->TablebyName(u"t");
  // The index read before the failing row is kept, so the error costs the rest of the list and not
  // the whole of it.
  EXPECT_EQ(t->Indexes().size(), 1u);
  // Either outcome is accepted: the key is dropped, or it stays without a target table. Code that
  // reads foreign keys must therefore allow for a null table.
  EXPECT_TRUE(t->ForeignKeys().empty() || !t->ForeignKeys()[0]->FKTable());
  EXPECT_EQ(t->PrimaryKey()->Fields().AsString(u","), u"id");
  // Guards the access to the third logged statement below.
  ASSERT_GE(fx.log.params.size(), 3u);
  EXPECT_EQ(fx.log.params[2][0].AsString(), u"t");  // the table name, bound
}

}  // namespace

namespace {

// MySQL by default reads a backslash in a string as an escape, so doubling the quote alone is not
// enough: the backslash before it would cancel the first of the two.
TEST(DMServerAdapters, MySQLLiteralsDoubleBackslashes) {
  Fixture fx(std::make_unique<TDMMySQLAdapter>(), TDMProviderType::MySQL, u"shop");
  TDMTable* t = fx.Table(u"t");
  TDMField f(t, u"f", ftString);
  // After C++ unescaping the value starts with a, a backslash and a quote. The literal must hold
  // two backslashes and two quotes there, so the string goes on to the final quote.
  THtVirtualMemDataset d = OneRow(ftString, Variant(u"a\\'; drop table t; --"));
  EXPECT_EQ(fx.A().FieldValuetoStr(d, 0, &f), u"'a\\\\''; drop table t; --'");
  EXPECT_EQ(fx.A().SQLString(u"\\"), u"'\\\\'");
  TPlainAdapter base;
  // The base adapter follows standard SQL, where a backslash is an ordinary character: it stays
  // single and just the quote is doubled.
  EXPECT_EQ(base.SQLString(u"a\\'b"), u"'a\\''b'");
}

}  // namespace
