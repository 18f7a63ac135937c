// File exports judged by outside readers: Python's csv, json, xml and struct
// modules and SQLite read every export of a result back to its cells; xmllint
// accepts the XML. ToSQLTable is run into a real SQLite database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "core/base/exception.h"
#include "sql/execution/sql_result.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/result_file_export.h"
#include "sqlite_provider.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::ReadFile;
using httest::RunCommand;
using httest::TempDir;
using httest::TempFile;

// The cells are picked to strain the formats: quotes, a separator and a line break in one text,
// control characters, markup, Cyrillic, an empty text beside a Null, and -9007199254740993, which
// a double cannot hold exactly. In nums, "a long text" is longer than its field's size of 6.
const char* kTables = R"({
 "goods": {"columns": [["id", "integer"], ["name", "text", 12], ["unit price", "real"],
                       ["qty", "smallint"], ["big", "bigint"], ["cost", "currency"],
                       ["made", "datetime"], ["day", "date"], ["at", "time"], ["ok", "boolean"]],
  "rows": [[1, "Box; \"big\"\nnew", 2.5, 7, 1099511627776, 1.25, "2023-03-15 06:00:00",
            "2024-03-05", "12:00:00", true],
           [2, "", 3.0, -2, -9007199254740993, 0, "1900-01-01 23:59:59", "1899-12-30",
            "00:00:01", false],
           [3, "Коробка \r\u0001 <&>'", 0.333333333333, null, null, null, null, null, null, null],
           [4, null, -1234567.125, 0, 0, -3.5, "2099-12-31 00:00:00", "9999-12-31", "23:00:00",
            true]]},
 "nums": {"columns": [["s", "text", 6], ["i", "integer"], ["q", "smallint"], ["r", "real"],
                      ["c", "currency"], ["b", "bigint"], ["d", "datetime"]],
  "rows": [["abc", -5, 300, 2.5, 1.5, 4294967297, 45000.25],
           ["a long text", 2147483647, -32768, -0.125, -0.0001, -1, 0]]}
})";

// Error output is merged into the result, so a failed assertion can show what the command
// complained about.
std::string Sh(const std::string& cmd, int* st) {
  return RunCommand(cmd + " 2>&1", st);
}

// The command-line tool writes the result in each format and dumps its plain cells to cells.json;
// the Python script then reads the exports back and compares them with those cells. The query is
// ordered so that the separate runs give the rows in the same order.
TEST(ResultFileExportOracle, PythonAndSQLiteReadEveryExportBack) {
  const std::string tables = TempFile("tables.json", kTables);
  const std::string dir = TempDir();
  const std::string q = "\"select * from goods order by id\"";
  int st = 0;
  for (const char* f : {"csv", "json", "xml"}) {
    const std::string out = Sh(httest::Htcli(std::string("sql-export ") + f + " " + tables + " " +
                                             q + " " + dir + "o." + f),
                               &st);
    ASSERT_EQ(st, 0) << f << ": " << out;
  }
  // SQL is exported apart from the loop because it takes options of its own, such as the table
  // name.
  std::string out = Sh(httest::Htcli("sql-export sql " + tables + " " + q + " " + dir +
                                     "o.sql --table t --multi --create"),
                       &st);
  ASSERT_EQ(st, 0) << out;
  out = Sh(httest::Htcli("sql-cells " + tables + " " + q) + " > " + dir + "cells.json", &st);
  ASSERT_EQ(st, 0) << out;
  out = Sh(std::string(httest::Python()) + " " + httest::DataPath("result_export_oracle.py") +
               " text " + dir + "cells.json " + dir,
           &st);
  // The exact output is the verdict: with errors merged in, a Python traceback fails the
  // comparison and is shown.
  EXPECT_EQ(out, "ok\n");
  out = Sh("xmllint --noout " + dir + "o.xml", &st);
  EXPECT_EQ(st, 0) << out;

  // Binary records of a result without Nulls (a Null number does not convert).
  const std::string qn = "\"select * from nums\"";
  out = Sh(httest::Htcli("sql-export bin " + tables + " " + qn + " " + dir + "o.bin"), &st);
  ASSERT_EQ(st, 0) << out;
  // Overwrites the cells of goods, so the text comparison has to be finished by now.
  out = Sh(httest::Htcli("sql-cells " + tables + " " + qn) + " > " + dir + "cells.json", &st);
  ASSERT_EQ(st, 0) << out;
  out = Sh(std::string(httest::Python()) + " " + httest::DataPath("result_export_oracle.py") +
               " bin " + dir + "cells.json " + dir,
           &st);
  EXPECT_EQ(out, "ok\n");
  // The date-time as a day number.
  out = Sh(std::string(httest::Python()) +
               " -c \"import struct,sys; b=open(sys.argv[1],'rb').read(); "
               "n=len(b)//2; print(struct.unpack_from('<dd', b[n-8:n] + b[-8:]))\" " +
               dir + "o.bin",
           &st);
  // Both records have the same length and end with the date-time, so the last eight bytes of each
  // half of the file are the two values, read as little-endian doubles: 45000.25 and 0.
  EXPECT_EQ(out, "(45000.25, 0.0)\n");
}

TEST(ResultFileExportOracle, SQLiteRunsTheScriptWithOddNames) {
  // The column names hold a space, a quote followed by a statement, and a keyword; the first value
  // holds a single quote. All must reach SQLite as plain names and data.
  const std::string tables = TempFile("odd.json", R"({"t": {"columns": [["a b", "text", 5],
    ["x\"); drop table t; --", "integer"], ["select", "integer"]],
    "rows": [["v'1", 1, 2], [null, null, 3]]}})");
  const std::string dir = TempDir();
  int st = 0;
  std::string out = Sh(httest::Htcli("sql-export sql " + tables + " \"select * from t\" " + dir +
                                     "odd.sql --table \"my table\" --create"),
                       &st);
  ASSERT_EQ(st, 0) << out;
  // tail drops the first three bytes, the length of a UTF-8 byte order mark, and tr turns carriage
  // returns into line feeds before sqlite3 reads the script.
  out = Sh("tail -c +4 " + dir + "odd.sql | tr '\\r' '\\n' > " + dir + "odd2.sql && sqlite3 " +
               dir + "odd.db < " + dir + "odd2.sql && sqlite3 -separator '|' " + dir +
               "odd.db 'select * from \"my table\"; select name from sqlite_master'",
           &st);
  EXPECT_EQ(st, 0);
  // sqlite3 prints Null as nothing, so the second row is ||3. The table still being listed shows
  // that the drop inside the column name did not run.
  EXPECT_EQ(out, "v'1|1|2\n||3\nmy table\n");
}

// A query that opens a transaction on its first statement, so that Commit and
// Rollback mean something.
class TTxQuery : public httest::TSQLiteQuery {
 public:
  TTxQuery(TDMProvider* p, sqlite3* db) : TSQLiteQuery(p, db), FDB(db) {}
  TDMQuery& ExecWP(std::span<const Variant> P, const String& ASQL) override {
    // Autocommit is on only while no transaction is open, so BEGIN is sent once, and again by the
    // first statement after a commit or rollback.
    if (sqlite3_get_autocommit(FDB)) sqlite3_exec(FDB, "BEGIN", nullptr, nullptr, nullptr);
    return TSQLiteQuery::ExecWP(P, ASQL);
  }
  void Commit() override { sqlite3_exec(FDB, "COMMIT", nullptr, nullptr, nullptr); }
  void Rollback() override { sqlite3_exec(FDB, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* FDB;
};

// Each query gets the provider's single database handle, so a transaction begun by one query
// covers the statements of the others.
class TTxProvider : public httest::TSQLiteProvider {
 public:
  std::unique_ptr<TDMQuery> CreateQuery(bool, bool) override {
    return std::make_unique<TTxQuery>(this, DB());
  }
};

// The script has to run before the provider is moved into the schema, since the move leaves p
// empty.
std::unique_ptr<TDMSchema> TxSchema(const String& script) {
  auto p = std::make_unique<TTxProvider>();
  p->ExecuteScript(script);
  return std::make_unique<TDMSchema>(u"", std::move(p), nullptr);
}

// Builds a result from literal rows, addressed by row and column from 0. PRow is called for a row
// before its cells are set, with the field count as its width.
IHtSQLResult Result(std::vector<std::pair<String, TFieldType>> fields,
                    std::vector<std::vector<Variant>> rows) {
  auto d = std::make_shared<THtSQLData>();
  for (auto& [n, t] : fields) d->AddField(n, t, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    d->PRow(int32_t(r), d->FieldCount());
    for (size_t c = 0; c < rows[r].size(); ++c) d->SetValue(int32_t(r), int32_t(c), rows[r][c]);
  }
  return std::make_shared<THtSQLResult>(d);
}

// Only for schemas whose provider is a TSQLiteProvider, as those of TxSchema are; the cast is not
// checked.
std::string Dump(TDMSchema& s, const char* sql) {
  sqlite3* db = static_cast<httest::TSQLiteProvider&>(s.Provider()).DB();
  std::string out;
  sqlite3_exec(
      db, sql,
      [](void* o, int n, char** v, char**) {
        auto& s = *static_cast<std::string*>(o);
        // SQLite passes a Null as a null pointer, which must not reach std::string.
        for (int i = 0; i < n; ++i) s += std::string(i ? "|" : "") + (v[i] ? v[i] : "NULL");
        s += "\n";
        return 0;
      },
      &out, nullptr);
  return out;
}

TEST(ResultFileExportOracle, ToSQLTableInsertsAndCommits) {
  auto s = TxSchema(
      u"create table goods (id integer primary key, name text, \"unit price\" double, made "
      u"date)");
  // The id and price are given as text although the columns are numeric, and the name holds a
  // quote and a statement that must arrive unchanged as data.
  auto r = Result({{u"id", ftWideString},
                   {u"name", ftWideString},
                   {u"unit price", ftWideString},
                   {u"made", ftDateTime}},
                  {{u"1", u"Box'); drop table goods; --", u"2.5", Variant::FromDate(45000)},
                   {u"2", Variant::Null(), Variant::Null(), Variant::Null()}});
  ToSQLTable(*r, *s, u"goods");
  // typeof shows how the date was stored: as text in the first row, and as a real null in the
  // second.
  EXPECT_EQ(Dump(*s, "select id, name, \"unit price\", typeof(made) from goods"),
            "1|Box'); drop table goods; --|2.5|text\n2|NULL|NULL|null\n");
}

TEST(ResultFileExportOracle, ToSQLTableRollsBackAndTellsTheLine) {
  auto s = TxSchema(u"create table goods (id integer primary key, name text not null)");
  // The third row breaks the not-null constraint.
  auto r = Result({{u"id", ftInteger}, {u"name", ftWideString}},
                  {{1, u"a"}, {2, u"b"}, {3, Variant::Null()}, {4, u"d"}});
  try {
    ToSQLTable(*r, *s, u"goods");
    FAIL() << "no error";
  } catch (const Exception& e) {
    const std::string m = httest::U8(e.Message());
    EXPECT_NE(m.find("NOT NULL"), std::string::npos) << m;
    EXPECT_EQ(m.substr(m.size() - 7), " line 2") << m;
  }
  // Rows 0 and 1 went in before the failure, so a count of 0 shows they were rolled back.
  EXPECT_EQ(Dump(*s, "select count(*) from goods"), "0\n");
  // A value that does not convert names its field.
  auto bad = Result({{u"id", ftWideString}, {u"name", ftWideString}}, {{u"1", u"a"}, {u"x", u"b"}});
  // Here "x" cannot become the integer id. The failure lies in one cell, so the message ends with
  // the field as well as the line.
  try {
    ToSQLTable(*bad, *s, u"goods");
    FAIL() << "no error";
  } catch (const Exception& e) {
    const std::string m = httest::U8(e.Message());
    EXPECT_EQ(m.substr(m.size() - 16), " line 1 field id") << m;
  }
  EXPECT_EQ(Dump(*s, "select count(*) from goods"), "0\n");
  // A field the table lacks; a table the schema lacks.
  auto extra = Result({{u"id", ftInteger}, {u"colour", ftWideString}}, {{1, u"red"}});
  // The goods table has no colour column, and the error must name both field and table.
  try {
    ToSQLTable(*extra, *s, u"goods");
    FAIL() << "no error";
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(), u"Field colour not found in table goods");
  }
  EXPECT_THROW(ToSQLTable(*extra, *s, u"nothing"), Exception);
}

}  // namespace
