// The PostgreSQL adapter against a real PostgreSQL server: the update script
// written from a schema model runs there, the catalog read back through the
// adapter holds exactly the model, and the data-difference script makes two
// tables equal.
#include <gtest/gtest.h>

#include "pg_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"

namespace {

using namespace ht;
using httest::PgServer;
using httest::TPsqlProvider;

// Precision and scale come last here, though the constructor takes them ahead of the not-null
// flag, so ordinary columns can leave them out. The default is SQL text, quotes included, not a
// bare value.
TDMField* Add(TDMTable* t, const String& name, TFieldType type, int32_t size = 0,
              bool notNull = false, const String& deflt = {}, int32_t prec = 0, int32_t scale = 0) {
  auto* f = new TDMField(t, name, type, size, prec, scale, notNull, u"", deflt);
  t->Fields().Add(f);
  return f;
}

// The desired schema: customers and their orders, with awkward names.
struct Model {
  // Holds the tables that the raw pointers below refer to, so those pointers are good only while
  // this Model lives.
  TDMSchema s;
  TDMTable *customers, *orders;
  Model() {
    // With neither provider nor adapter this loads an empty schema and marks it loaded, before the
    // tables are added by hand.
    s.Tables();
    customers = TDMTable::Create(u"public.customers", u"", &s);
    Add(customers, u"id", ftInteger, 0, true);
    Add(customers, u"name", ftString, 40, false, u"'n''x'");
    // Size stays 0 for a decimal; 12 and 3 land in precision and scale and must come back as
    // numeric(12,3).
    Add(customers, u"balance", ftBCD, 0, false, u"", 12, 3);
    Add(customers, u"born", ftDate);
    Add(customers, u"seen", ftTimeStamp);
    Add(customers, u"big", ftLargeint);
    // The space and the capitals force the script to quote this name, as PostgreSQL folds unquoted
    // names to lower case.
    Add(customers, u"Mixed Case", ftSmallint, 0, true, u"0");
    customers->SetPrimaryKey(std::make_unique<TDMIndex>(customers, u"pk_customers"));
    customers->PrimaryKey()->Fields().Add(customers->FieldbyName(u"id"));

    orders = TDMTable::Create(u"public.Orders", u"", &s);
    Add(orders, u"id", ftInteger, 0, true);
    Add(orders, u"customer_id", ftInteger);
    Add(orders, u"total", ftFloat);
    orders->SetPrimaryKey(std::make_unique<TDMIndex>(orders, u"pk_orders"));
    orders->PrimaryKey()->Fields().Add(orders->FieldbyName(u"id"));
    // The first action is for delete and the second for update; two different ones are used so
    // that a swap would show when they are read back.
    TDMForeignKey* fk = TDMForeignKey::Create(orders, u"fk_orders_customer",
                                              TDMForeignKey::faCascade, TDMForeignKey::faSetNull);
    fk->SetFKTable(customers);
    // Fields and FKFields pair up by position: customer_id here refers to id in the next line.
    fk->Fields().Add(orders->FieldbyName(u"customer_id"));
    fk->FKFields().Add(customers->FieldbyName(u"id"));
    orders->Indexes().push_back(std::make_unique<TDMIndex>(orders, u"i_orders_customer"));
    orders->Indexes().back()->Fields().Add(orders->FieldbyName(u"customer_id"));
  }
};

TEST(DMPostgresOracle, UpdateScriptRunsAndReadsBack) {
  PgServer pg("pgadapter");
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  pg.Psql("-c 'DROP SCHEMA information_schema CASCADE'", nullptr);  // a short catalog
  Model want;
  TDMSchema db(u"", std::make_unique<TPsqlProvider>(&pg), nullptr);
  // No adapter was passed in, so the schema has to choose the PostgreSQL one from its provider.
  ASSERT_TRUE(dynamic_cast<TDMPostgresAdapter*>(db.Adapter()));
  // The script leads from the adapter's own schema to the one passed in, so db is what changes and
  // the model is the goal.
  const String script = db.Adapter()->CreateUpdateScript(&want.s);
  db.Provider().ExecuteScript(script);
  // The script changes only the server. Without a reload the lookups below would search the
  // catalog as it was before.
  db.Reload();

  TDMTable* c = db.TablebyName(u"public.customers");
  TDMTable* o = db.TablebyName(u"public.Orders");
  // Stops the test on a wrong count, since the loop below indexes seven fields.
  ASSERT_EQ(c->Fields().Count(), 7);
  // Size is filled only for the string column, precision and scale only for the decimal one.
  // Defaults return in the server's wording: 'n''x' gains the cast ::character varying.
  struct Expect {
    const char16_t* name;
    TFieldType type;
    int32_t size, prec, scale;
    const char16_t* native;
    bool notNull;
    const char16_t* deflt;
  } cols[] = {
      {u"id", ftInteger, 0, 0, 0, u"integer", true, u""},
      {u"name", ftString, 40, 0, 0, u"character varying(40)", false, u"'n''x'::character varying"},
      {u"balance", ftBCD, 0, 12, 3, u"numeric(12,3)", false, u""},
      {u"born", ftDate, 0, 0, 0, u"date", false, u""},
      {u"seen", ftTimeStamp, 0, 0, 0, u"timestamp without time zone", false, u""},
      {u"big", ftLargeint, 0, 0, 0, u"bigint", false, u""},
      {u"Mixed Case", ftSmallint, 0, 0, 0, u"smallint", true, u"0"},
  };
  for (int32_t i = 0; i < 7; ++i) {
    const TDMField* f = c->Fields()[i];
    // Adds the column name to a failure message, which would otherwise show only the shared line
    // of the loop.
    SCOPED_TRACE(StringToUtf8(f->Name()));
    EXPECT_EQ(f->Name(), cols[i].name);
    EXPECT_EQ(f->DataType(), cols[i].type);
    EXPECT_EQ(f->Size(), cols[i].size);
    EXPECT_EQ(f->Precision(), cols[i].prec);
    EXPECT_EQ(f->Scale(), cols[i].scale);
    EXPECT_EQ(f->NativeSQLType(), cols[i].native);
    EXPECT_EQ(f->IsNotNull(), cols[i].notNull);
    EXPECT_EQ(f->DefaultValue(), cols[i].deflt);
  }
  ASSERT_TRUE(c->PrimaryKey());
  EXPECT_EQ(c->PrimaryKey()->Name(), u"pk_customers");
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  const TDMForeignKey& fk = *o->ForeignKeys()[0];
  EXPECT_EQ(fk.Name(), u"fk_orders_customer");
  // Compares pointers: the key must lead to the very table object that db holds, not to a copy
  // with the same name.
  EXPECT_EQ(fk.FKTable(), c);
  EXPECT_EQ(fk.OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(fk.OnUpdate(), TDMForeignKey::faSetNull);
  TDMIndex* ix = o->FindIndex(u"i_orders_customer");
  ASSERT_TRUE(ix);
  EXPECT_EQ(ix->Fields().AsString(u","), u"customer_id");
  // The primary key is also listed among the table's indexes, marked by its flags.
  TDMIndex* pki = o->FindIndex(u"pk_orders");
  ASSERT_TRUE(pki);
  EXPECT_TRUE(pki->Flags().contains(TDMIndex::Primary));
  EXPECT_TRUE(pki->Flags().contains(TDMIndex::Unique));

  // The database now matches the model: nothing left to write.
  EXPECT_EQ(db.Adapter()->CreateUpdateScript(&want.s), u"");

  // A new column and a new table referring to an old one.
  Add(want.customers, u"note", ftString, 10, false, u"'a;--'");
  TDMTable* lines = TDMTable::Create(u"public.lines", u"", &want.s);
  Add(lines, u"order_id", ftInteger, 0, true);
  TDMForeignKey* lfk = TDMForeignKey::Create(lines, u"fk_lines_order");
  lfk->SetFKTable(want.orders);
  lfk->Fields().Add(lines->FieldbyName(u"order_id"));
  lfk->FKFields().Add(want.orders->FieldbyName(u"id"));
  // After the reload db already holds customers and Orders, so this script may carry only the
  // additions; creating an existing table again would be an error on the server.
  db.Provider().ExecuteScript(db.Adapter()->CreateUpdateScript(&want.s));
  db.Reload();
  // The semicolon and dashes come back whole, so the default was neither cut into two statements
  // nor taken for a comment.
  EXPECT_EQ(db.TablebyName(u"public.customers")->FieldbyName(u"note")->DefaultValue(),
            u"'a;--'::character varying");
  ASSERT_EQ(db.TablebyName(u"public.lines")->ForeignKeys().size(), 1u);
  // The model says 'a;--' and the catalog 'a;--'::character varying, yet no change is written: the
  // comparison must see past the server's cast.
  EXPECT_EQ(db.Adapter()->CreateUpdateScript(&want.s), u"");
}

TEST(DMPostgresOracle, DataDifferenceScriptMakesTablesEqual) {
  PgServer pg("pgdata");
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  pg.Psql("-c 'DROP SCHEMA information_schema CASCADE'", nullptr);  // a short catalog
  TDMSchema db(u"", std::make_unique<TPsqlProvider>(&pg), nullptr);
  // Key by key: (1,a) is equal in both tables, (1,b) and (2,a) exist only in src and must be
  // inserted, (1,c) and (3,a) exist only in dst and must be deleted.
  db.Provider().ExecuteScript(
      u"CREATE TABLE src (k1 integer, k2 varchar(10), name text, price numeric(10,2), d date, "
      u"PRIMARY KEY (k1, k2));"
      u"CREATE TABLE dst (LIKE src INCLUDING ALL);"
      u"INSERT INTO src VALUES (1, 'a', 'same', 1.5, '2024-03-05'), (1, 'b', 'it''s new', NULL, "
      u"NULL), (2, 'a', 'x''); drop table src; --', 2.25, '2001-01-31');"
      u"INSERT INTO dst VALUES (1, 'a', 'same', 1.5, '2024-03-05'), (1, 'c', 'gone', 0, NULL), "
      u"(3, 'a', NULL, 7, NULL);");
  db.Reload();
  TDMTable* src = db.TablebyName(u"public.src");
  TDMTable* dst = db.TablebyName(u"public.dst");
  const String script = db.Adapter()->TableDataDiffSQL(src, dst);
  // Position 0 means that the script opens with this delete, naming the row by both key columns.
  EXPECT_EQ(script.find(u"DELETE FROM \"public\".dst WHERE k1=1 and k2='c';\r\n"), 0u)
      << StringToUtf8(script);
  db.Provider().ExecuteScript(script);
  int st = 0;
  // Unaligned output without headers, sorted by the key, lets the two tables be compared as plain
  // text.
  const std::string a = pg.Psql("-At -c 'select * from src order by 1, 2'", &st);
  const std::string b = pg.Psql("-At -c 'select * from dst order by 1, 2'", &st);
  EXPECT_EQ(a, b);
  // Two empty outputs would be equal too. This shows that the awkward row is really there and that
  // its text was stored, not run.
  EXPECT_NE(a.find("x'); drop table src; --"), std::string::npos);
  EXPECT_EQ(db.Adapter()->TableDataDiffSQL(src, dst), u"");
}

}  // namespace

namespace {

// The schema's own DDL operations through the PostgreSQL adapter, one by one,
// each checked in the catalog the adapter reads back.
TEST(DMPostgresOracle, TableByTableChanges) {
  PgServer pg("pgsteps");
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  pg.Psql("-c 'DROP SCHEMA information_schema CASCADE'", nullptr);
  TDMSchema db(u"", std::make_unique<TPsqlProvider>(&pg), nullptr);
  // This first call loads the empty catalog, so the tables made below join a schema that is
  // already loaded.
  ASSERT_EQ(db.Tables().Count(), 0);

  // A table made in the model, then created with its key.
  TDMTable* shops = TDMTable::Create(u"public.shops", u"", &db);
  Add(shops, u"id", ftInteger, 0, true);
  Add(shops, u"title", ftString, 30);
  shops->SetPrimaryKey(std::make_unique<TDMIndex>(shops, db.CreatePKName(shops)));
  shops->PrimaryKey()->Fields().Add(shops->FieldbyName(u"id"));
  db.CreateTable(shops);
  ASSERT_EQ(shops->Fields().Count(), 2);
  // Add leaves the native type empty, so finding it here without a Reload shows that CreateTable
  // read the columns back from the server.
  EXPECT_EQ(shops->Fields()[1]->NativeSQLType(), u"character varying(30)");
  ASSERT_TRUE(db.TablebyName(u"public.shops")->PrimaryKey());

  TDMTable* goods = TDMTable::Create(u"public.goods", u"", &db);
  Add(goods, u"id", ftInteger, 0, true);
  Add(goods, u"shop_id", ftInteger);
  db.CreateTable(goods);

  // An index, a foreign key to the shops' key, a column with an awkward default.
  TDMField* const shopField[] = {goods->FieldbyName(u"shop_id")};
  goods->AddIndex(shopField);
  // The empty name leaves the naming to AddForeignKey, and no target columns are given, only the
  // table.
  goods->AddForeignKey(shopField, db.TablebyName(u"public.shops"), {}, TDMForeignKey::faCascade);
  // Here the default is a bare value, unlike in Add: it's; -- must reach the server as 'it''s;
  // --'.
  goods->AddField(u"note", u"text", false, u"it's; --");
  db.Reload();
  // Reload reads the tables anew, so the pointer is looked up again and not reused.
  goods = db.TablebyName(u"public.goods");
  ASSERT_EQ(goods->Fields().Count(), 3);
  EXPECT_EQ(goods->FieldbyName(u"note")->DefaultValue(), u"'it''s; --'::text");
  ASSERT_EQ(goods->ForeignKeys().size(), 1u);
  EXPECT_EQ(goods->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(goods->ForeignKeys()[0]->FKTable(), db.TablebyName(u"public.shops"));
  bool indexed = false;
  // The index was added without a name, so it is recognised by its single column.
  for (const auto& ix : goods->Indexes())
    indexed = indexed || (ix->Fields().Count() == 1 && ix->Fields()[0]->Name() == u"shop_id");
  EXPECT_TRUE(indexed);

  // Dropping the column takes its index and key along, in the catalog and the model.
  goods->DeleteField(u"shop_id");
  // Checked before the reload on purpose: the model must drop the key at once, and the checks
  // after the reload cover the catalog.
  EXPECT_TRUE(goods->ForeignKeys().empty());
  db.Reload();
  EXPECT_EQ(db.TablebyName(u"public.goods")->Fields().Count(), 2);
  EXPECT_TRUE(db.TablebyName(u"public.goods")->ForeignKeys().empty());
  db.DropTable(db.TablebyName(u"public.goods"));
  db.Reload();
  // Only shops is left.
  EXPECT_EQ(db.Tables().Count(), 1);
}

}  // namespace
