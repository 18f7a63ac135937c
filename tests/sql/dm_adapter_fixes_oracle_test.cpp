// DDL and data scripts that servers used to refuse or misread, run on the servers:
// PostgreSQL memo and blob columns without a native type and date-time literals
// that keep their time; SQLite keys inside CREATE TABLE, composite ones included,
// and a clear error for a key SQLite cannot add to an existing table.
#include <gtest/gtest.h>

#include "core/base/datetime.h"
#include "pg_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"
#include "sqlite_provider.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::PgServer;
using httest::TPsqlProvider;
using httest::TSQLiteProvider;

TDMField* Add(TDMTable* t, const String& name, TFieldType type, bool notNull = false) {
  auto* f = new TDMField(t, name, type, 0, 0, 0, notNull);
  t->Fields().Add(f);
  return f;
}

TEST(DMAdapterFixesOracle, PostgresMemoBlobAndDateTimes) {
  PgServer pg("pgfixes");
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  pg.Psql("-c 'DROP SCHEMA information_schema CASCADE'", nullptr);  // a short catalog
  TDMSchema want;
  want.Tables();
  for (const char16_t* name : {u"public.src", u"public.dst"}) {
    TDMTable* t = TDMTable::Create(name, u"", &want);
    Add(t, u"id", ftInteger, true);
    Add(t, u"made", ftDateTime);
    Add(t, u"note", ftMemo);
    Add(t, u"data", ftBlob);
    t->SetPrimaryKey(std::make_unique<TDMIndex>(t, String(u"pk_") + (name + 7)));
    t->PrimaryKey()->Fields().Add(t->FieldbyName(u"id"));
  }
  TDMSchema db(u"", std::make_unique<TPsqlProvider>(&pg), nullptr);
  const String script = db.Adapter()->CreateUpdateScript(&want);
  EXPECT_EQ(script.find(u"blob"), String::npos) << StringToUtf8(script);
  db.Provider().ExecuteScript(script);  // PostgreSQL knows no type "blob"
  db.Reload();
  TDMTable* src = db.TablebyName(u"public.src");
  EXPECT_EQ(src->FieldbyName(u"note")->NativeSQLType(), u"text");
  EXPECT_EQ(src->FieldbyName(u"data")->NativeSQLType(), u"bytea");

  db.Provider().ExecuteScript(
      u"INSERT INTO src VALUES (1, '2024-03-05 10:15:30', 'memo', '\\x00ff'), "
      u"(2, '1999-12-31 23:59:59', NULL, NULL);");
  const String diff = db.Adapter()->TableDataDiffSQL(src, db.TablebyName(u"public.dst"));
  db.Provider().ExecuteScript(diff);
  int st = 0;
  const std::string a = pg.Psql("-At -c 'select * from src order by 1'", &st);
  const std::string b = pg.Psql("-At -c 'select * from dst order by 1'", &st);
  EXPECT_EQ(a, b) << StringToUtf8(diff);
  EXPECT_NE(b.find("2024-03-05 10:15:30"), std::string::npos) << b;  // the time kept

  // A typed date-time value becomes a literal PostgreSQL reads back with its time,
  // whatever separators the user's settings have.
  THtVirtualMemDataset d;
  d.AddField(u"made", ftDateTime);
  d.Open();
  d.AppendRecord({Variant::FromDate(EncodeDateTime(2024, 3, 5, 10, 15, 30, 0))});
  d.First();
  const String literal = db.Adapter()->FieldValuetoStr(d, 0, src->FieldbyName(u"made"));
  EXPECT_EQ(literal, u"to_timestamp('2024-03-05 10:15:30', 'YYYY-MM-DD HH24:MI:SS')");
  const std::string back =
      pg.RunScript("select " + StringToUtf8(literal) + "::timestamp;", &st);
  EXPECT_EQ(back, "2024-03-05 10:15:30\n");
}

TEST(DMAdapterFixesOracle, SQLiteKeysInsideCreateTable) {
  // Pairs with a composite primary key, lines referring to them by both columns.
  TDMSchema want;
  want.Tables();
  TDMTable* pairs = TDMTable::Create(u"pairs", u"", &want);
  Add(pairs, u"x", ftInteger, true);
  Add(pairs, u"y", ftInteger, true);
  Add(pairs, u"label", ftString);
  pairs->SetPrimaryKey(std::make_unique<TDMIndex>(pairs, u"pk_pairs"));
  pairs->PrimaryKey()->Fields().Add(pairs->FieldbyName(u"y"));
  pairs->PrimaryKey()->Fields().Add(pairs->FieldbyName(u"x"));
  TDMTable* lines = TDMTable::Create(u"lines", u"", &want);
  Add(lines, u"id", ftInteger, true);
  Add(lines, u"a", ftInteger);
  Add(lines, u"b", ftInteger);
  lines->SetPrimaryKey(std::make_unique<TDMIndex>(lines, u"pk_lines"));
  lines->PrimaryKey()->Fields().Add(lines->FieldbyName(u"id"));
  TDMForeignKey* fk =
      TDMForeignKey::Create(lines, u"fk_lines_pairs", TDMForeignKey::faCascade,
                            TDMForeignKey::faSetNull);
  fk->SetFKTable(pairs);
  fk->Fields().Add(lines->FieldbyName(u"b"));
  fk->Fields().Add(lines->FieldbyName(u"a"));
  fk->FKFields().Add(pairs->FieldbyName(u"y"));
  fk->FKFields().Add(pairs->FieldbyName(u"x"));

  auto p = std::make_unique<TSQLiteProvider>();
  TDMSchema db(u"", std::move(p), nullptr);
  const String script = db.Adapter()->CreateUpdateScript(&want);
  EXPECT_EQ(script.find(u"ADD CONSTRAINT"), String::npos) << StringToUtf8(script);
  db.Provider().ExecuteScript(script);
  db.Reload();

  TDMTable* l = db.TablebyName(u"lines");
  ASSERT_TRUE(db.TablebyName(u"pairs")->PrimaryKey());
  EXPECT_EQ(db.TablebyName(u"pairs")->PrimaryKey()->Fields().AsString(u","), u"y,x");
  ASSERT_EQ(l->ForeignKeys().size(), 1u);
  EXPECT_EQ(l->ForeignKeys()[0]->Fields().AsString(u","), u"b,a");
  EXPECT_EQ(l->ForeignKeys()[0]->FKFields().AsString(u","), u"y,x");
  EXPECT_EQ(l->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(l->ForeignKeys()[0]->OnUpdate(), TDMForeignKey::faSetNull);
  // The database is the model now: nothing left to do.
  EXPECT_EQ(StringToUtf8(db.Adapter()->CreateUpdateScript(&want)), "");

  // A key the existing table lacks cannot be added by SQLite: a clear error.
  TDMTable* notes = TDMTable::Create(u"notes", u"", &want);
  Add(notes, u"id", ftInteger, true);
  db.Provider().ExecuteScript(db.Adapter()->CreateUpdateScript(&want));
  db.Reload();
  notes->SetPrimaryKey(std::make_unique<TDMIndex>(notes, u"pk_notes"));
  notes->PrimaryKey()->Fields().Add(notes->FieldbyName(u"id"));
  try {
    db.Adapter()->CreateUpdateScript(&want);
    ADD_FAILURE() << "a primary key added to an existing SQLite table";
  } catch (const EDMException& e) {
    EXPECT_EQ(e.Message(), u"SQLite cannot add a primary key to the existing table notes");
  }
}

}  // namespace
