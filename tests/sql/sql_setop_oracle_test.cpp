// Set operators of result rowsets against real databases: random rowsets with
// duplicates and NULLs are merged by `htcli sql-setop` and by the same query in
// SQLite (UNION, UNION ALL, INTERSECT, EXCEPT) and PostgreSQL (INTERSECT ALL,
// EXCEPT ALL); the rows must agree as multisets. PostgreSQL runs as a private
// server with its data and Unix socket in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pg_server.h"
#include "test_util.h"

namespace {

struct Rowset {
  std::string tsv, values;  // the htcli file and an SQL VALUES list
  int rows = 0;
};

Rowset Random(std::mt19937& rng) {
  Rowset r;
  const int n = int(rng() % 8);
  for (int i = 0; i < n; ++i) {
    const int a = int(rng() % 4), b = int(rng() % 3);
    const std::string ca = a == 3 ? "n" : "i:" + std::to_string(a);
    const std::string cb = b == 2 ? "n" : std::string("s:") + char('a' + b);
    r.tsv += ca + "\t" + cb + "\n";
    r.values += std::string(r.rows ? ", " : "") + "(" + (a == 3 ? "NULL" : std::to_string(a)) +
                ", " + (b == 2 ? "NULL" : std::string("'") + char('a' + b) + "'") + ")";
    ++r.rows;
  }
  return r;
}

// The SQL that fills tables l and r.
std::string Tables(const Rowset& l, const Rowset& r) {
  std::string s = "create table l(a integer, b text);\ncreate table r(a integer, b text);\n";
  if (l.rows) s += "insert into l values " + l.values + ";\n";
  if (r.rows) s += "insert into r values " + r.values + ";\n";
  return s;
}

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) v.push_back(line);
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> Ours(const Rowset& l, const Rowset& r, const std::string& op, int seed) {
  const std::string lf = httest::TempFile("setop_l_" + std::to_string(seed) + ".tsv", l.tsv);
  const std::string rf = httest::TempFile("setop_r_" + std::to_string(seed) + ".tsv", r.tsv);
  int st = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("sql-setop " + lf + " " + rf + " " + op), &st);
  EXPECT_EQ(st, 0) << out;
  return Lines(out);
}

TEST(SqlSetOpOracle, AgreesWithSqlite) {
  std::mt19937 rng(11);
  const std::pair<const char*, const char*> ops[] = {{"union", "union"},
                                                     {"union-all", "union all"},
                                                     {"intersect", "intersect"},
                                                     {"except", "except"}};
  for (int seed = 0; seed < 40; ++seed) {
    Rowset l = Random(rng), r = Random(rng);
    for (auto [ours, sql] : ops) {
      const std::string script =
          Tables(l, r) + "select a, b from l " + sql + " select a, b from r;\n";
      const std::string f = httest::TempFile("setop.sql", script);
      int st = 0;
      const std::string out = httest::RunCommand(
          "sqlite3 -batch -noheader -nullvalue NULL -separator '|' :memory: < " + f, &st);
      ASSERT_EQ(st, 0) << out;
      EXPECT_EQ(Ours(l, r, ours, seed), Lines(out)) << script;
    }
  }
}

TEST(SqlSetOpOracle, AllFormsAgreeWithPostgres) {
  httest::PgServer pg("pg_setop", 5493);
  if (!pg.up) GTEST_SKIP() << "no PostgreSQL server could be started";
  std::mt19937 rng(5);
  for (int seed = 0; seed < 25; ++seed) {
    Rowset l = Random(rng), r = Random(rng);
    for (auto [ours, sql] :
         {std::pair{"intersect-all", "intersect all"}, {"except-all", "except all"}}) {
      const std::string script = "begin;\n" + Tables(l, r) + "select a, b from l " + sql +
                                 " select a, b from r;\nrollback;\n";
      int st = 0;
      const std::string out = pg.RunScript(script, &st);
      ASSERT_EQ(st, 0) << out;
      EXPECT_EQ(Ours(l, r, ours, seed), Lines(out)) << script;
    }
  }
}

}  // namespace
