// Rewritten queries run on real servers: the row limits ChangeRowLimit writes
// for SQLite, PostgreSQL and MySQL return rows skip + 1 to skip + fetch in
// sqlite3, a private PostgreSQL and a private MariaDB; and a browsing query
// built by CreateQueryforTable over a schema read back from PostgreSQL runs
// there and returns what the same join written by hand returns.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "mariadb_server.h"
#include "pg_server.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"

namespace {

using namespace ht;

// Line breaks stay: each \r only becomes \n, so CR LF turns into two newlines, which SQL reads as
// plain white space.
std::string OneLine(const String& s) {
  std::string r = StringToUtf8(s);
  for (char& c : r)
    if (c == '\r') c = '\n';
  return r;
}

// Dropping empty lines also drops a row that prints as nothing; the row-limit queries select only
// k, which is never null here, so no expected row is lost.
std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) v.push_back(line);
  return v;
}

struct Limit {
  int32_t skip, fetch;
};
// Over the 12 rows of t, {11, 5} runs past the end and leaves one row, while {15, 2} starts beyond
// it and {2, 0} fetches nothing, so both of these expect no rows.
const Limit kLimits[] = {{0, 1}, {0, 5}, {3, 4}, {11, 5}, {15, 2}, {2, 0}};
// The second query brings its own limit, which must be replaced: were it kept, {0, 5} would give 2
// rows at most. The third checks that the new limit lands on the outer select of a WITH query.
const char16_t* const kQueries[] = {
    u"select k from t order by k", u"select k from t where k > 0 order by k limit 2 offset 1",
    u"with a as (select k from t), b as (select k from a where k > 0) select k from b order by k"};

// Rows skip + 1 .. skip + fetch of k = 1 .. 12.
std::vector<std::string> Expected(const Limit& l) {
  std::vector<std::string> v;
  // For {11, 5} k runs from 12 to min(12, 16) and gives "12"; for {15, 2} it would start at 16, so
  // the loop body is skipped and the list stays empty.
  for (int k = l.skip + 1; k <= std::min(12, l.skip + l.fetch); ++k) v.push_back(std::to_string(k));
  return v;
}

TEST(SelectRewriteOracle, RowLimitsRunInSqlite) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_exec(db, "create table t (k integer)", nullptr, nullptr, nullptr);
  for (int k = 12; k >= 1; --k)
    sqlite3_exec(db, ("insert into t values (" + std::to_string(k) + ")").c_str(), nullptr, nullptr,
                 nullptr);
  for (const char16_t* q : kQueries)
    for (const Limit& l : kLimits) {
      const std::string sql =
          OneLine(TSQLSelectQuery::ChangeRowLimit(q, l.skip, l.fetch, TSQLDialectSQLite::Class()));
      std::vector<std::string> got;
      char* err = nullptr;
      sqlite3_exec(
          db, sql.c_str(),
          [](void* p, int, char** v, char**) {
            // SQLite hands values over as text, with a null pointer for NULL; k is never null, so
            // v[0] can be copied. Returning anything but 0 would abort the query.
            static_cast<std::vector<std::string>*>(p)->push_back(v[0]);
            return 0;
          },
          &got, &err);
      // The message is streamed only when the check fails, so a null err is never printed. SQLite
      // allocates the text, and sqlite3_free accepts null.
      EXPECT_EQ(err, nullptr) << sql << ": " << err;
      sqlite3_free(err);
      EXPECT_EQ(got, Expected(l)) << sql;
    }
  sqlite3_close(db);
}

TEST(SelectRewriteOracle, RowLimitsRunInPostgres) {
  httest::PgServer pg("pg_rowlimit", 5493);
  if (!pg.up) GTEST_SKIP() << "no PostgreSQL server could be started";
  int st = 0;
  pg.RunScript("create table t (k integer); insert into t select generate_series(1, 12);", &st);
  ASSERT_EQ(st, 0);
  for (const char16_t* q : kQueries)
    for (const Limit& l : kLimits) {
      const std::string sql = OneLine(
          TSQLSelectQuery::ChangeRowLimit(q, l.skip, l.fetch, TSQLDialectPostgres::Class()));
      const std::string out = pg.RunScript(sql + ";\n", &st);
      ASSERT_EQ(st, 0) << sql << "\n" << out;
      EXPECT_EQ(Lines(out), Expected(l)) << sql;
    }
}

TEST(SelectRewriteOracle, RowLimitsRunInMariaDB) {
  httest::MariaServer m("maria_rowlimit");
  if (!m.up) GTEST_SKIP() << "no MariaDB server could be started";
  int st = 0;
  std::string setup = "create database d; use d; create table t (k integer);";
  for (int k = 1; k <= 12; ++k) setup += " insert into t values (" + std::to_string(k) + ");";
  m.Run(setup, &st);
  ASSERT_EQ(st, 0);
  for (const char16_t* q : kQueries)
    for (const Limit& l : kLimits) {
      const std::string sql =
          OneLine(TSQLSelectQuery::ChangeRowLimit(q, l.skip, l.fetch, TSQLDialectMySQL::Class()));
      // Each run names the database again, so the query does not rely on a default left by the
      // setup run.
      const std::string out = m.Run("use d;\n" + sql + ";\n", &st);
      ASSERT_EQ(st, 0) << sql << "\n" << out;
      std::vector<std::string> rows = Lines(out);
      // With {15, 2} or {2, 0} the output may hold no line at all, and erasing from an empty
      // vector is undefined.
      if (!rows.empty()) rows.erase(rows.begin());  // the header
      EXPECT_EQ(rows, Expected(l)) << sql;
    }
}

TEST(SelectRewriteOracle, QueryForTableRunsInPostgres) {
  httest::PgServer pg("pg_browse", 5494);
  if (!pg.up) GTEST_SKIP() << "no PostgreSQL server could be started";
  int st = 0;
  // Order 3 has no customer and must survive the joins; order 4 belongs to shop 2 and must be
  // filtered out. The totals all differ, so sorting by them leaves one possible sequence.
  const std::string setup =
      "create table cities (id integer primary key, code varchar(10), title varchar(100));\n"
      "create table customers (id integer primary key, name varchar(60),\n"
      "  city_id integer not null references cities (id));\n"
      "create table shops (id integer primary key, label varchar(40));\n"
      "create table orders (id integer primary key, shop_id integer not null references shops (id),\n"
      "  customer_id integer references customers (id), total float, note varchar(30));\n"
      "insert into cities values (1, 'A', 'Astana'), (2, 'B', 'Bern');\n"
      "insert into customers values (1, 'Ann', 2), (2, 'Bob', 1), (3, 'Cy', 2);\n"
      "insert into shops values (1, 'north'), (2, 'south');\n"
      "insert into orders values (1, 1, 1, 10.5, 'x'), (2, 1, 2, 7, null), (3, 1, null, 3, 'y'),\n"
      "  (4, 2, 3, 99, 'z'), (5, 1, 3, 12, 'w');\n";
  const std::string out0 = pg.RunScript(setup, &st);
  ASSERT_EQ(st, 0) << out0;
  TDMSchema db(u"", std::make_unique<httest::TPsqlProvider>(&pg), nullptr);
  db.Reload();
  TDMTable* orders = db.FindTable(u"public.orders");
  TDMTable* shops = db.FindTable(u"public.shops");
  ASSERT_TRUE(orders && shops);
  TSQLSelectQuery q(nullptr);
  q.CreateQueryforTable(orders, shops, 2, u"", u"TOTAL DESC", {}, {}, false);
  const std::string sql = OneLine(q.AsSQLString());
  // The master link is a parameter; the value goes in as a psql variable.
  ASSERT_EQ(q.Params().Count(), 1) << sql;
  EXPECT_EQ(StringToUtf8(q.Params()[0].Name), "id") << sql;
  std::vector<std::string> hidden;
  for (auto& c : q.Statements[0]->Columns)
    if (c->Hidden()) hidden.push_back(StringToUtf8(c->ColumnName()));
  EXPECT_EQ(hidden, (std::vector<std::string>{"id"}));
  // \set ends at the line break, so the query starts on a line of its own. psql then replaces :id
  // with 1, the key of shop north, which is why the parameter's name had to be exactly "id".
  const std::string ours = pg.RunScript("\\set id 1\n" + sql + ";\n", &st);
  ASSERT_EQ(st, 0) << sql << "\n" << ours;
  // The city hangs on the customer, so it too needs a left join although city_id is not null:
  // order 3 has no customer row to supply one.
  const std::string theirs = pg.RunScript(
      "select o.id, c.name as customer_id, ci.title as city_id, o.total, o.note from orders o\n"
      "left join customers c on c.id = o.customer_id left join cities ci on ci.id = c.city_id\n"
      "where o.shop_id = 1 order by o.total desc;\n",
      &st);
  ASSERT_EQ(st, 0) << theirs;
  EXPECT_EQ(Lines(ours), Lines(theirs)) << sql;
  // Orders 5, 1, 2 and 3, by falling total. The count keeps two equally empty outputs from
  // passing.
  EXPECT_EQ(Lines(ours).size(), 4u) << sql;
}

}  // namespace
