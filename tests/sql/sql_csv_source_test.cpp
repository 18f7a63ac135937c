/*
 * Feeds short byte strings to the CSV and fixed-width text readers and compares the rows that come
 * back with tables written out by hand. In most tests a file object splits the bytes into records
 * and a datasource over it adds the field names and a leading record number. The datasource is
 * then walked directly, cloned with parameters or queried through SQL. Later tests shrink the read
 * blocks so that records, quotes and characters straddle block edges, and the last one runs the
 * command line tool on a real file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file_sources_util.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/sql_csv_source.h"
#include "sql/sources/sql_facade.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

// The datasource shares ownership of the file object, so callers keep only the result. The
// read-once flag is set before the load.
std::shared_ptr<THtCSVDatasource> Csv(const std::string& bytes, bool header = false,
                                      bool once = false) {
  auto f = std::make_shared<THtCSVFile>();
  f->Unidirect = once;
  f->LoadFromStream(BytesStream(bytes));
  return std::make_shared<THtCSVDatasource>(f, header);
}

TEST(CSVFile, DelimiterFromTheFirstLine) {
  struct Case {
    const char* Text;
    char16_t Delimiter;
    int32_t Columns;
  };
  // The delimiter found most often outside quotes wins: "a;b;c,d" has two semicolons to one comma,
  // so it splits into 3 columns. A tie goes to the comma, as in the line with one tab, one comma
  // and one semicolon. A delimiter at the end of the line opens no further column, while one at
  // the start leaves an empty first column. Empty input gives the comma and 0 columns.
  const Case cases[] = {
      {"a,b,c\n1,2,3\n", u',', 3}, {"a;b;c,d\n", u';', 3},
      {"a;b,c,d\n", u',', 3},      {"a\tb\tc\n1\t2\t3\n", u'\t', 3},
      {"a\tb,c;d\n", u',', 2},     {"\"x,y;z\";b\n", u';', 2},
      {"a,b,\n", u',', 2},         {",a\n", u',', 2},
      {"single\n", u',', 1},       {"", u',', 0},
  };
  for (const Case& c : cases) {
    THtCSVFile f;
    f.LoadFromStream(BytesStream(c.Text));
    EXPECT_EQ(f.Delimiter, c.Delimiter) << c.Text;
    EXPECT_EQ(f.Columns, c.Columns) << c.Text;
  }
}

TEST(CSVFile, CellsOfRecords) {
  struct Case {
    const char* Text;
    Rows Expected;
  };
  // An empty cell between delimiters reads as empty text, but a cell absent from a short record
  // reads as null: "1\t" ends after its first cell, so the second is null. Blank lines give no
  // record, blanks around a cell stay, and an unclosed quote runs to the end of the input.
  const Case cases[] = {
      {"a,b\n", {{"a", "b"}}},
      {"a,b,\n", {{"a", "b"}}},
      {",a\n", {{"", "a"}}},
      {"a,,b\n", {{"a", "", "b"}}},
      {"\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
      {"\"1,5\",2\n", {{"1,5", "2"}}},
      {"a,b\n\n\r\n\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {" a , b \n", {{" a ", " b "}}},
      {"\"two\nlines\",z\r\nn,m", {{"two\nlines", "z"}, {"n", "m"}}},
      {"x,\"never closed\nrest", {{"x", "never closed\nrest"}}},
      {"a;b\n1;2\n", {{"a", "b"}, {"1", "2"}}},
      {"a\tb\n1\t\n", {{"a", "b"}, {"1", "<null>"}}},
  };
  for (const Case& c : cases) {
    auto s = Csv(c.Text);
    // Starting at field 1 leaves out the record number in field 0.
    EXPECT_EQ(AllRows(*s, 1), c.Expected) << c.Text;
  }
}

// Without a header the first record is data, so "x" is a cell and no field name. Columns take
// letters, found in either case, and an unknown name gives -1.
TEST(CSVDatasource, NamesWithoutHeader) {
  auto s = Csv("x,y,z\n1,2,3\n");
  EXPECT_EQ(s->FieldCount(), 4);
  EXPECT_EQ(s->FieldName(0), u"_row");
  EXPECT_EQ(s->FieldName(1), u"A");
  EXPECT_EQ(s->FieldName(3), u"C");
  EXPECT_EQ(s->FindField(u"B"), 2);
  EXPECT_EQ(s->FindField(u"b"), 2);
  EXPECT_EQ(s->FindField(u"_ROW"), 0);
  EXPECT_EQ(s->FindField(u"D"), -1);
  EXPECT_EQ(s->FindField(u"x"), -1);
  EXPECT_EQ(s->FieldType(0), ftInteger);
  EXPECT_EQ(s->FieldType(1), ftString);
  EXPECT_EQ(AllRows(*s), (Rows{{"0", "x", "y", "z"}, {"1", "1", "2", "3"}}));
}

TEST(CSVDatasource, HeaderNames) {
  auto s = Csv(" id ,,name,,NAME,Id\n1,2,3,4,5,6,7\n", true);
  std::vector<String> names;
  for (int32_t i = 0; i < s->FieldCount(); ++i) names.push_back(s->FieldName(i));
  // Header names are trimmed and empty ones fall back to the column's letter. A name that repeats
  // an earlier one, ignoring case, gets its zero-based column index appended: NAME is the fifth
  // column, hence NAME4. The data record is one cell wider than the header, which adds G.
  EXPECT_EQ(names,
            (std::vector<String>{u"_row", u"id", u"B", u"name", u"D", u"NAME4", u"Id5", u"G"}));
  EXPECT_EQ(s->FindField(u"ID"), 1);
  EXPECT_EQ(s->FindField(u"name4"), 5);
  EXPECT_EQ(s->FindField(u"G"), 7);
  EXPECT_EQ(s->FindField(u"A"), 1);  // letters after the names
  // The header record counts: the first data row is record 1.
  EXPECT_EQ(AllRows(*s), (Rows{{"1", "1", "2", "3", "4", "5", "6", "7"}}));
}

TEST(CSVDatasource, KeptRowsReposition) {
  auto s = Csv("a\nb\nc\n");
  s->First();
  ASSERT_TRUE(s->Next());
  // A row number taken here must still lead back to the same record after the reading has run past
  // the end. At the end, and at row -1, every cell reads as null.
  const int32_t r = s->Row();
  EXPECT_EQ(r, 1);
  s->Next();
  EXPECT_EQ(CurrentRow(*s), (std::vector<std::string>{"2", "c"}));
  EXPECT_FALSE(s->Next());
  EXPECT_TRUE(s->Eof());
  EXPECT_EQ(CurrentRow(*s), (std::vector<std::string>{"<null>", "<null>"}));
  s->SetRow(r);
  EXPECT_EQ(CurrentRow(*s), (std::vector<std::string>{"1", "b"}));
  s->SetRow(-1);
  EXPECT_EQ(CurrentRow(*s), (std::vector<std::string>{"<null>", "<null>"}));
  EXPECT_EQ(s->RecordCount(), 3);
}

TEST(CSVDatasource, ReadOnceKeepsOneRow) {
  auto s = Csv("h\na\nb\nc\n", true, true);
  EXPECT_EQ(AllRows(*s), (Rows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  // Only the current row is held, so the count is 1 although three rows were read.
  EXPECT_EQ(s->RecordCount(), 1);
  // First reads the stream again.
  EXPECT_EQ(AllRows(*s), (Rows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  EXPECT_EQ(s->RecordCount(), 1);
}

TEST(CSVDatasource, ClonesReadIndependently) {
  auto s = Csv("n,v\n1,a\n2,b\n3,c\n");
  IDMDatasourcePtr c1 = s->Clone({}, false);
  const Variant t[] = {Variant(true)};
  // The True parameter makes the first record a header for this clone alone, so it starts at
  // record 1 while the other clone starts at record 0. The interleaved steps below show that
  // neither moves the other.
  IDMDatasourcePtr c2 = s->Clone(t, true);
  c1->First();
  c2->First();
  EXPECT_EQ(CurrentRow(*c1, 1), (std::vector<std::string>{"n", "v"}));
  EXPECT_EQ(CurrentRow(*c2, 1), (std::vector<std::string>{"1", "a"}));
  EXPECT_EQ(c2->FindField(u"v"), 2);
  c2->Next();
  c1->Next();
  c2->Next();
  EXPECT_EQ(CurrentRow(*c1, 1), (std::vector<std::string>{"1", "a"}));
  EXPECT_EQ(CurrentRow(*c2, 1), (std::vector<std::string>{"3", "c"}));
}

TEST(CSVFile, UTF8AcrossTheBlockEdge) {
  // "Ж" is two bytes; the first lands on the last byte of the first block.
  std::string text = "a\n";
  while (text.size() < size_t(THtTextFile::kBlockSize - 1)) text += "x";
  text += "\xD0\x96,y\n";
  text += "\xD0\x96\xD0\x96,\xE2\x82\xAC\n";
  auto s = Csv(text);
  const Rows rows = AllRows(*s, 1);
  ASSERT_EQ(rows.size(), 3u);
  // The first line takes two bytes, so kBlockSize - 3 letters x reach the block's last byte, and
  // the split letter adds its 2 bytes.
  EXPECT_EQ(rows[1][0].size(), size_t(THtTextFile::kBlockSize - 3 + 2));
  EXPECT_EQ(rows[1][0].substr(rows[1][0].size() - 2), "\xD0\x96");
  EXPECT_EQ(rows[1][1], "y");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"\xD0\x96\xD0\x96", "\xE2\x82\xAC"}));
}

TEST(CSVFile, RecordsLongerThanABlock) {
  // The quoted cell holds this run twice with a line break between, so one record spans more than
  // four blocks.
  std::string big(size_t(THtTextFile::kBlockSize) * 2 + 17, 'q');
  const std::string text = "a,\"" + big + "\n" + big + "\",b\nc,d\n";
  auto s = Csv(text);
  const Rows rows = AllRows(*s, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], big + "\n" + big);
  EXPECT_EQ(rows[0][2], "b");
  EXPECT_EQ(rows[1], (std::vector<std::string>{"c", "d", "<null>"}));
}

TEST(CSVFile, Encodings) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Cells;
  };
  // A byte order mark selects the encoding and does not show up in the first cell. The UTF-16
  // strings need their explicit length of 12, since they contain zero bytes that would otherwise
  // end them early.
  const Case cases[] = {
      {"\xEF\xBB\xBFid,\xD0\xB8\xD0\xBC\xD1\x8F\n", {"id", "\xD0\xB8\xD0\xBC\xD1\x8F"}},
      // CP1251 "имя": not UTF-8, so the ANSI page (1251 by default).
      {"id,\xE8\xEC\xFF\n", {"id", "\xD0\xB8\xD0\xBC\xD1\x8F"}},
      {std::string("\xFF\xFEi\0d\0,\0\x38\x04\n\0", 12), {"id", "\xD0\xB8"}},
      {std::string("\xFE\xFF\0i\0d\0,\x04\x38\0\n", 12), {"id", "\xD0\xB8"}},
  };
  for (const Case& c : cases) {
    auto s = Csv(c.Bytes);
    EXPECT_EQ(AllRows(*s, 1), (Rows{c.Cells})) << c.Bytes;
  }
}

TEST(FixedTextFile, WidthsCutLines) {
  auto f = std::make_shared<THtFixedTextFile>();
  f->LoadFromStream(BytesStream("x\n"));
  auto base = std::make_shared<THtTextDatasource>(f, false);
  std::string line = "abcdefghi|klmnopqrstuvwxyz012|rest of it  ";
  auto src = std::make_shared<THtFixedTextFile>();
  src->LoadFromStream(BytesStream(line + "\r\nshort   \n\n"));
  auto text = std::make_shared<THtTextDatasource>(src, false);
  // Each width counts the separator that closes its column: 10 covers "abcdefghi|" and yields the
  // nine letters. What follows the last width forms one more column, so with the record number
  // there are 4 fields. Trailing blanks go from "short   " but stay in the last column.
  const Variant widths[] = {Variant(10), Variant(20)};
  IDMDatasourcePtr c = text->Clone(widths, false);
  EXPECT_EQ(c->FieldCount(), 4);
  EXPECT_EQ(AllRows(*c, 1), (Rows{{"abcdefghi", "klmnopqrstuvwxyz012", "rest of it  "},
                                  {"short", "<null>", "<null>"}}));
  // Without widths a line is one column.
  IDMDatasourcePtr whole = text->Clone({}, true);
  EXPECT_EQ(AllRows(*whole, 1), (Rows{{line}, {"short   "}}));
  // A header and widths.
  const Variant hw[] = {Variant(true), Variant(3)};
  auto hsrc = std::make_shared<THtFixedTextFile>();
  hsrc->LoadFromStream(BytesStream("ab|cd\n12|34\n"));
  // The leading True takes the first line for names, and the width 3 covers "ab|", leaving "cd" as
  // the second column.
  IDMDatasourcePtr h = std::make_shared<THtTextDatasource>(hsrc, false)->Clone(hw, false);
  EXPECT_EQ(h->FieldName(1), u"ab");
  EXPECT_EQ(h->FieldName(2), u"cd");
  EXPECT_EQ(AllRows(*h), (Rows{{"1", "12", "34"}}));
}

TEST(CSVDatasource, QueriedThroughASchema) {
  auto s = Csv("1,apple,3\n2,pear,5\n3,apple,7\n");
  auto schema = SingleSourceSchema(s, true);
  // The filter keeps the first and third records, both apple, and their text cells 3 and 7 add up
  // to 10.
  IHtSQLResult r = THtSQL::FromSchema(
      *schema, u"select B, sum(C) as total from data where A <> '2' group by B order by B");
  EXPECT_EQ(ResultRows(r), (Rows{{"apple", "10"}}));
  // The argument after the table name works like the clone parameter: the first record turns into
  // names, so its cell "apple" names the second column.
  IHtSQLResult h = THtSQL::FromSchema(*schema, u"select x.apple, x._row from data(True) x");
  EXPECT_EQ(ResultRows(h), (Rows{{"pear", "1"}, {"apple", "2"}}));
}

}  // namespace

namespace {

using namespace ht;
using namespace httest;

// Tiny blocks make every record, quoted cell and UTF-8 sequence cross block edges.
TEST(CSVFile, TinyBlocksReadTheSameCells) {
  const std::string text =
      "id;name;note\r\n1;\xD0\x96\xD1\x83\xD0\xBA;\"multi\nline \"\"q\"\"\"\n\n2;\xE2\x82\xAC;x\n"
      "3;;\"unterminated\n";
  for (int64_t block : {4, 5, 7, 16, 64}) {
    for (bool once : {false, true}) {
      auto f = std::make_shared<THtCSVFile>();
      // The block sizes are set before the load, so that even the first read uses them.
      f->BlockSize = block;
      f->RefillChars = size_t(block);
      f->Unidirect = once;
      f->LoadFromStream(BytesStream(text));
      THtCSVDatasource s(f, true);
      // The header is record 0 and the blank line takes no number, so the data rows are 1 to 3.
      // The unclosed quote keeps its final line break.
      EXPECT_EQ(AllRows(s), (Rows{{"1", "1", "\xD0\x96\xD1\x83\xD0\xBA", "multi\nline \"q\""},
                                  {"2", "2", "\xE2\x82\xAC", "x"},
                                  {"3", "3", "", "unterminated\n"}}))
          << block << " " << once;
      EXPECT_EQ(f->Delimiter, u';');
    }
  }
}

TEST(CSVFile, TinyBlocksOfUTF16) {
  // "a;\u0416\n\U0001F600;b\n" in UTF-16 little-endian after its mark: odd block
  // sizes cut code units and the surrogate pair.
  const std::string text(
      "\xFF\xFE"
      "a\0;\0\x16\x04\n\0\x3D\xD8\x00\xDE;\0b\0\n\0",
      20);
  for (int64_t block : {4, 5, 7, 9}) {
    auto f = std::make_shared<THtCSVFile>();
    f->BlockSize = block;
    f->RefillChars = size_t(block);
    f->LoadFromStream(BytesStream(text));
    THtCSVDatasource s(f, false);
    EXPECT_EQ(AllRows(s, 1), (Rows{{"a", "\xD0\x96"}, {"\xF0\x9F\x98\x80", "b"}})) << block;
  }
}

TEST(SQLFileCommands, RowsAsJSONLines) {
  const std::string dir = TempDir() + "cli/";
  std::filesystem::create_directories(dir);
  TempFile("cli/x.csv", "n,v\n1,\"a \"\"b\"\"\"\n");
  int status = 0;
  // The first output line lists the field names and each row follows as its own array. CSV cells
  // print as JSON strings, even "1", while the record number prints as a number.
  EXPECT_EQ(RunCommand(Htcli("sql-file " + dir + "x.csv 'select A, B, _row from data'"), &status),
            "[\"A\",\"B\",\"_row\"]\n[\"n\",\"v\",0]\n[\"1\",\"a \\\"b\\\"\",1]\n");
  EXPECT_EQ(status, 0);
  // The listing must show x.csv alone, so the directory may hold nothing else. The size 16 is the
  // 4 bytes of the first line plus 12 of the second, doubled quotes included.
  EXPECT_EQ(RunCommand(Htcli("sql-folder " + dir + " 'select Name, Size from directory'"), &status),
            "[\"Name\",\"Size\"]\n[\"x.csv\",16]\n");
  // This test writes no x.doc, and the command must report failure through its exit status.
  RunCommand(Htcli("sql-file " + dir + "x.doc 'select 1 from data' 2>&1"), &status);
  EXPECT_NE(status, 0);
}

}  // namespace
