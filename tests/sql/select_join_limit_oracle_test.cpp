// Joins through the hash join index and ORDER BY ... LIMIT through the bounded
// sort, against SQLite over the same rows: inner and left joins with duplicate
// keys on both sides, Null keys, integer keys met by float keys, text keys, keys
// of two fields; LIMIT with ties, LIMIT 0, OFFSET, DESC and Nulls first and
// last. Every query orders its answer totally, so one answer is right. Texts
// are lower-case letters, where the engine's text order and SQLite's agree; a
// Null key stands on one side of a join only (the engine's "=" meets Null with
// Null, SQLite's does not; select_exec_test.cpp holds that case).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "select_test_util.h"
#include "test_util.h"

namespace {

using namespace ht;
using selecttest::Db;

// A table given once and written both into our schema and as SQLite text.
struct Table {
  std::string Name;
  std::vector<std::pair<std::string, TFieldType>> Fields;
  std::vector<std::vector<Variant>> Rows;
};

std::string SqlValue(const Variant& V) {
  if (V.IsEmptyOrNull()) return "NULL";
  if (V.IsString()) return "'" + StringToUtf8(V.StringRef()) + "'";
  if (V.VarType() == varDouble) {
    std::ostringstream s;
    s.precision(17);
    s << V.AsDouble();
    return s.str();
  }
  return std::to_string(V.AsInt64());
}

std::string SqliteScript(const std::vector<Table>& Tables) {
  std::ostringstream s;
  s << "begin;\n";
  for (const Table& t : Tables) {
    s << "create table " << t.Name << "(";
    for (size_t f = 0; f < t.Fields.size(); ++f) {
      const TFieldType ft = t.Fields[f].second;
      s << (f ? ", " : "") << t.Fields[f].first << " "
        << (ft == ftFloat        ? "real"
            : ft == ftWideString ? "text"
                                 : "integer");
    }
    s << ");\n";
    for (const auto& r : t.Rows) {
      s << "insert into " << t.Name << " values(";
      for (size_t c = 0; c < r.size(); ++c) s << (c ? ", " : "") << SqlValue(r[c]);
      s << ");\n";
    }
  }
  s << "commit;\n";
  return s.str();
}

Db Ours(const std::vector<Table>& Tables) {
  Db db;
  for (const Table& t : Tables) {
    std::vector<std::pair<String, TFieldType>> fields;
    for (auto& [n, ft] : t.Fields) fields.emplace_back(Utf8ToString(n), ft);
    db.Table(Utf8ToString(t.Name), fields, t.Rows);
  }
  return db;
}

// SQLite's rows of every query, run in one process (a marker line between answers).
std::vector<std::vector<std::string>> SqliteAnswers(const std::vector<Table>& Tables,
                                                    const std::vector<std::string>& Queries) {
  std::string script = SqliteScript(Tables);
  for (const std::string& q : Queries) script += q + ";\nselect '--end--';\n";
  const std::string f = httest::TempFile("join_limit_oracle.sql", script);
  int st = 0;
  const std::string out = httest::RunCommand(
      "sqlite3 -batch -noheader -nullvalue NULL -separator '|' :memory: < " + f + " 2>&1", &st);
  EXPECT_EQ(st, 0) << out.substr(0, 2000);
  std::vector<std::vector<std::string>> answers(1);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line == "--end--")
      answers.emplace_back();
    else
      answers.back().push_back(line);
  }
  answers.pop_back();
  EXPECT_EQ(answers.size(), Queries.size()) << out.substr(0, 2000);
  return answers;
}

void ExpectSameAsSqlite(const std::vector<Table>& Tables, const std::vector<std::string>& Queries) {
  Db db = Ours(Tables);
  const auto theirs = SqliteAnswers(Tables, Queries);
  for (size_t i = 0; i < Queries.size() && i < theirs.size(); ++i) {
    std::vector<std::string> ours;
    try {
      ours = db.Rows(Utf8ToString(Queries[i]));
    } catch (const Exception& e) {
      ADD_FAILURE() << Queries[i] << ": " << StringToUtf8(e.Message());
      continue;
    }
    EXPECT_EQ(ours, theirs[i]) << Queries[i];
  }
}

Variant Text(std::mt19937& Rng) {
  static const char* kTexts[] = {"a", "b", "ab", "ba", "abc", "", "zz", "b"};
  return Variant(Utf8ToString(kTexts[Rng() % 8]));
}

// a: keys with Nulls; b: keys without, duplicated; c: keys with Nulls, the inner
// side of b's joins.
std::vector<Table> JoinTables() {
  std::mt19937 rng(11);
  auto maybeNull = [&](Variant V, int OneIn) { return rng() % OneIn == 0 ? Variant::Null() : V; };
  const std::vector<std::pair<std::string, TFieldType>> fields = {
      {"id", ftInteger}, {"k", ftInteger}, {"f", ftFloat}, {"s", ftWideString}};
  std::vector<Table> t = {{"a", fields, {}}, {"b", fields, {}}, {"c", fields, {}}};
  for (int i = 0; i < 300; ++i) {
    const int k = int(rng() % 30) - 5;
    const double f = rng() % 3 == 0 ? k + 0.5 : double(k);
    t[0].Rows.push_back(
        {Variant(i), maybeNull(Variant(k), 8), maybeNull(Variant(f), 9), maybeNull(Text(rng), 7)});
  }
  for (int i = 0; i < 80; ++i) {
    const int k = int(rng() % 20);
    const double f = rng() % 4 == 0 ? k + 0.5 : double(k);
    t[1].Rows.push_back({Variant(i), Variant(k), Variant(f), Text(rng)});
  }
  for (int i = 0; i < 60; ++i) {
    const int k = int(rng() % 25) - 3;
    t[2].Rows.push_back(
        {Variant(i), maybeNull(Variant(k), 5), Variant(double(k)), maybeNull(Text(rng), 5)});
  }
  return t;
}

TEST(SelectJoinOracle, HashJoinAgreesWithSqlite) {
  ExpectSameAsSqlite(
      JoinTables(),
      {
          "select a.id, b.id from a join b on b.k = a.k order by 1, 2",
          "select a.id, b.id from a left join b on b.k = a.k order by 1, 2",
          "select a.id, b.id from a join b on a.k = b.k order by 2, 1",
          "select b.id, c.id from b join c on c.k = b.k order by 1, 2",
          "select b.id, c.id from b left join c on c.k = b.k order by 1, 2",
          "select count(*) from a join b on b.k = a.k",
          "select count(*) from b join a on a.k = b.k",
          // A float key met by integers, and an integer key met by floats.
          "select a.id, b.id from a join b on b.f = a.k order by 1, 2",
          "select a.id, b.id from a left join b on b.f = a.k order by 1, 2",
          "select a.id, b.id from a join b on b.k = a.f order by 1, 2",
          "select b.id, a.id from b join a on a.f = b.f order by 1, 2",
          // Text keys meet by their exact characters; '' is no Null.
          "select a.id, b.id from a join b on b.s = a.s order by 1, 2",
          "select a.id, b.id from a left join b on b.s = a.s order by 1, 2",
          "select b.id, c.id from b left join c on c.s = b.s order by 1, 2",
          // Two key fields, and a key with a further condition.
          "select a.id, b.id from a join b on b.k = a.k and b.s = a.s order by 1, 2",
          "select a.id, b.id from a left join b on b.s = a.s and b.k = a.k order by 1, 2",
          "select a.id, b.id from a join b on b.k = a.k and b.id > a.id order by 1, 2",
          "select a.id, b.id from a left join b on b.k = a.k and b.id < 0 order by 1, 2",
          // Arithmetic on a Null key counts it as 0 here (SQLite gives Null): keys not Null.
          "select a.id, b.id from a left join b on b.k = a.k + 1 where a.k is not null "
          "order by 1, 2",
          // Equalities written in WHERE, and three tables.
          "select a.id, b.id from a, b where a.k = b.k and a.s = 'ab' order by 1, 2",
          "select a.id, b.id, c.id from a join b on b.k = a.k join c on c.id = b.id "
          "order by 1, 2, 3",
          "select a.id, b.id, c.id from a join b on b.k = a.k left join c on c.k = b.id "
          "order by 1, 2, 3",
          "select b.k, count(*) from b join c on c.k = b.k group by b.k order by 1",
      });
}

// t: 12,000 rows (past the bounded sort's 10,000), floats with Nulls and ties,
// integers with many ties, texts with Nulls.
std::vector<Table> LimitTables() {
  std::mt19937 rng(7);
  Table t{"t", {{"id", ftInteger}, {"v", ftFloat}, {"n", ftInteger}, {"s", ftWideString}}, {}};
  for (int i = 0; i < 12000; ++i) {
    Variant v = rng() % 10 == 0 ? Variant::Null() : Variant(double(rng() % 5000) / 8);
    Variant n = rng() % 15 == 0 ? Variant::Null() : Variant(int32_t(rng() % 40));
    std::string s;
    for (int c = 0; c < 3; ++c) s += char('a' + rng() % 6);
    t.Rows.push_back(
        {Variant(i), v, n, rng() % 12 == 0 ? Variant::Null() : Variant(Utf8ToString(s))});
  }
  return {t};
}

TEST(SelectLimitOracle, OrderByLimitAgreesWithSqlite) {
  ExpectSameAsSqlite(
      LimitTables(),
      {
          "select id from t order by v desc nulls last, id limit 10",
          "select id from t order by v desc nulls first, id limit 10",
          "select id from t order by v nulls first, id limit 10",
          "select id from t order by v nulls last, id desc limit 10",
          "select id from t order by v nulls last, id limit 10 offset 5",
          "select id from t order by v desc nulls last, id limit 10 offset 11990",
          "select id from t order by v desc nulls last, id limit 10 offset 20000",
          "select id from t order by n nulls last, id limit 0",
          "select id from t order by n nulls last, id limit 0 offset 3",
          // Ties: the selected key alone, so that tied rows cannot be told apart.
          "select n from t order by n nulls last limit 700",
          "select n from t order by n desc nulls last limit 7",
          "select n from t order by n desc nulls first limit 900 offset 250",
          "select s, n from t order by s nulls first, n desc nulls last, id limit 15 offset 3",
          "select s from t order by s desc nulls last limit 40",
          "select id, n from t where n < 3 order by n nulls first, id desc limit 25",
          "select id from t where n is not null order by n * 2 - id, id limit 12",
          "select count(*) from (select id from t order by v nulls last, id limit 9999)",
          "select max(id) from (select id from t order by id limit 10000 offset 1)",
          "select id from t order by id desc limit 3 offset 11997",
          // Whole sorts of two and three keys.
          "select n, id from t order by n desc nulls first, id desc",
          "select n, s from t order by n nulls last, s nulls first",
          "select id from t order by n nulls first, s desc nulls last, id",
          "select id from t order by v desc nulls last, n nulls first, id",
          // Past the bounded sort every row is still read before the cut.
          "select min(id) from (select id from t order by id desc limit 10001)",
          "select id from t order by id desc limit 10 offset 10000",
          "select id from t order by v desc nulls last, id limit 5 offset 10500",
      });
}

// Under a LIMIT tied rows keep their order as the full sort gives it: the first
// rows read win.
TEST(SelectLimitOracle, LimitKeepsTheFullSortsOrderOfTies) {
  Db db = Ours(LimitTables());
  const struct {
    const char* Order;
    int Limit, Offset;
  } cases[] = {{"n", 50, 0},
               {"n desc", 50, 0},
               {"n nulls first", 900, 0},
               {"v desc", 10, 0},
               {"s", 30, 7},
               {"s desc nulls first", 1200, 0},
               {"n, s desc", 100, 40},
               {"v nulls first", 9999, 0},
               {"n", 10000, 1}};
  for (const auto& c : cases) {
    const std::string order = std::string("select id from t order by ") + c.Order;
    const auto all = db.Rows(Utf8ToString(order));
    const auto cut = db.Rows(Utf8ToString(order + " limit " + std::to_string(c.Limit) + " offset " +
                                          std::to_string(c.Offset)));
    const size_t from = std::min(all.size(), size_t(c.Offset));
    const size_t to = std::min(all.size(), from + size_t(c.Limit));
    EXPECT_EQ(cut, std::vector<std::string>(all.begin() + long(from), all.begin() + long(to)))
        << c.Order << " limit " << c.Limit << " offset " << c.Offset;
  }
}

}  // namespace
