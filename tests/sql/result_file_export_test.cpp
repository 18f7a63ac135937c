// File exports of a query result: the bytes of each format, the atomic
// replacement of the target, and the insert into a schema table.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/base/exception.h"
#include "core/values/format_settings.h"
#include "sql/execution/sql_result.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/result_file_export.h"
#include "sql/sources/sql_csv_source.h"
#include "test_util.h"

namespace {

using namespace ht;

// Builds an in-memory result from (name, type, size) fields and rows of values, so each test
// states its input in one expression. An empty row list gives a result that has fields but no
// rows, which the tests use for the empty exports.
IHtSQLResult Result(std::vector<std::tuple<String, TFieldType, int32_t>> fields,
                    std::vector<std::vector<Variant>> rows) {
  auto d = std::make_shared<THtSQLData>();
  for (auto& [n, t, s] : fields) d->AddField(n, t, s);
  for (size_t r = 0; r < rows.size(); ++r) {
    // The row is set up with one cell for each field before SetValue writes into it.
    d->PRow(int32_t(r), d->FieldCount());
    for (size_t c = 0; c < rows[r].size(); ++c) d->SetValue(int32_t(r), int32_t(c), rows[r][c]);
  }
  return std::make_shared<THtSQLResult>(d);
}

// UTF-8 byte order mark. The CSV, JSON and SQL exports are expected to begin with it, even when
// there are no rows; the XML export begins with its declaration and the binary one with the first
// record.
const std::string BOM = "\xEF\xBB\xBF";

// A cell is quoted when it holds the delimiter, a quote or a control character other than tab, and
// inner quotes are doubled. Two spellings in the table matter: "vt\x0b" and "ff" are separate
// literals because a hex escape would swallow the following f's as digits, and the text with \0
// carries an explicit length because the terminator would otherwise cut it after "nul".
TEST(ResultFileExport, CSVQuotingTable) {
  struct Case {
    String Text;
    std::string Written;
  } cases[] = {
      {u"plain", "plain"},
      {u"a;b", "\"a;b\""},
      {u"say \"hi\"", "\"say \"\"hi\"\"\""},
      {u"two\nlines", "\"two\nlines\""},
      {u"cr\rhere", "\"cr\rhere\""},
      {u"comma,ok", "comma,ok"},
      {u"tab\there", "tab\there"},
      // Readers end a record at any control character, not only at a line break.
      {u"vt\x0b" u"ff\x0c", "\"vt\x0b" "ff\x0c\""},
      {u"a\x01", "\"a\x01\""},
      {String(u"nul\0x", 5), std::string("\"nul\0x\"", 7)},
      // A single empty cell would be a blank line, which reads as no row.
      {u"", "\"\""},
  };
  for (const Case& c : cases) {
    // The value under the name x, and the same text as the name when the name
    // keeps it (names are trimmed, an empty one renamed).
    auto r = Result({{u"x", ftWideString, 20}}, {{c.Text}});
    // Lines end in a lone CR, the last one included.
    EXPECT_EQ(CSVExportBytes(*r, true, u';'), BOM + "x\r" + c.Written + "\r")
        << httest::U8(c.Text);
    // Leaves out the texts a field name would not keep: the empty one and those ending in a
    // control character, such as "a\x01". The text with \0 inside ends in x, so it is still
    // checked as a name.
    if (c.Text.empty() || c.Text.back() < u' ') continue;
    r = Result({{c.Text, ftWideString, 20}}, {{c.Text}});
    EXPECT_EQ(CSVExportBytes(*r, true, u';'), BOM + c.Written + "\r" + c.Written + "\r")
        << httest::U8(c.Text);
  }
  // A comma delimiter quotes the comma instead.
  auto r = Result({{u"a,b", ftWideString, 5}}, {{u"x,y"}});
  EXPECT_EQ(CSVExportBytes(*r, true, u','), BOM + "\"a,b\"\r\"x,y\"\r");
  // The second argument decides whether the line of field names is written.
  EXPECT_EQ(CSVExportBytes(*r, false, u','), BOM + "\"x,y\"\r");
  // Empty and Null rows of one column stay rows; with more columns the
  // delimiters keep the line.
  auto one = Result({{u"a", ftWideString, 5}}, {{u"x"}, {Variant::Null()}, {u""}, {u"y"}});
  // Null and the empty string give the same bytes, so a reader cannot tell them apart.
  EXPECT_EQ(CSVExportBytes(*one, false, u';'), BOM + "x\r\"\"\r\"\"\ry\r");
  auto two = Result({{u"a", ftWideString, 5}, {u"b", ftInteger, 0}},
                    {{Variant::Null(), Variant::Null()}});
  // Two Nulls leave one bare delimiter; the "" form is for a cell that stands alone on its line.
  EXPECT_EQ(CSVExportBytes(*two, false, u';'), BOM + ";\r");
}

TEST(ResultFileExport, CSVReadsBackWhatItWrote) {
  // Each text alone in a column and beside others, through the CSV reader.
  const String texts[] = {u"",  u"\x0b", u"a\x01" u"b", u"\r\n", u"\"",  u";",
                          u"Ёлка, \"ж\"", u"\t", u" x ", u"\x1f\x1f", String(u"a\0b", 3)};
  for (const String& t : texts)
    for (int cols = 1; cols <= 2; ++cols) {
      // The declared size of 5 is shorter than one of the texts, which must still come back whole:
      // the CSV export does not cut to the field size.
      std::vector<std::tuple<String, TFieldType, int32_t>> fields = {{u"a", ftWideString, 5}};
      std::vector<Variant> row = {Variant(t)};
      if (cols == 2) {
        fields.push_back({u"b", ftWideString, 5});
        row.push_back(Variant(u"z"));
      }
      // The row is written twice so that a text which ends its record early or swallows the next
      // one shows up as a wrong row count or a wrong second value.
      auto r = Result(fields, {row, row});
      auto csv = std::make_shared<THtCSVFile>();
      csv->LoadFromStream(std::make_shared<std::istringstream>(CSVExportBytes(*r, true, u';')));
      csv->Delimiter = u';';  // one column shows no delimiter to find
      THtCSVDatasource src(csv, true);
      int rows = 0;
      for (src.First(); !src.Eof(); src.Next(), ++rows) {
        Variant v;
        // In this source the first CSV column is read at index 1, unlike the result's own
        // GetFieldValue, which counts from 0.
        src.GetFieldValue(1, v);
        // An empty cell may be read as Null, so Null is compared as the empty string.
        EXPECT_EQ(v.IsNull() ? String() : v.AsString(), t) << httest::U8(t) << " " << cols;
      }
      EXPECT_EQ(rows, 2) << httest::U8(t) << " " << cols;
    }
}

TEST(ResultFileExport, NumbersAndDatesInEveryFormat) {
  FormatSettings saved = DefaultFormatSettings();
  FormatSettings odd = saved;
  odd.DecimalSeparator = u',';
  odd.DateSeparator = u'/';
  odd.TimeSeparator = u'.';
  // The defaults are shared state. All four exports run while the odd separators are in force, to
  // show that the output ignores them, and the saved settings return before the comparisons.
  SetDefaultFormatSettings(odd);
  auto r = Result({{u"f", ftFloat, 0},
                   {u"g", ftFloat, 0},
                   {u"i", ftLargeint, 0},
                   {u"d", ftDate, 0},
                   {u"t", ftTime, 0},
                   {u"dt", ftDateTime, 0},
                   {u"b", ftBoolean, 0},
                   {u"s", ftSmallint, 0}},
                  {{2.5, 3.0, int64_t(1) << 40, Variant::FromDate(45356), Variant::FromDate(0.5),
                    Variant::FromDate(45356.75), true, 7},
                   {1.0 / 3, -0.000000001, Variant::Null(), Variant::Null(), Variant::Null(),
                    Variant::Null(), false, Variant::Null()}});
  const std::string csv = CSVExportBytes(*r, true, u';');
  const std::string json = JSONExportBytes(*r);
  const std::string xml = XMLExportBytes(*r, u"rows", u"r");
  const std::string sql = SQLExportBytes(*r, u"t", false, u'\'', false);
  SetDefaultFormatSettings(saved);
  // Dates are day counts with the time as a fraction: 45356.75 is 2024-03-05 at 18:00. Floats keep
  // at most eight decimals, so 1/3 becomes 0.33333333 and -0.000000001 becomes 0 without a sign.
  // Null is an empty cell.
  EXPECT_EQ(csv, BOM +
                     "f;g;i;d;t;dt;b;s\r2.5;3;1099511627776;2024-03-05;12:00:00;2024-03-05 "
                     "18:00:00;True;7\r0.33333333;0;;;;;False;\r");
  // Null members are left out of the object, date and time are joined by T, and the smallint is
  // written as a string.
  EXPECT_EQ(json, BOM +
                      "{\"f\":2.5, \"g\":3, \"i\":1099511627776, \"d\":\"2024-03-05\", "
                      "\"t\":\"12:00:00\", \"dt\":\"2024-03-05T18:00:00\", \"b\":true, "
                      "\"s\":\"7\"},\r{\"f\":0.33333333, \"g\":0, \"b\":false}");
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<rows>\r<r f=\"2.5\" g=\"3\" "
            "i=\"1099511627776\" d=\"2024-03-05\" t=\"12:00:00\" dt=\"2024-03-05T18:00:00\" "
            "b=\"true\" s=\"7\"/>\r<r f=\"0.33333333\" g=\"0\" b=\"false\"/>\r</rows>\r");
  // Here Null has to be spelled out, since the values are matched to the column list by position.
  EXPECT_EQ(sql, BOM +
                     "insert into t(f,g,i,d,t,dt,b,s) values "
                     "(2.5,3,1099511627776,'2024-03-05','12:00:00','2024-03-05 "
                     "18:00:00',true,'7');\r"
                     "insert into t(f,g,i,d,t,dt,b,s) values "
                     "(0.33333333,0,null,null,null,null,false,null);\r");
}

TEST(ResultFileExport, JSONRowsAndNames) {
  auto r = Result({{u"q\"k", ftWideString, 10}, {u"n", ftInteger, 0}},
                  {{u"line\n\"two\"", 1}, {Variant::Null(), 2}});
  // Names are escaped like values. Rows are joined by a comma and CR with no enclosing brackets
  // and nothing after the last one.
  EXPECT_EQ(JSONExportBytes(*r), BOM + "{\"q\\\"k\":\"line\\n\\\"two\\\"\", \"n\":1},\r{\"n\":2}");
  auto empty = Result({{u"n", ftInteger, 0}}, {});
  EXPECT_EQ(JSONExportBytes(*empty), BOM);
  auto inf = Result({{u"f", ftFloat, 0}}, {{std::numeric_limits<double>::infinity()}});
  // JSON has no literal for infinity, so the member stays with the value null, whereas a Null
  // field is dropped.
  EXPECT_EQ(JSONExportBytes(*inf), BOM + "{\"f\":null}");
}

TEST(ResultFileExport, XMLNamesAndValues) {
  auto r = Result({{u"unit price", ftFloat, 0},
                   {u"unit_price", ftFloat, 0},
                   {u"1st", ftInteger, 0},
                   {u"a<b", ftWideString, 10},
                   {u"имя", ftWideString, 10}},
                  {{1.25, 2.0, 1, u"x&\"y\"\r\n\t<z>\x01", u"Коробка"}});
  // Characters not allowed in an XML name become _, a leading digit gets _ in front, and a name
  // that is then taken gets a number: "unit price" and "unit_price" give unit_price and
  // unit_price_2. CR, LF and tab are written as character references because a parser would turn
  // them into spaces inside an attribute. \x01 cannot appear in XML 1.0 and becomes U+FFFD.
  EXPECT_EQ(XMLExportBytes(*r, u"ROWDATA", u"ROW"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<ROWDATA>\r<ROW unit_price=\"1.25\" "
            "unit_price_2=\"2\" _1st=\"1\" a_b=\"x&amp;&quot;y&quot;&#13;&#10;&#9;&lt;z&gt;"
            "\xEF\xBF\xBD\" \xD0\xB8\xD0\xBC\xD1\x8F=\"\xD0\x9A\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB1"
            "\xD0\xBA\xD0\xB0\"/>\r</ROWDATA>\r");
  auto nulls = Result({{u"a", ftWideString, 10}}, {{Variant::Null()}});
  EXPECT_EQ(XMLExportBytes(*nulls, u"R", u"r"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<R>\r<r/>\r</R>\r");
}

TEST(ResultFileExport, SQLScript) {
  auto r = Result({{u"id", ftInteger, 0},
                   {u"unit price", ftCurrency, 0},
                   {u"name", ftWideString, 30},
                   {u"made", ftDateTime, 0},
                   {u"x\"); drop table t; --", ftWideString, 0}},
                  {{1, 2.5, u"O'Brien", Variant::FromDate(45000.25), Variant::Null()},
                   {2, Variant::Null(), Variant::Null(), Variant::Null(), u"v"}});
  // The third argument joins all rows into one insert and the last adds the create table. Names
  // that are not plain identifiers are quoted with inner quotes doubled, so the last field stays a
  // single identifier despite its ");". Its size of 0 is declared as VARCHAR(1).
  EXPECT_EQ(SQLExportBytes(*r, u"goods", true, u'\'', true),
            BOM +
                "create table goods(\r id INTEGER,\r \"unit price\" DOUBLE PRECISION,\r name "
                "VARCHAR(30),\r made TIMESTAMP,\r \"x\"\"); drop table t; --\" VARCHAR(1)\r);\r"
                "insert into goods(id,\"unit price\",name,made,\"x\"\"); drop table t; --\") "
                "values \r(1,2.5,'O''Brien','2023-03-15 06:00:00',null),\r"
                "(2,null,null,null,'v');\r");
  // Another quote character; a qualified and an odd table name.
  EXPECT_EQ(SQLExportBytes(*r, u"main.goods", false, u'"', false).substr(0, 52),
            BOM + "insert into main.goods(id,\"unit price\",name,made,");
  EXPECT_EQ(ExportSQLTableName(u"my goods"), u"\"my goods\"");
  EXPECT_EQ(ExportSQLTableName(u"\"already\"\"q\""), u"\"already\"\"q\"");
  // The empty part between the dots means this is no qualified name, so the whole text is quoted
  // as one.
  EXPECT_EQ(ExportSQLTableName(u"a..b"), u"\"a..b\"");
  EXPECT_EQ(ExportSQLName(u"товар"), u"товар");
  auto q = Result({{u"s", ftWideString, 5}}, {{u"it\"s"}});
  EXPECT_EQ(SQLExportBytes(*q, u"t", false, u'"', false),
            BOM + "insert into t(s) values (\"it\"\"s\");\r");
  // Multi-values without rows: the head line only.
  auto none = Result({{u"a", ftInteger, 0}, {u"b", ftWideString, 0}}, {});
  EXPECT_EQ(SQLExportBytes(*none, u"t", true, u'\'', false), BOM + "insert into t(a,b) values \r");
  // With one insert for each row, no rows means no statement.
  EXPECT_EQ(SQLExportBytes(*none, u"t", false, u'\'', false), BOM);
}

TEST(ResultFileExport, BinaryRecords) {
  auto r = Result({{u"s", ftWideString, 10},
                   {u"sm", ftSmallint, 0},
                   {u"i", ftInteger, 0},
                   {u"w", ftWord, 0},
                   {u"f", ftFloat, 0},
                   {u"c", ftCurrency, 0},
                   {u"l", ftLargeint, 0},
                   {u"lw", ftLongWord, 0},
                   {u"b", ftBoolean, 0}},
                  {{u"abc", -2, -3, 65535, 2.5, 1.5, int64_t(-5), int64_t(4294967297), true},
                   {u"this text is longer", 1, 2, 3, 0.0, 0.0, int64_t(0), int64_t(0), false}});
  const std::string b = BinaryExportBytes(*r);
  // Records have a fixed width and no header. A string takes two bytes for each character of its
  // declared size, here 20, and the boolean field adds nothing to the sum.
  const size_t rowSize = 20 + 2 + 4 + 2 + 8 + 8 + 8 + 4;
  // Must hold before the slices below, since substr throws when its start lies past the end.
  ASSERT_EQ(b.size(), 2 * rowSize);
  // Text is UTF-16 little-endian, padded with zeros up to the field width.
  EXPECT_EQ(b.substr(0, 8), std::string("a\0b\0c\0\0\0", 8));
  EXPECT_EQ(b.substr(20, 2), "\xFE\xFF");
  EXPECT_EQ(b.substr(22, 4), "\xFD\xFF\xFF\xFF");
  EXPECT_EQ(b.substr(26, 2), "\xFF\xFF");
  EXPECT_EQ(b.substr(28, 8), std::string("\0\0\0\0\0\0\x04\x40", 8));
  // Currency is a 64-bit integer scaled by 10000, so 1.5 is stored as 15000, or 0x3A98.
  EXPECT_EQ(b.substr(36, 8), std::string("\x98\x3A\0\0\0\0\0\0", 8));  // 15000
  // 4294967297 is 2^32 + 1; the four-byte field keeps its low 32 bits, which are 1.
  EXPECT_EQ(b.substr(52, 4), std::string("\x01\0\0\0", 4));
  // A longer text is cut to ten characters and fills the field with no terminator.
  EXPECT_EQ(b.substr(rowSize, 20), std::string("t\0h\0i\0s\0 \0t\0e\0x\0t\0 \0", 20));
  // A Null in a numeric field stops the export.
  auto bad = Result({{u"i", ftInteger, 0}}, {{Variant::Null()}});
  EXPECT_THROW(BinaryExportBytes(*bad), Exception);
}

TEST(ResultFileExport, FilesAreReplacedWholeOrNotAtAll) {
  const std::string dir = httest::TempDir();
  const String file = Utf8ToString(dir + "export.csv");
  auto ok = Result({{u"n", ftWideString, 5}}, {{u"a"}, {u"b"}});
  ToCSVFile(*ok, file, true, u';');
  EXPECT_EQ(httest::ReadFile(dir + "export.csv"), BOM + "n\ra\rb\r");
  EXPECT_TRUE(ok->Eof());
  // A value that does not convert: the old file stays.
  auto bad = Result({{u"i", ftInteger, 0}}, {{1}, {u"not a number"}});
  // The first row converts and the second fails, so output begun for row one must not reach the
  // target.
  EXPECT_THROW(ToJSONFile(*bad, file), Exception);
  EXPECT_EQ(httest::ReadFile(dir + "export.csv"), BOM + "n\ra\rb\r");
  // Every writer goes to the named file.
  ToJSONFile(*ok, Utf8ToString(dir + "e.json"));
  ToXMLFile(*ok, Utf8ToString(dir + "e.xml"), u"a", u"b");
  ToSQLFile(*ok, Utf8ToString(dir + "e.sql"), u"t", false, u'\'', false);
  ToBinaryFile(*ok, Utf8ToString(dir + "e.bin"));
  EXPECT_EQ(httest::ReadFile(dir + "e.json"), BOM + "{\"n\":\"a\"},\r{\"n\":\"b\"}");
  // Two rows of five characters at two bytes each.
  EXPECT_EQ(httest::ReadFile(dir + "e.bin").size(), 20u);
  // A missing directory is reported as an error, not created.
  EXPECT_THROW(ToCSVFile(*ok, Utf8ToString(dir + "no/such/dir/x.csv"), true, u';'), Exception);
}

TEST(ResultFileExport, FilterApplies) {
  auto r = Result({{u"n", ftInteger, 0}}, {{1}, {2}, {3}});
  // The filter is called with the result standing on the row in question; returning false hides
  // that row from the export.
  r->Filter = [](THtSQLResult& s) {
    Variant v;
    s.GetFieldValue(0, v);
    return v.AsInteger() != 2;
  };
  EXPECT_EQ(CSVExportBytes(*r, false, u';'), BOM + "1\r3\r");
}

}  // namespace
