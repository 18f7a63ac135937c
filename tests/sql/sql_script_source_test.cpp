/*
 * Tests two row sources: one reads a table's rows out of the INSERT statements of an SQL script,
 * the other lists the entries of a folder. Scripts are opened from memory through Table(), while
 * listings run over a folder that the FileList fixture fills before the test. AllRows turns the
 * rows into text, with a null shown as <null>; single cells are fetched as Variant where the type
 * matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/base/datetime.h"
#include "file_sources_util.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_file_list_source.h"
#include "sql/sources/sql_script_source.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

// Opens one table of an in-memory script. Syntax errors are thrown from this call, before a row is
// asked for, which the Errors test relies on.
std::shared_ptr<THtSQLFileDatasource> Table(const std::string& script, const String& table,
                                            bool once = false) {
  return std::make_shared<THtSQLFileDatasource>(
      OpenSQLFileTable(BytesStream(script), 0, table, once));
}

// Statements of two tables alternate, the second insert into a swaps its columns, and B differs
// from b in case. Table a must give three rows and b two, with the name inside the comment line
// adding nothing.
const char* kTwoTables =
    "create table a (x integer, y varchar(10), primary key (x));\n"
    "insert into a (x, y) values (1, 'one');\n"
    "insert into b (p) values ('bee');\n"
    "insert into a (y, x) values ('two', 2), ('three', 3);\n"
    "-- a comment naming insert into b\n"
    "insert into B (p, q) values ('b2', null);\n";

TEST(SQLFile, TablesOfAScript) {
  THtSQLFile f;
  f.LoadFromStream(BytesStream(kTwoTables));
  f.ScanTables();
  EXPECT_EQ(f.Tables, (std::vector<String>{u"a", u"b"}));
}

TEST(SQLFile, RowsOfTwoTablesNeverMix) {
  auto a = Table(kTwoTables, u"a");
  EXPECT_EQ(a->FieldCount(), 2);
  EXPECT_EQ(a->FieldType(0), ftInteger);
  EXPECT_EQ(a->FieldType(1), ftString);
  EXPECT_EQ(AllRows(*a), (Rows{{"1", "one"}, {"2", "two"}, {"3", "three"}}));
  Variant v;
  a->First();
  a->GetFieldValue(0, v);
  EXPECT_TRUE(v.IsOrdinal());
  auto b = Table(kTwoTables, u"b");
  AllRows(*b);  // a later INSERT names a second column
  // The first pass has met column q by now, so the row bee, written before q was named, reads null
  // there.
  EXPECT_EQ(AllRows(*b), (Rows{{"bee", "<null>"}, {"b2", "<null>"}}));
  EXPECT_EQ(b->FieldName(1), u"q");
  EXPECT_EQ(b->FieldType(0), ftString);
}

TEST(SQLFile, NullInASecondRowAndReadOnce) {
  const char* s = "insert into t (a, b) values ('x', 'y'), ('z', NULL);";
  EXPECT_EQ(AllRows(*Table(s, u"t")), (Rows{{"x", "y"}, {"z", "<null>"}}));
  auto once = Table(s, u"t", true);
  EXPECT_EQ(AllRows(*once), (Rows{{"x", "y"}, {"z", "<null>"}}));
  // RecordCount is not the number of rows: it is 1 here although two rows were read.
  EXPECT_EQ(once->RecordCount(), 1);
  EXPECT_EQ(AllRows(*once), (Rows{{"x", "y"}, {"z", "<null>"}}));
}

TEST(SQLFile, ValuesAndTypes) {
  // The quoted comma in the default must not split a column and the constraint is no column, so
  // five fields remain. The unknown type weird becomes a string. The insert without a column list
  // follows the order of CREATE TABLE.
  const char* s =
      "CREATE TABLE IF NOT EXISTS main.t (n INTEGER NOT NULL, f DOUBLE PRECISION, d DATE, "
      "g weird(3), s VARCHAR(20) DEFAULT 'a,b', CONSTRAINT pk PRIMARY KEY (n));\n"
      "INSERT INTO main.t VALUES (-5, 2.5, '2024-03-05', 'w', 'it''s');\n"
      "INSERT INTO t (s, n) VALUES ('only', +7);\n";
  auto t = Table(s, u"t");
  EXPECT_EQ(t->FieldCount(), 5);
  EXPECT_EQ(t->FieldType(1), ftFloat);
  EXPECT_EQ(t->FieldType(2), ftDate);
  EXPECT_EQ(t->FieldType(3), ftString);
  const Rows rows = AllRows(*t);
  // The date's text is taken from the result itself, so this compares the other cells; the date is
  // checked as a value below.
  EXPECT_EQ(rows, (Rows{{"-5", "2.5", rows[0][2], "w", "it's"},
                        {"7", "<null>", "<null>", "<null>", "only"}}));
  t->First();
  Variant d;
  t->GetFieldValue(2, d);
  EXPECT_EQ(d.AsDateTime(), EncodeDate(2024, 3, 5));
}

TEST(SQLFile, Errors) {
  struct Case {
    const char* Script;
    const char* Message;
  };
  const Case cases[] = {
      {"insert", "into expected at line 1"},
      {"insert into", "Table name expected at line 1"},
      {"insert into t values", "'(' expected at line 1"},
      {"insert into t (a) ('x')", "'values' expected at line 1"},
      {"insert into t (a) values ('x', 'y')", "Number of values do not match number of fields"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf<ESQLException>([&] { Table(c.Script, u"t"); }), c.Message) << c.Script;
}

TEST(SQLFile, LongScriptsAcrossBlocks) {
  std::string s = "create table t (n integer, s varchar(9));\n";
  // A literal longer than a block cannot come out of a single block, and 30000 statements put
  // block ends at many different places in the text.
  const std::string longText(THtTextFile::kBlockSize + 100, 'L');
  for (int i = 0; i < 30000; ++i) {
    s += "insert into t (n, s) values (" + std::to_string(i) + ", '" +
         (i == 15000 ? longText : "v" + std::to_string(i)) + "');\n";
  }
  auto t = Table(s, u"t", true);
  int64_t count = 0, sum = 0;
  for (t->First(); !t->Eof(); t->Next()) {
    Variant n, v;
    t->GetFieldValue(0, n);
    t->GetFieldValue(1, v);
    sum += n.AsInt64();
    if (count == 15000) {
      EXPECT_EQ(v.AsString().size(), longText.size());
    } else {
      EXPECT_EQ(v.AsString(), u"v" + IntToStr(count));
    }
    ++count;
  }
  EXPECT_EQ(count, 30000);
  EXPECT_EQ(sum, int64_t(30000) * 29999 / 2);
}

TEST(SQLFile, QueriedThroughASchema) {
  auto s = SingleSourceSchema(Table(kTwoTables, u"a"), true);
  // Rows 2 and 3 pass the filter: 2 + 3 is 5, and 'two' sorts after 'three'.
  IHtSQLResult r = THtSQL::FromSchema(*s, u"select sum(x), max(y) from data where x > 1");
  EXPECT_EQ(ResultRows(r), (Rows{{"5", "two"}}));
}

// --- listings

class FileList : public ::testing::Test {
 protected:
  // Makes a fresh folder with five entries: a.txt, b.csv, link, noext and sub. TempFile takes a
  // name relative to TempDir(), so that prefix is cut from dir.
  void SetUp() override {
    dir = TempDir() + "list_" + std::to_string(counter++) + "/";
    std::filesystem::create_directories(dir + "sub");
    TempFile(dir.substr(TempDir().size()) + "b.csv", "12345");
    TempFile(dir.substr(TempDir().size()) + "a.txt", "");
    TempFile(dir.substr(TempDir().size()) + "noext", "xy");
    ::symlink("/etc", (dir + "link").c_str());
  }
  std::string dir;
  static inline int counter = 0;
};

TEST_F(FileList, ColumnsAndOrder) {
  THtSQLFileListDatasource l(Utf8ToString(dir + "*.*"));
  EXPECT_EQ(l.FieldCount(), 8);
  std::vector<String> names;
  for (int32_t i = 0; i < 8; ++i) names.push_back(l.FieldName(i));
  EXPECT_EQ(names, (std::vector<String>{u"Name", u"FullName", u"Path", u"Ext", u"Size", u"Created",
                                        u"Modified", u"IsDirectory"}));
  EXPECT_EQ(l.FindField(u"isdirectory"), 7);
  EXPECT_EQ(l.FieldType(4), ftLargeint);
  const Rows rows = AllRows(l);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], "a.txt");
  EXPECT_EQ(rows[1][0], "b.csv");
  EXPECT_EQ(rows[1][1], dir + "b.csv");
  EXPECT_EQ(rows[1][2], dir);
  EXPECT_EQ(rows[1][3], ".csv");
  EXPECT_EQ(rows[1][4], "5");
  EXPECT_EQ(rows[1][5], rows[1][6]);
  EXPECT_EQ(rows[2][0], "link");
  EXPECT_EQ(rows[2][7], "False");  // the link itself, not followed
  EXPECT_EQ(rows[3][0], "noext");
  EXPECT_EQ(rows[3][3], "");
  EXPECT_EQ(rows[4][0], "sub");
  EXPECT_EQ(rows[4][7], "True");
  EXPECT_EQ(l.RecordCount(), 1);
}

TEST_F(FileList, MasksAndConfinement) {
  const Variant csv[] = {Variant(Utf8ToString(dir + "*.csv"))};
  THtSQLFileListDatasource base(u"");
  EXPECT_TRUE(base.Eof());
  IDMDatasourcePtr c = base.Clone(csv, true);
  EXPECT_EQ(AllRows(*c, 0).size(), 1u);
  auto confined = THtSQLFileListDatasource::Confined(Utf8ToString(dir), u"");
  EXPECT_EQ(AllRows(*confined).size(), 5u);
  struct Case {
    const char16_t* Mask;
    size_t Count;
  };
  // Masks are relative to the confined folder. One that leads out of it gives an empty list rather
  // than an error, and link counts as one entry. The folder sub is empty, so its mask gives 0 too.
  const Case cases[] = {{u"*.txt", 1}, {u"*", 5},  {u"../*", 0}, {u"/etc/*", 0},
                        {u"sub/*", 0}, {u"..", 0}, {u"link", 1}};
  for (const Case& k : cases) {
    const Variant m[] = {Variant(String(k.Mask))};
    EXPECT_EQ(AllRows(*confined->Clone(m, true)).size(), k.Count) << U8(k.Mask);
  }
  // Added only after the counts above, since a sixth entry would change the 5 expected for the
  // mask *.
  std::filesystem::create_directories(dir + "empty");
  THtSQLFileListDatasource empty(Utf8ToString(dir + "empty/*.*"));
  EXPECT_TRUE(empty.Eof());
  EXPECT_FALSE(empty.Next());
}

}  // namespace
