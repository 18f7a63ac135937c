// The MySQL adapter against a private MariaDB server: the update script written
// from a schema model runs there, information_schema read back through the
// adapter holds exactly the model, and the data-difference script makes two
// tables equal.
#include <gtest/gtest.h>

#include "mariadb_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"

namespace {

using namespace ht;
using httest::MariaServer;
using httest::TMariaProvider;

// Appends a field with no native type, so the adapter must derive one from type and size: ftString
// with size 40 ends up as varchar(40) in the server.
TDMField* Add(TDMTable* t, const String& name, TFieldType type, int32_t size = 0,
              bool notNull = false, const String& deflt = {}, int32_t prec = 0, int32_t scale = 0) {
  auto* f = new TDMField(t, name, type, size, prec, scale, notNull, u"", deflt);
  t->Fields().Add(f);
  return f;
}

// Creates the database "shop" and an empty schema over it, with the adapter left for the schema to
// choose. The provider is given the address of the server, so m must outlive the result. Call it
// once per server, since a second CREATE DATABASE of the same name fails.
std::unique_ptr<TDMSchema> Database(const MariaServer& m) {
  int st = 0;
  m.Run("CREATE DATABASE shop;", &st);
  return std::make_unique<TDMSchema>(u"shop", std::make_unique<TMariaProvider>(&m, u"shop"),
                                     nullptr);
}

TEST(DMMySQLOracle, UpdateScriptRunsAndReadsBack) {
  MariaServer m("mysqladapter");
  if (!m.up) GTEST_SKIP() << "MariaDB could not be started";
  // A schema without a provider serves as a pure model: it is filled by hand and compared with the
  // database.
  TDMSchema want;
  want.Tables();
  TDMTable* customers = TDMTable::Create(u"customers", u"", &want);
  Add(customers, u"id", ftInteger, 0, true);
  Add(customers, u"name", ftString, 40, false, u"'n''x'");
  Add(customers, u"balance", ftBCD, 0, false, u"", 12, 3);
  Add(customers, u"born", ftDate);
  Add(customers, u"big", ftLargeint);
  // The backtick is MySQL's own quote for names, so it has to be doubled in the DDL; the blank and
  // the capitals must survive as well.
  Add(customers, u"Mixed `Case`", ftSmallint, 0, true, u"0");
  customers->SetPrimaryKey(std::make_unique<TDMIndex>(customers, u"pk_customers"));
  customers->PrimaryKey()->Fields().Add(customers->FieldbyName(u"id"));
  TDMTable* orders = TDMTable::Create(u"order", u"", &want);  // a reserved word
  Add(orders, u"id", ftInteger, 0, true);
  Add(orders, u"customer_id", ftInteger);
  Add(orders, u"total", ftFloat);
  orders->SetPrimaryKey(std::make_unique<TDMIndex>(orders, u"pk_order"));
  orders->PrimaryKey()->Fields().Add(orders->FieldbyName(u"id"));
  // The delete rule comes first, then the update rule, as the checks on OnDelete and OnUpdate
  // below confirm.
  TDMForeignKey* fk = TDMForeignKey::Create(orders, u"fk_order_customer", TDMForeignKey::faCascade,
                                            TDMForeignKey::faSetNull);
  fk->SetFKTable(customers);
  fk->Fields().Add(orders->FieldbyName(u"customer_id"));
  fk->FKFields().Add(customers->FieldbyName(u"id"));
  orders->Indexes().push_back(std::make_unique<TDMIndex>(orders, u"i_order_total"));
  orders->Indexes().back()->Fields().Add(orders->FieldbyName(u"total"));

  auto db = Database(m);
  ASSERT_TRUE(dynamic_cast<TDMMySQLAdapter*>(db->Adapter()));
  db->Provider().ExecuteScript(db->Adapter()->CreateUpdateScript(&want));
  db->Reload();
  TDMTable* c = db->TablebyName(u"customers");
  TDMTable* o = db->TablebyName(u"order");
  ASSERT_EQ(c->Fields().Count(), 6);
  struct Expect {
    const char16_t* name;
    TFieldType type;
    const char16_t* native;
    bool notNull;
    // MariaDB reports the default as SQL text, so a string keeps its quotes and a nullable column
    // without a default shows NULL.
    const char16_t* deflt;
  } cols[] = {
      {u"id", ftInteger, u"int(11)", true, u""},
      {u"name", ftString, u"varchar(40)", false, u"'n''x'"},
      {u"balance", ftBCD, u"decimal(12,3)", false, u"NULL"},
      {u"born", ftDate, u"date", false, u"NULL"},
      {u"big", ftLargeint, u"bigint(20)", false, u"NULL"},
      {u"Mixed `Case`", ftSmallint, u"smallint(6)", true, u"0"},
  };
  for (int32_t i = 0; i < 6; ++i) {
    const TDMField* f = c->Fields()[i];
    SCOPED_TRACE(StringToUtf8(f->Name()));
    EXPECT_EQ(f->Name(), cols[i].name);
    EXPECT_EQ(f->DataType(), cols[i].type);
    EXPECT_EQ(f->NativeSQLType(), cols[i].native);
    EXPECT_EQ(f->IsNotNull(), cols[i].notNull);
    // Compares the defaults of id, name and the mixed-case column. The nullable columns without a
    // default in the model are passed over.
    if (cols[i].notNull || i == 1) {
      EXPECT_EQ(f->DefaultValue(), cols[i].deflt);
    }
  }
  EXPECT_EQ(c->FieldbyName(u"name")->Size(), 40);
  ASSERT_TRUE(c->PrimaryKey());
  EXPECT_EQ(c->PrimaryKey()->Fields().AsString(u","), u"id");
  ASSERT_EQ(o->ForeignKeys().size(), 1u);
  EXPECT_EQ(o->ForeignKeys()[0]->Name(), u"fk_order_customer");
  EXPECT_EQ(o->ForeignKeys()[0]->FKTable(), c);
  EXPECT_EQ(o->ForeignKeys()[0]->OnDelete(), TDMForeignKey::faCascade);
  EXPECT_EQ(o->ForeignKeys()[0]->OnUpdate(), TDMForeignKey::faSetNull);
  ASSERT_TRUE(o->FindIndex(u"i_order_total"));
  // MySQL names the index of a primary key PRIMARY whatever the constraint was called, so pk_order
  // does not come back. The index is listed beside the ordinary ones and known by its flag.
  ASSERT_TRUE(o->FindIndex(u"PRIMARY"));
  EXPECT_TRUE(o->FindIndex(u"PRIMARY")->Flags().contains(TDMIndex::Primary));
  // The database now matches the model.
  EXPECT_EQ(db->Adapter()->CreateUpdateScript(&want), u"");
  // A new column is added.
  Add(customers, u"note", ftString, 10, false, u"'a;--'");
  db->Provider().ExecuteScript(db->Adapter()->CreateUpdateScript(&want));
  db->Reload();
  // Here the quotes stay part of the default, unlike in the Firebird reader.
  EXPECT_EQ(db->TablebyName(u"customers")->FieldbyName(u"note")->DefaultValue(), u"'a;--'");
  EXPECT_EQ(db->Adapter()->CreateUpdateScript(&want), u"");

  // Defaults holding backslashes and quotes arrive exactly (MySQL reads a
  // backslash inside a literal as an escape).
  struct Case {
    const char16_t* deflt;
    // The value a new row receives, not the text of the default. 'it''s' is a proper literal and
    // gives it's. In 'a\' the backslash would escape the closing quote, so the whole text, outer
    // quotes included, becomes the value.
    const char16_t* value;
  } cases[] = {
      {u"x\\'; DROP TABLE customers; --", u"x\\'; DROP TABLE customers; --"},
      {u"'a\\'", u"'a\\'"},  // no literal MySQL reads back as written: taken as text
      {u"'it''s'", u"it's"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const String col = u"c" + IntToStr(++n);
    db->TablebyName(u"customers")->AddField(col, u"varchar(60)", false, c.deflt);
    int st = 0;
    // Naming only the id makes the server fill in the column under test from its default. The ids
    // 101 to 103 keep the primary key unique.
    m.Run("insert into shop.customers (id) values (" + std::to_string(100 + n) + ")", &st);
    ASSERT_EQ(st, 0);
    std::vector<String> header;
    const auto rows =
        httest::ParseBatch(m.Run("select " + StringToUtf8(col) +
                                     " from shop.customers where id = " + std::to_string(100 + n),
                                 &st),
                           header);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsString(), c.value);
  }
  // Six columns from the model, then note, then c1 to c3. The count also shows that the DROP TABLE
  // inside the first default did not run.
  EXPECT_EQ(db->TablebyName(u"customers")->Fields().Count(), 10);
}

TEST(DMMySQLOracle, DataDifferenceScriptMakesTablesEqual) {
  MariaServer m("mysqldata");
  if (!m.up) GTEST_SKIP() << "MariaDB could not be started";
  auto db = Database(m);
  // Row (1, a) is the same in both tables, (1, b) and (2, a) are only in src, (1, c) and (3, a)
  // only in dst. The shared k1 of 1 means that rows must be matched on both key columns. Four
  // backslashes here are two in the SQL and one in the stored value.
  db->Provider().ExecuteScript(
      u"CREATE TABLE src (k1 integer, k2 varchar(10), name text, price decimal(10,2), d date, "
      u"PRIMARY KEY (k1, k2));"
      u"CREATE TABLE dst LIKE src;"
      u"INSERT INTO src VALUES (1, 'a', 'same', 1.5, '2024-03-05'), (1, 'b', 'it''s \\\\ new', "
      u"NULL, NULL), (2, 'a', 'x''); drop table src; --', 2.25, '2001-01-31');"
      u"INSERT INTO dst VALUES (1, 'a', 'same', 1.5, '2024-03-05'), (1, 'c', 'gone', 0, NULL), "
      u"(3, 'a', NULL, 7, NULL);");
  db->Reload();
  TDMTable* src = db->TablebyName(u"src");
  TDMTable* dst = db->TablebyName(u"dst");
  // The script changes dst, its second argument, to match src.
  const String script = db->Adapter()->TableDataDiffSQL(src, dst);
  db->Provider().ExecuteScript(script);
  int st = 0;
  // Sorting by the two key columns gives both listings the same row order, so equal text means
  // equal rows.
  EXPECT_EQ(m.Run("select * from shop.src order by 1, 2", &st),
            m.Run("select * from shop.dst order by 1, 2", &st));
  // A second comparison finds nothing to do, so NULLs, dates and decimals that are equal must not
  // count as differences.
  EXPECT_EQ(db->Adapter()->TableDataDiffSQL(src, dst), u"");
}

}  // namespace
