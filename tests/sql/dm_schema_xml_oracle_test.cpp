// The schema's XML form against live catalogs: a schema read from SQLite,
// PostgreSQL and MariaDB through its adapter, written as XML and read back without
// a provider, is the catalog again (the adapter's update script from the live
// schema to the copy is empty), and xmllint accepts the document and counts in it
// the tables, columns and keys the server itself reports.
#include <gtest/gtest.h>

#include <string>

#include "mariadb_server.h"
#include "pg_server.h"
#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_schema.h"
#include "sqlite_provider.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::TSQLiteProvider;

// xmllint's answer to an XPath count over the file, as a number (-1 on failure).
int XPathCount(const std::string& file, const std::string& expr) {
  int st = 0;
  // The expression goes to the shell inside double quotes, so it must use single quotes for its
  // own strings. The value -1 keeps a failed run apart from a true count of 0.
  const std::string out =
      httest::RunCommand("xmllint --xpath \"" + expr + "\" " + file + " 2>&1", &st);
  return st == 0 ? std::atoi(out.c_str()) : -1;
}

// The first number in a client's output.
int FirstNumber(const std::string& s) {
  const size_t at = s.find_first_of("0123456789");
  return at == std::string::npos ? -1 : std::atoi(s.c_str() + at);
}

// What the server says about its own catalog. Views count as tables and their columns as fields,
// keys counts primary keys, and foreign counts constraints, not their columns.
struct Counts {
  int tables, fields, keys, foreign;
};

// Writes the live schema as XML, reads it back, and checks the copy against the
// live catalog and xmllint's counts against the server's. Prefix selects the
// tables of the test among a server's own (their names start with it).
void CheckRoundTrip(TDMSchema& live, const std::string& tag, const Counts& catalog,
                    const std::string& prefix) {
  // The live schema is read from the database first, so that the XML describes the catalog as the
  // test's script left it.
  live.Reload();
  const String xml = live.AsXML();
  // The copy has no provider, so whatever it knows must come from the XML, including the provider
  // type checked below.
  TDMSchema copy;
  copy.SetAsXML(xml);
  EXPECT_EQ(copy.ProviderType(), live.ProviderType());
  ASSERT_EQ(copy.Tables().Count(), live.Tables().Count());
  // The live schema's adapter compares both sides. An empty script means that it found nothing to
  // change, and any difference is printed as SQL when the check fails.
  EXPECT_EQ(StringToUtf8(live.Adapter()->CreateUpdateScript(&copy)), "") << tag;

  const std::string file = httest::TempFile(tag + "_schema.xml", StringToUtf8(xml));
  int st = 0;
  const std::string lint = httest::RunCommand("xmllint --noout " + file + " 2>&1", &st);
  EXPECT_EQ(st, 0) << lint;
  // An empty prefix matches every name, since starts-with is true for an empty string. That suits
  // a server where the whole database belongs to the test.
  const std::string t = "//TABLES/TABLE[starts-with(@NAME,'" + prefix + "')]";
  EXPECT_EQ(XPathCount(file, "count(" + t + ")"), catalog.tables) << tag;
  EXPECT_EQ(XPathCount(file, "count(" + t + "/FIELDS/FIELD)"), catalog.fields) << tag;
  EXPECT_EQ(XPathCount(file, "count(" + t + "/PRIMARY_KEY)"), catalog.keys) << tag;
  EXPECT_EQ(XPathCount(file, "count(" + t + "/FOREIGN_KEYS/FK)"), catalog.foreign) << tag;
}

TEST(DMSchemaXMLOracle, SQLiteCatalog) {
  const std::string db = httest::TempDir() + "schema_xml.db";
  // A file left by an earlier run would make the CREATE TABLE statements fail.
  std::remove(db.c_str());
  {
    // The provider that creates the tables ends with this block, before a second one opens the
    // same file for the schema.
    auto p = std::make_unique<TSQLiteProvider>(db);
    p->ExecuteScript(
        u"CREATE TABLE t_customers (id INTEGER PRIMARY KEY, name varchar(30) NOT NULL DEFAULT "
        u"'x', note TEXT);"
        u"CREATE TABLE t_orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES "
        u"t_customers(id) ON DELETE CASCADE, total NUMERIC(10,2), made DATE);"
        u"CREATE TABLE t_lines (order_id INTEGER, line INTEGER, qty INTEGER, PRIMARY KEY "
        u"(order_id, line), FOREIGN KEY (order_id) REFERENCES t_orders(id));"
        u"CREATE INDEX i_orders_made ON t_orders(made, total);"
        u"CREATE VIEW t_view AS SELECT id FROM t_orders;");
  }
  TDMSchema live(u"", std::make_unique<TSQLiteProvider>(db), nullptr);
  // The sqlite3 client answers independently of the provider under test. The query stands in
  // double quotes for the shell and therefore uses single quotes inside.
  const auto ask = [&](const std::string& sql) {
    return FirstNumber(httest::RunCommand("sqlite3 " + db + " \"" + sql + "\" 2>&1"));
  };
  Counts c;
  // An underscore is a wildcard in LIKE, so it is escaped to match itself. Three tables and one
  // view make 4.
  c.tables = ask("select count(*) from sqlite_master where type in ('table','view') and name "
                 "like 't\\_%' escape '\\'");
  // The join lists the columns table by table: 3 + 4 + 3, and 1 for the view, give 11.
  c.fields = ask("select count(*) from sqlite_master m, pragma_table_info(m.name) where m.type "
                 "in ('table','view') and m.name like 't\\_%' escape '\\'");
  // Each column of a key has a pk number above zero, so t_lines yields two rows. Counting distinct
  // table names gives one key for it and 3 in total.
  c.keys = ask("select count(distinct m.name) from sqlite_master m, pragma_table_info(m.name) p "
               "where m.type='table' and m.name like 't\\_%' escape '\\' and p.pk > 0");
  c.foreign = ask("select count(*) from (select distinct m.name, f.id from sqlite_master m, "
                  "pragma_foreign_key_list(m.name) f where m.name like 't\\_%' escape '\\')");
  // A fixed number guards the comparison: if the client could not run, its count would be -1, and
  // a failed xmllint also gives -1, so the two would agree.
  ASSERT_EQ(c.tables, 4);
  CheckRoundTrip(live, "sqlite", c, "t_");
}

TEST(DMSchemaXMLOracle, PostgresCatalog) {
  httest::PgServer pg("pgschemaxml");
  if (!pg.up) GTEST_SKIP() << "PostgreSQL could not be started";
  pg.Psql("-c 'DROP SCHEMA information_schema CASCADE'", nullptr);  // a short catalog
  int st = 0;
  pg.RunScript(
      "CREATE TABLE customers (id integer PRIMARY KEY, name varchar(30) NOT NULL DEFAULT 'x', "
      "balance numeric(12,3), born timestamp, note text);"
      "CREATE TABLE orders (id bigint PRIMARY KEY, customer_id integer REFERENCES customers(id) "
      "ON DELETE CASCADE ON UPDATE SET NULL, made date);"
      "CREATE UNIQUE INDEX i_orders_made ON orders(made);"
      "COMMENT ON TABLE customers IS 'People';"
      "CREATE VIEW v_orders AS SELECT id FROM orders;",
      &st);
  ASSERT_EQ(st, 0);
  TDMSchema live(u"", std::make_unique<httest::TPsqlProvider>(&pg), nullptr);
  const auto ask = [&](const std::string& sql) {
    // The status is not looked at. A query that fails shows up as a wrong number in the checks
    // that follow.
    return FirstNumber(pg.RunScript(sql, nullptr));
  };
  Counts c;
  // The relation kinds r and v are tables and views, so indexes are left out. customers, orders
  // and v_orders make 3.
  c.tables = ask(
      "select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace where "
      "n.nspname = 'public' and c.relkind in ('r', 'v');");
  // System columns have numbers below 1, and dropped columns stay in pg_attribute with a mark, so
  // both are filtered out. That leaves 5 + 3 + 1 = 9.
  c.fields = ask(
      "select count(*) from pg_attribute a join pg_class c on c.oid = a.attrelid join "
      "pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public' and c.relkind in "
      "('r', 'v') and a.attnum > 0 and not a.attisdropped;");
  c.keys = ask(
      "select count(*) from pg_constraint k join pg_namespace n on n.oid = k.connamespace where "
      "n.nspname = 'public' and k.contype = 'p';");
  c.foreign = ask(
      "select count(*) from pg_constraint k join pg_namespace n on n.oid = k.connamespace where "
      "n.nspname = 'public' and k.contype = 'f';");
  ASSERT_EQ(c.tables, 3);
  // The adapter's table names carry their schema here, so this prefix picks the test's tables and
  // leaves out those of the server.
  CheckRoundTrip(live, "pg", c, "public.");
}

TEST(DMSchemaXMLOracle, MariaDBCatalog) {
  httest::MariaServer m("mariaschemaxml");
  if (!m.up) GTEST_SKIP() << "MariaDB could not be started";
  int st = 0;
  m.Run(
      "CREATE DATABASE shop; USE shop;"
      "CREATE TABLE customers (id int PRIMARY KEY, name varchar(30) NOT NULL DEFAULT 'x', "
      "balance decimal(12,3), born datetime) ENGINE=InnoDB;"
      "CREATE TABLE orders (id bigint PRIMARY KEY, customer_id int, made date, "
      "CONSTRAINT fk_o_c FOREIGN KEY (customer_id) REFERENCES customers(id) ON DELETE CASCADE, "
      "INDEX i_made (made)) ENGINE=InnoDB;",
      &st);
  ASSERT_EQ(st, 0);
  // The schema gets the database name as well as the provider, since the server also holds
  // databases of its own.
  TDMSchema live(u"shop", std::make_unique<httest::TMariaProvider>(&m, u"shop"), nullptr);
  const auto ask = [&](const std::string& sql) { return FirstNumber(m.Run(sql, nullptr)); };
  Counts c;
  // The filter on table_schema limits the counts to the new database: 2 tables with 4 + 3 columns,
  // two primary keys and one foreign key.
  c.tables = ask("select count(*) from information_schema.tables where table_schema='shop';");
  c.fields = ask("select count(*) from information_schema.columns where table_schema='shop';");
  c.keys = ask(
      "select count(*) from information_schema.table_constraints where table_schema='shop' and "
      "constraint_type='PRIMARY KEY';");
  c.foreign = ask(
      "select count(*) from information_schema.table_constraints where table_schema='shop' and "
      "constraint_type='FOREIGN KEY';");
  ASSERT_EQ(c.tables, 2);
  // The table names have no common start, and the schema covers just this database, so no prefix
  // is needed.
  CheckRoundTrip(live, "maria", c, "");
}

}  // namespace
