// The list-view controller: cell texts with formats, format scripts and
// templates, cell styles from row_style and col_style, and the restricted
// profile its scripts run in.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/values/format_settings.h"
#include "sql/execution/sql_result.h"
#include "sql/sources/sql_ui_controller.h"
#include "test_util.h"

namespace {

using namespace ht;

// A field name may carry a format in brackets, as in size(bytes). Each row is set up by PRow
// before its values are stored, and BuildColumns runs once all fields and rows are in place.
IHtSQLResult Result(std::vector<std::pair<String, TFieldType>> fields,
                    std::vector<std::vector<Variant>> rows) {
  auto d = std::make_shared<THtSQLData>();
  for (auto& [n, t] : fields) d->AddField(n, t, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    d->PRow(int32_t(r), d->FieldCount());
    for (size_t c = 0; c < rows[r].size(); ++c) d->SetValue(int32_t(r), int32_t(c), rows[r][c]);
  }
  auto res = std::make_shared<THtSQLResult>(d);
  res->BuildColumns();
  return res;
}

String Text(THtSQLUIController& c, int32_t row, int32_t col) {
  String t;
  c.GetColumnText(row, col, t);
  return t;
}

String Style(THtSQLUIController& c, int32_t row, int32_t col) {
  String t;
  c.GetCellStyle(row, col, t);
  return t;
}

// Sets point and comma as separators in the shared default settings, so that the expected texts do
// not depend on the machine, and puts the old settings back when the test leaves its scope, even
// after a failed ASSERT.
struct PointSettings {
  FormatSettings saved = DefaultFormatSettings();
  PointSettings() {
    FormatSettings fs = saved;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    SetDefaultFormatSettings(fs);
  }
  ~PointSettings() { SetDefaultFormatSettings(saved); }
};

TEST(SQLUIController, FormatsTable) {
  PointSettings ps;
  auto r = Result({{u"name", ftWideString},
                   {u"size(bytes)", ftLargeint},
                   {u"price(0.00)", ftFloat},
                   {u"made(yyyy-mm-dd)", ftDateTime},
                   {u"code(<%s>)", ftWideString},
                   {u"plain", ftInteger}},
                  {{u"a", int64_t(1536), 2.5, Variant::FromDate(45000.25), u"x", 7},
                   {Variant::Null(), int64_t(1024), Variant::Null(), Variant::Null(),
                    Variant::Null(), Variant::Null()},
                   {u"c", int64_t(1025), 1.0 / 3, Variant::FromDate(0), u"", 0},
                   {u"d", int64_t(3) << 40, -1.005, Variant::FromDate(1), u"y", -1}});
  // Attach leaves the controller in r->Controller, so the reference is good only while the result
  // lives.
  THtSQLUIController& c = THtSQLUIController::Attach(*r);
  EXPECT_EQ(r->Controller.get(), &c);
  // A null gives one blank whatever the format, and so does row 9, which does not exist. Sizes
  // move to the next unit only above 1024: 1024 stays "1024 B", 1025 rounds to "1 KB", and 1536 /
  // 1024 gives "1.5 KB". Dates count from 1899-12-30, which is day 0.
  struct Case {
    int32_t row, col;
    const char16_t* text;
  } cases[] = {
      {0, 0, u"a"},          {0, 1, u"1.5 KB"},     {0, 2, u"2.50"}, {0, 3, u"2023-03-15"},
      {0, 4, u"<x>"},        {0, 5, u"7"},          {1, 0, u" "},    {1, 1, u"1024 B"},
      {1, 2, u" "},          {1, 3, u" "},          {1, 4, u" "},    {2, 1, u"1 KB"},
      {2, 2, u"0.33"},       {2, 3, u"1899-12-30"}, {2, 4, u"<>"},   {3, 1, u"3 TB"},
      {3, 3, u"1899-12-31"}, {3, 5, u"-1"},         {9, 0, u" "},
  };
  for (const Case& k : cases) EXPECT_EQ(Text(c, k.row, k.col), k.text) << k.row << "," << k.col;
  // Eight factors of 1024 reach YB, the last unit, so the remaining 2048 stays in the number.
  EXPECT_EQ(
      THtSQLUIController::SizeText(1024.0 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 2048),
      u"2048 YB");
  EXPECT_EQ(THtSQLUIController::SizeText(0), u"0 B");
  // GetSelected is field i of row Row (the row last formatted).
  c.GetColumnText(2, 0, *std::make_unique<String>());
  EXPECT_EQ(r->GetSelected(0).AsString(), u"c");
  EXPECT_EQ(r->GetSelected(2).AsDouble(), 1.0 / 3);
  EXPECT_TRUE(r->GetSelected(99).IsNull());
}

TEST(SQLUIController, FormatsThatDoNotFitRaise) {
  auto r = Result({{u"n(0.00)", ftInteger},
                   {u"s(%d)", ftWideString},
                   {u"w(%99999s)", ftWideString},
                   {u"d(yyyy)", ftDate}},
                  {{u"abc", u"x", u"y", u"not a date"}});
  // This controller works on a plain pointer to the result, so r has to outlive it.
  THtSQLUIController c(r.get());
  // A value that does not suit its format reaches the caller as an exception, not as a blank cell.
  for (int32_t col = 0; col < 4; ++col) EXPECT_THROW(Text(c, 0, col), Exception) << col;
}

TEST(SQLUIController, FormatScriptsRunPerRow) {
  PointSettings ps;
  // A format that starts with "=" is a script whose result is the real format. It sees the row
  // number as Row, counted from 0, and the cell as value: row 0 gets '0.0' and the others '0.000',
  // and 7 > 5 selects the format that adds "many".
  auto r = Result({{u"price(=IfThen(Row = 0, '0.0', '0.000'))", ftFloat},
                   {u"qty(=IfThen(value > 5, '0 \"many\"', '0'))", ftInteger}},
                  {{2.5, 7}, {2.5, 3}, {1.25, 9}});
  THtSQLUIController c(r.get());
  // Both scripts are compiled by the constructor, before any cell is asked for; the count must not
  // grow while cells are formatted.
  const int32_t compiled = c.CompileCount;
  EXPECT_EQ(compiled, 2);
  EXPECT_EQ(Text(c, 0, 0), u"2.5");
  EXPECT_EQ(Text(c, 1, 0), u"2.500");
  EXPECT_EQ(Text(c, 2, 0), u"1.250");
  EXPECT_EQ(Text(c, 0, 1), u"7 many");
  EXPECT_EQ(Text(c, 1, 1), u"3");
  EXPECT_EQ(c.CompileCount, compiled);
}

TEST(SQLUIController, TemplatesCompileOncePerText) {
  // The column name_template supplies the template for the column name, row by row. {{value}} is
  // the cell itself and other names are fields of the same row.
  auto r = Result({{u"name", ftWideString}, {u"price", ftFloat}, {u"name_template", ftWideString}},
                  {{u"Box", 2.5, u"<b>{{value}}</b> for {{price}}"},
                   {u"Bag", 3.0, u"<b>{{value}}</b> for {{price}}"},
                   {u"Cup", 1.0, u""},
                   {u"Pen", 4.0, Variant::Null()},
                   {u"Jar", 5.0, u"<i>{{Name}}</i>"}});
  THtSQLUIController c(r.get());
  EXPECT_EQ(Text(c, 0, 0), u"<b>Box</b> for 2.5");
  EXPECT_EQ(Text(c, 1, 0), u"<b>Bag</b> for 3");
  // Rows 0 and 1 have the same template text and share one compiled template.
  EXPECT_EQ(c.CompileCount, 1);
  EXPECT_EQ(Text(c, 2, 0), u"Cup");
  EXPECT_EQ(Text(c, 3, 0), u"Pen");
  // Field names in a template ignore case: {{Name}} finds name.
  EXPECT_EQ(Text(c, 4, 0), u"<i>Jar</i>");
  EXPECT_EQ(c.CompileCount, 2);
  EXPECT_EQ(Text(c, 0, 1), u"2.5");  // no template for price
}

TEST(SQLUIController, CellStyles) {
  // A row_style is plain text unless it starts with "=", while col_style is run as a script
  // without that sign. The style of a cell is the row part followed by the column part.
  auto r = Result(
      {{u"name", ftWideString},
       {u"qty", ftInteger},
       {u"row_style", ftWideString},
       {u"col_style", ftWideString}},
      {{u"a", 1, u"color:red;", u"IfThen(qty > 1, 'bold;', '')"},
       {u"b", 2, u"=IfThen(Row mod 2 = 1, 'odd;', 'even;')", u"IfThen(qty > 1, 'bold;', '')"},
       {u"c", 3, u"=IfThen(Row mod 2 = 1, 'odd;', 'even;')", Variant::Null()},
       {u"d", 4, Variant::Null(), u"'c' + IntToStr(Col) + ';'"},
       {u"e", 5, u"=qty * 10", u"'c' + IntToStr(Col) + ';'"}});
  THtSQLUIController c(r.get());
  EXPECT_EQ(Style(c, 0, 0), u"color:red;");
  EXPECT_EQ(Style(c, 0, 1), u"color:red;");
  const int32_t afterFirst = c.CompileCount;
  // Row 1 is odd, and its qty of 2 is above 1, so both parts contribute.
  EXPECT_EQ(Style(c, 1, 1), u"odd;bold;");
  EXPECT_EQ(c.CompileCount, afterFirst + 1);  // the row script; the col script is the same
  // The row script is the one compiled for row 1, now giving the even branch, and a null col_style
  // adds nothing.
  EXPECT_EQ(Style(c, 2, 0), u"even;");
  EXPECT_EQ(c.CompileCount, afterFirst + 1);
  EXPECT_EQ(Style(c, 3, 1), u"c1;");
  // The row script gives 5 * 10 = 50, the column script adds c0; for column 0.
  EXPECT_EQ(Style(c, 4, 0), u"50c0;");
}

TEST(SQLUIController, ScriptsRunRestricted) {
  auto r = Result({{u"name", ftWideString}, {u"row_style", ftWideString}},
                  {{u"a", u"=IfThen(FileExists('/etc/passwd'), 'yes', 'no')"}, {u"b", u"=1 +"}});
  THtSQLUIController c(r.get());
  try {
    Style(c, 0, 0);
    FAIL() << "a file function ran";
  } catch (const Exception& e) {
    // The message has to name the refused function, so that an unrelated exception cannot pass the
    // test.
    EXPECT_NE(e.Message().find(u"FileExists is not available"), String::npos)
        << StringToUtf8(e.Message());
  }
  // A script with a syntax error raises when the style is asked for; building the controller does
  // not fail.
  EXPECT_THROW(Style(c, 1, 0), Exception);
  // A host may allow a name.
  THtSQLUIController allowed(r.get());
  // The permission belongs to this controller alone and is set before its first script runs.
  allowed.AllowedNames = {u"FileExists"};
  EXPECT_EQ(Style(allowed, 0, 0), u"yes");
}

TEST(SQLUIController, ScriptsRunUnderTheStepBudget) {
  // A style that starts a program of its own: the budget of the style's run bounds it.
  auto r = Result({{u"name", ftWideString}, {u"row_style", ftWideString}},
                  {{u"a", u"=THtScriptParser.Create('while true do ;').Run"}});
  // The inner loop has no end of its own, so the test finishes only if the limits given here also
  // hold for a program that the script creates.
  THtSQLUIController c(r.get(), THtScriptLimits{1000, 0});
  try {
    Style(c, 0, 0);
    FAIL() << "the loop ran on";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(u"Script stopped"), String::npos) << StringToUtf8(e.Message());
  }
}

TEST(SQLUIController, Htcli) {
  const std::string tables = httest::TempFile("lv.json", R"j({"files": {"columns": [["name",
    "text"], ["size", "bigint"], ["row_style", "text"]], "rows": [["a.txt", 1536, "color:red"],
    ["b.bin", 1024, "=IfThen(Row = 1, 'bold', '')"], ["c", null, null]]}})j");
  int st = 0;
  // The single quotes keep the statement one shell argument, and the double quotes let the alias
  // size(bytes) contain brackets.
  const std::string out = httest::RunCommand(
      httest::Htcli("sql-listview " + tables +
                    " 'select name, size as \"size(bytes)\", row_style from files'"),
      &st);
  EXPECT_EQ(st, 0);
  // The header shows size without its format, and row_style is not listed as a column. A style
  // follows each cell in braces; the row with nulls has none, and its empty size appears as one
  // blank.
  EXPECT_EQ(out,
            "name\tsize\na.txt {color:red}\t1.5 KB {color:red}\nb.bin {bold}\t1024 B {bold}\n"
            "c\t \n");
}

}  // namespace
