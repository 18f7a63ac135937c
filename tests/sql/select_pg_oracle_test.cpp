// SELECT execution against PostgreSQL on what SQLite cannot judge: text order
// under the engine's collation (ICU root, PostgreSQL's COLLATE "und-x-icu"),
// INTERSECT ALL and EXCEPT ALL, and aggregates over no rows. Random tables with
// mixed case, accented letters, digits, blanks, hyphens and NULLs run through
// `htcli sql-select` and through a private PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "pg_server.h"
#include "test_util.h"

namespace {

// The pieces are pasted unescaped into JSON strings and SQL literals, and later compared in lines
// split by '|'. A piece with a quote, a backslash, a tab or a bar would break one of these forms.
const char* const kPieces[] = {"a", "A", "b", "B", "e", "E", "é", "É",  "ä",
                               "z", "Z", "ß", "1", "9", " ", "-", "ab", "Ab"};

// The same rows in two forms: json is the table file for htcli, sql the create and insert
// statements for PostgreSQL.
struct Tables {
  std::string json, sql;
};

// The generator comes by reference, so each call continues the sequence and gives new tables.
// Adding, removing or moving a draw changes every table after it.
Tables Random(std::mt19937& rng) {
  Tables t;
  t.json = "{";
  for (const char* name : {"t1", "t2"}) {
    std::string rows, values;
    // A table has 0 to 8 rows, so empty inputs to the set operators occur as well.
    const int n = int(rng() % 9);
    for (int k = 0; k < n; ++k) {
      // A drawn 3 becomes Null, leaving 0, 1 and 2. So few values make equal rows likely, which
      // INTERSECT ALL and EXCEPT ALL need in order to differ from their plain forms.
      const int a = int(rng() % 4);
      std::string b;
      const bool nullB = rng() % 6 == 0;
      for (int i = 0, len = 1 + int(rng() % 3); i < len; ++i)
        b += kPieces[rng() % std::size(kPieces)];
      rows += std::string(k ? ", " : "") + "[" + std::to_string(k) + ", " +
              (a == 3 ? "null" : std::to_string(a)) + ", " + (nullB ? "null" : "\"" + b + "\"") +
              "]";
      values += std::string(k ? ", " : "") + "(" + std::to_string(k) + ", " +
                (a == 3 ? "NULL" : std::to_string(a)) + ", " + (nullB ? "NULL" : "'" + b + "'") +
                ")";
    }
    t.json += std::string(t.json.size() > 1 ? ", " : "") + "\"" + name +
              "\": {\"columns\": [[\"k\", \"integer\"], [\"a\", \"integer\"], [\"b\", \"text\"]], "
              "\"rows\": [" +
              rows + "]}";
    t.sql += std::string("create table ") + name +
             " (k integer, a integer, b text collate \"und-x-icu\");\n";
    // An empty table gets no insert, as VALUES with no row after it is a syntax error.
    if (n) t.sql += std::string("insert into ") + name + " values " + values + ";\n";
  }
  t.json += "}";
  return t;
}

// Empty lines at the end are dropped before sorting, which would otherwise carry them to the
// front. No row is lost by this: a generated text has at least one piece, and Null is printed as a
// word.
std::vector<std::string> Lines(const std::string& out, bool sorted) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  while (!v.empty() && v.back().empty()) v.pop_back();
  if (sorted) std::sort(v.begin(), v.end());
  return v;
}

// htcli's TSV in psql's unaligned form: '|' between fields, NULL for Null.
std::string AsPsql(const std::string& tsv) {
  std::string r;
  for (size_t i = 0; i < tsv.size(); ++i) {
    if (tsv[i] == '\t')
      r += '|';
    else if (tsv.compare(i, 2, "\\N") == 0) {
      r += "NULL";
      // Steps over the N of the two-character Null mark, so that "1", a tab and "\N" become
      // "1|NULL".
      ++i;
    } else
      r += tsv[i];
  }
  return r;
}

TEST(SelectPgOracle, TextOrderAndMultisetOperatorsAgreeWithPostgres) {
  httest::PgServer pg("pg_select", 5497);
  if (!pg.up) GTEST_SKIP() << "no PostgreSQL server could be started";
  // The two texts differ where the default place of Nulls does: PostgreSQL puts them first under
  // DESC, while the engine's plain ORDER BY is expected to put them last in both directions, so
  // the PostgreSQL text says so outright.
  struct Query {
    const char* ours;
    const char* pg;
    bool sorted;  // compared as multisets
  } queries[] = {
      {"select b, k from t1 order by b, k", "select b, k from t1 order by b nulls last, k", false},
      {"select b, k from t1 order by b desc, k",
       "select b, k from t1 order by b desc nulls last, k", false},
      {"select b, count(*) from t1 group by b order by b nulls first",
       "select b, count(*) from t1 group by b order by b nulls first", false},
      {"select a, b from t1 intersect all select a, b from t2",
       "select a, b from t1 intersect all select a, b from t2", true},
      {"select a, b from t1 except all select a, b from t2",
       "select a, b from t1 except all select a, b from t2", true},
      {"select b from t1 union select b from t2 order by 1",
       "select b from t1 union select b from t2 order by 1 nulls last", false},
      // An aggregate over no qualifying rows: one row, COUNT 0 and the rest NULL.
      {"select count(*), sum(k), min(b), max(a), count(b) from t1 where k > 100",
       "select count(*), sum(k), min(b), max(a), count(b) from t1 where k > 100", false},
      {"select count(*) from t1 where 1 = 0", "select count(*) from t1 where 1 = 0", false},
  };
  std::mt19937 rng(17);
  for (int round = 0; round < 25; ++round) {
    const Tables t = Random(rng);
    const std::string tables = httest::TempFile("select_pg_tables.json", t.json);
    for (const Query& q : queries) {
      int st = 0;
      const std::string ours =
          httest::RunCommand(httest::Htcli("sql-select " + tables + " '" + q.ours + "'"), &st);
      // A failed command ends the whole test, while a difference in rows is only recorded and the
      // remaining queries still run.
      ASSERT_EQ(st, 0) << ours;
      // The rollback removes t1 and t2 again, so the next script can create them under the same
      // names on the same server.
      const std::string theirs = pg.RunScript("begin;\n" + t.sql + q.pg + ";\nrollback;\n", &st);
      ASSERT_EQ(st, 0) << theirs;
      EXPECT_EQ(Lines(AsPsql(ours), q.sorted), Lines(theirs, q.sorted)) << q.ours << "\n" << t.json;
    }
  }
}

}  // namespace
