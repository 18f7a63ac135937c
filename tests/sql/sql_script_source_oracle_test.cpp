// SQL scripts read as tables give the same tables as sqlite3 running the same
// scripts; a folder listing gives the names, sizes and kinds that find prints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "file_sources_util.h"
#include "sql/sources/sql_file_list_source.h"
#include "sql/sources/sql_script_source.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

std::string SqlString(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

std::string RandomText(std::mt19937& rng) {
  static const char* const kPieces[] = {
      "a", "O'Neil", " ", "\xD0\x96\xD0\xB8", ",", "(x)", ";", "\n", "--", "42", "\"q\"", "insert"};
  std::uniform_int_distribution<int> count(0, 4), piece(0, 11);
  std::string s;
  for (int n = count(rng); n > 0; --n) s += kPieces[piece(rng)];
  return s;
}

std::string Generate(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coin(0, 9), num(-1000, 1000), rows(1, 3);
  std::string s =
      "create table t1 (a integer, b varchar(40), c integer);\n"
      "create table t2 (p varchar(10), q integer);\n";
  for (int stmt = 0; stmt < 40; ++stmt) {
    if (coin(rng) < 7) {
      // Columns in a random order, some left out.
      std::vector<std::string> cols = {"a", "b", "c"};
      std::shuffle(cols.begin(), cols.end(), rng);
      cols.resize(size_t(1 + coin(rng) % 3));
      s += "insert into t1 (";
      for (size_t i = 0; i < cols.size(); ++i) s += (i ? ", " : "") + cols[i];
      s += ") values ";
      for (int r = rows(rng); r > 0; --r) {
        s += "(";
        for (size_t i = 0; i < cols.size(); ++i) {
          if (i) s += ", ";
          if (coin(rng) == 0)
            s += "null";
          else if (cols[i] == "b")
            s += SqlString(RandomText(rng));
          else
            s += std::to_string(num(rng));
        }
        s += r > 1 ? "), " : ")";
      }
      s += ";\n";
    } else {
      s += "INSERT INTO t2 (q, p) VALUES (" + std::to_string(num(rng)) + ", " +
           SqlString(RandomText(rng)) + ");\n";
    }
  }
  return s;
}

Rows SqliteRows(const std::string& script, const std::string& table,
                const std::vector<std::string>& cols) {
  const std::string path = TempFile("oracle_" + table + ".sql", script);
  std::string select = "select ";
  for (size_t i = 0; i < cols.size(); ++i)
    select += (i ? ", " : "") + std::string("coalesce(cast(") + cols[i] + " as text), '<null>')";
  select += " from " + table + " order by rowid;";
  int status = 0;
  const std::string out = RunCommand(
      "sqlite3 -batch -noheader -separator \"$(printf '\\037')\" -newline "
      "\"$(printf '\\036')\" :memory: \".read '" +
          path + "'\" \"" + select + "\" 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  Rows rows;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = out.find('\x1e', start);
    const std::string line = out.substr(start, end - start);
    std::vector<std::string> row;
    size_t a = 0;
    for (;;) {
      const size_t b = line.find('\x1f', a);
      row.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    rows.push_back(row);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

Rows OurRows(const std::string& script, const String& table, const std::vector<std::string>& cols) {
  auto src = std::make_shared<THtSQLFileDatasource>(
      OpenSQLFileTable(BytesStream(script), 0, table, false));
  Rows rows;
  for (src->First(); !src->Eof(); src->Next()) {
    std::vector<std::string> row;
    for (const std::string& c : cols) {
      Variant v;
      src->GetFieldValue(src->FindField(Utf8ToString(c)), v);
      row.push_back(Cell(v));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(SQLFileOracle, SameTablesAsSqlite) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    const std::string script = Generate(seed);
    EXPECT_EQ(OurRows(script, u"t1", {"a", "b", "c"}), SqliteRows(script, "t1", {"a", "b", "c"}))
        << script;
    EXPECT_EQ(OurRows(script, u"t2", {"p", "q"}), SqliteRows(script, "t2", {"p", "q"}));
  }
}

TEST(FileListOracle, SameEntriesAsFind) {
  const std::string dir = TempDir() + "find_listing/";
  std::filesystem::create_directories(dir + "folder one");
  TempFile("find_listing/plain.csv", std::string(1234, 'x'));
  TempFile("find_listing/\xD0\xB7\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7.txt", "abc");
  TempFile("find_listing/.hidden", "");
  TempFile("find_listing/no extension", std::string(70000, 'y'));
  ASSERT_EQ(::symlink("plain.csv", (dir + "to plain").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/far", (dir + "dangling").c_str()), 0);
  int status = 0;
  const std::string out = RunCommand(
      "find '" + dir + "' -mindepth 1 -maxdepth 1 -printf '%f\\t%s\\t%y\\n' | LC_ALL=C sort",
      &status);
  ASSERT_EQ(status, 0);
  THtSQLFileListDatasource l(Utf8ToString(dir + "*.*"));
  std::string ours;
  for (l.First(); !l.Eof(); l.Next()) {
    Variant name, size, isDir;
    l.GetFieldValue(0, name);
    l.GetFieldValue(4, size);
    l.GetFieldValue(7, isDir);
    ours += Cell(name) + "\t" + Cell(size) + "\t";
    ours += isDir.AsBoolean() ? "d" : "";
    ours += "\n";
  }
  // find tells files and links apart; the listing only folders from the rest.
  std::string theirs;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const char kind = line.back();
    line.pop_back();
    theirs += line + (kind == 'd' ? "d" : "") + "\n";
  }
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 7);
}

}  // namespace
