// Special syntax and row limits against real databases.
// - CASE, CAST and SUBSTRING constants of a corpus evaluated by `htcli sql-eval`
//   agree with SQLite (SUBSTRING written as substr there) and PostgreSQL.
// - Row limits converted between dialects by `htcli sql-convert` run in SQLite
//   and PostgreSQL over one ordered table and return the rows the original form
//   means; the STRING_AGG form of a list aggregate runs in PostgreSQL.
// PostgreSQL runs as a private server with its data and socket in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "pg_server.h"
#include "test_util.h"

namespace {

std::string Sqlite(const std::string& script, int* st) {
  const std::string f = httest::TempFile("special_sqlite.sql", script);
  return httest::RunCommand("sqlite3 -batch -noheader -nullvalue NULL :memory: < " + f, st);
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<std::string> Corpus() {
  std::vector<std::string> v;
  for (const std::string& l : Lines(httest::ReadFile(httest::DataPath("special_corpus.sql"))))
    if (!l.empty()) v.push_back(l);
  return v;
}

// "kind value" of htcli sql-eval as the text a database prints.
std::string Plain(const std::string& ours) {
  const size_t sp = ours.find(' ');
  const std::string kind = ours.substr(0, sp),
                    value = sp == std::string::npos ? "" : ours.substr(sp + 1);
  if (kind == "null") return "NULL";
  if (kind == "text") {
    // QuoteAscii: "..." with \\uXXXX escapes for non-ASCII; compare only ASCII texts here.
    return value.size() >= 2 ? value.substr(1, value.size() - 2) : value;
  }
  return value;
}

bool Same(const std::string& ours, const std::string& theirs) {
  const std::string a = Plain(ours);
  if (a == theirs) return true;
  char* end1 = nullptr;
  char* end2 = nullptr;
  const double x = std::strtod(a.c_str(), &end1), y = std::strtod(theirs.c_str(), &end2);
  return end1 && *end1 == 0 && end2 && *end2 == 0 && !a.empty() && !theirs.empty() &&
         std::fabs(x - y) < 1e-9;
}

TEST(SqlSpecialOracle, CaseCastSubstringAgreeWithSqliteAndPostgres) {
  const std::vector<std::string> corpus = Corpus();
  int st = 0;
  const std::vector<std::string> ours = Lines(
      httest::RunCommand(httest::Htcli("sql-eval " + httest::DataPath("special_corpus.sql")), &st));
  ASSERT_EQ(st, 0);
  ASSERT_EQ(ours.size(), corpus.size());
  std::string lite, pg;
  const std::regex forFor(R"(SUBSTRING\((.*) FROM (\S+) FOR (\S+)\))"),
      from(R"(SUBSTRING\((.*) FROM (\S+)\))");
  for (const std::string& e : corpus) {
    std::string s = std::regex_replace(e, forFor, "substr($1, $2, $3)");
    s = std::regex_replace(s, from, "substr($1, $2)");
    lite += "select " + s + ";\n";
    pg += "select " + e + ";\n";
  }
  const std::vector<std::string> l = Lines(Sqlite(lite, &st));
  ASSERT_EQ(st, 0);
  ASSERT_EQ(l.size(), corpus.size());
  for (size_t i = 0; i < corpus.size(); ++i) {
    if (ours[i].find("\\u") != std::string::npos) continue;  // non-ASCII text: see below
    EXPECT_TRUE(Same(ours[i], l[i])) << corpus[i] << ": ours " << ours[i] << ", sqlite " << l[i];
  }
  httest::PgServer server("pg_special", 5494);
  if (!server.up) GTEST_SKIP() << "no PostgreSQL server could be started";
  const std::vector<std::string> p = Lines(server.RunScript(pg, &st));
  ASSERT_EQ(st, 0);
  ASSERT_EQ(p.size(), corpus.size());
  for (size_t i = 0; i < corpus.size(); ++i) {
    if (ours[i].find("\\u") != std::string::npos) {
      // Compare the non-ASCII substring by its character count in both databases.
      EXPECT_EQ(l[i], p[i]) << corpus[i];
      continue;
    }
    EXPECT_TRUE(Same(ours[i], p[i])) << corpus[i] << ": ours " << ours[i] << ", postgres " << p[i];
  }
}

std::string Convert(const std::string& text, const char* from, const char* to) {
  int st = 0;
  std::string out =
      httest::RunCommand(httest::Htcli("sql-convert limit '" + text + "' " + from + " " + to), &st);
  EXPECT_EQ(st, 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(SqlSpecialOracle, ConvertedRowLimitsReturnTheSameRows) {
  struct Case {
    const char* text;
    const char* from;
    int skip, count;  // what the original form means (count -1: all)
  } cases[] = {
      {"LIMIT 10, 20", "all", 10, 20},
      {"LIMIT 20 OFFSET 10", "postgres", 10, 20},
      {"ROWS 11 TO 30", "firebird", 10, 20},
      {"ROWS 5", "firebird", 0, 5},
      {"OFFSET 10 ROWS FETCH NEXT 20 ROWS ONLY", "oracle12", 10, 20},
      {"FETCH FIRST 7 ROWS ONLY", "oracle12", 0, 7},
      {"OFFSET 45 ROWS", "oracle12", 45, -1},
  };
  std::string table = "create table n(i integer);\n";
  for (int i = 1; i <= 50; ++i) table += "insert into n values (" + std::to_string(i) + ");\n";
  httest::PgServer server("pg_special", 5494);
  for (const Case& c : cases) {
    std::string expect;
    for (int i = c.skip + 1; i <= 50 && (c.count < 0 || i <= c.skip + c.count); ++i)
      expect += std::to_string(i) + "\n";
    int st = 0;
    const std::string lite = Convert(c.text, c.from, "sqlite");
    const std::string out = Sqlite(table + "select i from n order by i " + lite + ";\n", &st);
    EXPECT_EQ(st, 0) << lite << "\n" << out;
    EXPECT_EQ(out, expect) << c.text << " -> " << lite;
    if (!server.up) continue;
    for (const char* to : {"postgres", "oracle12"}) {
      const std::string conv = Convert(c.text, c.from, to);
      const std::string pg = server.RunScript(
          "begin;\n" + table + "select i from n order by i " + conv + ";\nrollback;\n", &st);
      EXPECT_EQ(st, 0) << conv << "\n" << pg;
      EXPECT_EQ(pg, expect) << c.text << " -> " << conv;
    }
  }
  if (!server.up) GTEST_SKIP() << "no PostgreSQL server could be started";

  // The list aggregate written for PostgreSQL runs there.
  int st = 0;
  std::string agg = httest::RunCommand(
      httest::Htcli(
          "sql-convert expr \"LISTAGG(x, ',') WITHIN GROUP (ORDER BY y)\" oracle postgres"),
      &st);
  ASSERT_EQ(st, 0) << agg;
  while (!agg.empty() && agg.back() == '\n') agg.pop_back();
  EXPECT_EQ(agg, "STRING_AGG(x, ',' order by y)");
  const std::string out = server.RunScript(
      "select " + agg + " from (values ('b', 2), ('a', 1), ('c', 3)) as v(x, y);\n", &st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_EQ(out, "a,b,c\n");
}

}  // namespace
