// ORDER BY keys that the select list does not hold (columns, expressions over
// them, aggregates of a grouped query, a joined table's column, a correlated
// sub-query) against SQLite: the same tables, the same query, the same rows in
// the same order. Every order here is total, so one answer is right; no key
// does arithmetic on a Null (it counts as 0 here, SQLite gives NULL).
#include <gtest/gtest.h>

#include <sstream>

#include "select_test_util.h"
#include "test_util.h"

namespace {

using namespace ht;
using selecttest::Db;

// One row of the goods table, read by both Shop and SqliteTables, so that the engine and SQLite
// start from equal values. An int or a double cannot hold Null, so a negative qty or w stands for
// it; a truly negative amount therefore cannot be put in this table.
struct Goods {
  int id;
  const char* name;
  const char* cat;
  int price;
  int qty;  // -1: NULL
  double w;  // < 0: NULL
};

// Several queries order by price or name alone, which is a total order only because no price and
// no name occurs twice. A new row with a price already used would allow two right answers. qty and
// w do hold Nulls, and qty has two of them (cup and ball), so queries ordering by these add id as
// the last key.
const Goods kGoods[] = {
    {1, "pen", "office", 12, 5, 0.02},   {2, "lamp", "home", 40, 2, 1.5},
    {3, "cup", "home", 7, -1, 0.3},      {4, "desk", "office", 150, 1, -1},
    {5, "mop", "home", 19, 7, 1.1},      {6, "ink", "office", 9, 12, 0.05},
    {7, "rug", "home", 64, 3, 4.2},      {8, "tape", "office", 3, 30, 0.01},
    {9, "ball", "sport", 25, -1, 0.45},  {10, "net", "sport", 33, 4, 2.5},
};

struct Cat {
  const char* cat;
  int rank;
};
// The ranks give sport, home, office, which differs from the alphabetical order, so a sort by cat
// in place of c.rank shows up. Each cat stands here once, so a join with goods yields one row for
// each item.
const Cat kCats[] = {{"home", 2}, {"office", 3}, {"sport", 1}};

Db Shop() {
  Db db;
  std::vector<std::vector<Variant>> rows;
  // Values are pushed in the order of the field list given to db.Table below; a column moved in
  // one place must be moved in the other and in SqliteTables.
  for (const Goods& g : kGoods)
    rows.push_back({Variant(g.id), Variant(Utf8ToString(g.name)), Variant(Utf8ToString(g.cat)),
                    Variant(g.price), g.qty < 0 ? Variant::Null() : Variant(g.qty),
                    g.w < 0 ? Variant::Null() : Variant(g.w)});
  db.Table(u"goods",
           {{u"id", ftInteger},
            {u"name", ftWideString},
            {u"cat", ftWideString},
            {u"price", ftInteger},
            {u"qty", ftInteger},
            {u"w", ftFloat}},
           rows);
  std::vector<std::vector<Variant>> cats;
  for (const Cat& c : kCats) cats.push_back({Variant(Utf8ToString(c.cat)), Variant(c.rank)});
  db.Table(u"cats", {{u"cat", ftWideString}, {u"rank", ftInteger}}, cats);
  return db;
}

// Writes the same two tables as SQL text. Names and cats go between quotes without escaping, so a
// name holding an apostrophe would break the insert.
std::string SqliteTables() {
  std::ostringstream s;
  s << "create table goods(id integer, name text, cat text, price integer, qty integer, w real);\n";
  for (const Goods& g : kGoods) {
    s << "insert into goods values(" << g.id << ", '" << g.name << "', '" << g.cat << "', "
      << g.price << ", " << (g.qty < 0 ? std::string("NULL") : std::to_string(g.qty)) << ", ";
    // The stream prints a double with its default six significant digits: 0.45 comes out
    // unchanged, but a longer weight would reach SQLite rounded while Shop passes the full value.
    if (g.w < 0)
      s << "NULL";
    else
      s << g.w;
    s << ");\n";
  }
  s << "create table cats(cat text, rank integer);\n";
  for (const Cat& c : kCats) s << "insert into cats values('" << c.cat << "', " << c.rank << ");\n";
  return s.str();
}

// Each call starts a new process on an in-memory database and builds the tables again, so no query
// sees what an earlier one left. The separator and the Null text are chosen to match the row
// strings that db.Rows returns.
std::vector<std::string> SqliteRows(const std::string& SQL) {
  const std::string f = httest::TempFile("order_oracle.sql", SqliteTables() + SQL + ";\n");
  int st = 0;
  const std::string out = httest::RunCommand(
      "sqlite3 -batch -noheader -nullvalue NULL -separator '|' :memory: < " + f + " 2>&1", &st);
  // Error output is merged into out, so the message shows SQLite's own complaint. The check does
  // not stop the test; the error lines are then compared as if they were rows.
  EXPECT_EQ(st, 0) << out;
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST(SelectOrderOracle, UnselectedOrderKeysAgreeWithSqlite) {
  Db db = Shop();
  // Most of these keys give an order that the selected column alone would not. Grouped by cat,
  // sum(price) is 174 for office, 130 for home and 58 for sport, so the descending answer is
  // office, home, sport and not the alphabetical one. With "limit 2 offset 2" on price desc, 150
  // and 64 are passed over and lamp (40) and net (33) remain.
  const char* cases[] = {
      "select name from goods order by price",
      "select name from goods order by price desc",
      "select name from goods order by price * id desc",
      "select name, cat from goods order by qty nulls last, id",
      "select name, cat from goods order by qty desc nulls first, id desc",
      "select name from goods where price > 10 order by cat, price desc",
      "select id from goods order by name",
      "select name from goods order by goods.price, goods.id",
      "select g.name from goods g order by g.price * 2 - g.id * 7, g.id",
      "select name from goods order by -price",
      "select name from goods order by abs(price - 30), id",
      "select name from goods order by upper(cat) desc, id",
      "select name from goods order by w nulls last, id",
      "select name from goods order by price limit 3",
      "select name from goods order by price desc limit 2 offset 2",
      "select price, name from goods order by cat, 1",
      "select name, price from goods order by cat desc, price",
      "select cat from goods group by cat order by sum(price) desc",
      "select cat, count(*) from goods group by cat order by max(price)",
      "select cat from goods group by cat order by count(*), cat",
      "select cat, sum(price) from goods group by cat having count(*) > 2 order by min(id) desc",
      "select cat from goods group by cat order by sum(price) / count(*)",
      "select g.name from goods g join cats c on c.cat = g.cat order by c.rank, g.price",
      "select g.name from goods g left join cats c on c.cat = g.cat where g.id < 8 "
      "order by c.rank desc, g.id",
      "select s.name from (select name, price from goods) s order by s.price desc",
      "select name from goods g order by (select rank from cats c where c.cat = g.cat), id",
      "select name from goods where name in (select name from goods order by price desc limit 3) "
      "order by id desc",
      "select t.name from (select name, id from goods order by price limit 4) t order by t.id",
      "select count(*) from goods order by count(*)",
  };
  for (const char* sql : cases) {
    std::vector<std::string> ours;
    try {
      ours = db.Rows(Utf8ToString(sql));
    } catch (const Exception& e) {
      // An exception is recorded against its own query and the loop goes on, so one unsupported
      // form does not hide the results of the others.
      ADD_FAILURE() << sql << ": " << StringToUtf8(e.Message());
      continue;
    }
    EXPECT_EQ(ours, SqliteRows(sql)) << sql;
  }
}

}  // namespace
