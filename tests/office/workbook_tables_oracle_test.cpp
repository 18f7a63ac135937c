// Workbooks as SQL tables against outside tools: book.xlsx written by openpyxl,
// book.xls by LibreOffice from it; the cell texts of every sheet equal those
// gnumeric's ssconvert exports as CSV, openpyxl reads and python3-xlrd reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "office/ooxml/excel_datasource.h"
#include "office/ooxml/xlsx_document.h"
#include "sql/file_sources_util.h"
#include "sql/sources/dm_virtual.h"
#include "test_util.h"

using namespace ht;
using namespace httest;

namespace {

// The workbook of these tests, written once per run.
const std::string& BookFolder() {
  // The initialiser runs on the first call, and later calls return the same folder. Tool failures
  // are not reported here; the tests that need a workbook check that its file exists.
  static const std::string dir = [] {
    const std::string d = TempDir() + "books/";
    std::filesystem::create_directories(d);
    // Row 0 holds headers, one of them padded with blanks. Every fifth data row stops after two
    // cells, which gives rows of unequal length. Prices are floats and some are whole, such as 4 *
    // 1.25 = 5.0, so number formatting gets tested too. Sheet2 is sparse, with cells at A1, D3 and
    // B4.
    const std::string py = TempFile("make_book.py", R"(import sys, openpyxl
wb = openpyxl.Workbook()
s = wb.active
s.title = 'Sheet1'
s.append([' Price ', 'Name', 'Count', 'Flag'])
for i in range(300):
    row = [i * 1.25, 'Item %d, \u0442\u043e\u0432\u0430\u0440 "q"' % i, i * 7 - 100, i % 2 == 0]
    if i % 5 == 0:
        row = row[:2]
    s.append(row)
s2 = wb.create_sheet('Sheet2')
s2['A1'] = 'alone'
s2['D3'] = -3.5
s2['B4'] = '  padded  '
wb.save(sys.argv[1] + 'book.xlsx')
)");
    RunCommand(std::string(Python()) + " " + py + " " + d);
    // Needs the book.xlsx the script has just written. The private HOME and profile keep the run
    // independent of the user's LibreOffice settings.
    RunCommand("HOME=" + d + " soffice --headless --norestore -env:UserInstallation=file://" + d +
               "profile --convert-to xls --outdir " + d + " " + d + "book.xlsx >/dev/null 2>&1");
    return d;
  }();
  return dir;
}

// Text with backslash, tab and line ends escaped.
std::string EscapeText(StringView Text) {
  // Keeps one cell on one output line. It must escape exactly as esc() in the Python scripts does,
  // or equal cells would compare as different.
  std::string out;
  for (char c : U8(Text)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Non-empty cells as "sheet-index TAB row TAB column TAB text" lines.
std::string Ours(THtOfficeDocument& Doc) {
  // Sheet, row and column all count from zero, and the scripts below print the same numbering.
  std::string out;
  for (int32_t i = 0; i < Doc.PartCount(); ++i) {
    auto* s = dynamic_cast<TExcelSheet*>(Doc.Parts(i));
    for (int32_t r = 0; r < s->RowCount(); ++r)
      for (size_t c = 0; c < s->Rows[size_t(r)].size(); ++c) {
        const TExcelCell& cell = s->Rows[size_t(r)][c];
        // Skips the fillers in front of a used cell, and used cells with empty text, because the
        // other readers print neither.
        if (cell.Used && !cell.Text.empty())
          out += std::to_string(i) + "\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" +
                 EscapeText(cell.Text) + "\n";
      }
  }
  return out;
}

// Shared by the three reading scripts. esc() doubles backslashes first; done last, it would also
// double those it puts in for tabs and line ends. num() tests bool before anything else, since a
// Python bool is an int and would print as "True". Whole floats below 1e15 lose their fraction, so
// 5.0 prints as 5, while 1.25 goes through repr.
const char* kEscape = R"(
def esc(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')
def num(v):
    if isinstance(v, bool):
        return 'TRUE' if v else 'FALSE'
    if isinstance(v, float) and v == int(v) and abs(v) < 1e15:
        return str(int(v))
    return repr(v) if isinstance(v, float) else str(v)
)";

// The folder name joins stem and extension, so book.xlsx goes to ss_bookxlsx/ and book.xls to
// ss_bookxls/, and the exports of the two forms do not mix.
std::string Ssconvert(const std::string& File) {
  const std::string out = BookFolder() + "ss_" + std::filesystem::path(File).stem().string() +
                          std::filesystem::path(File).extension().string().substr(1) + "/";
  std::filesystem::create_directories(out);
  // -S writes one CSV file per sheet and %n numbers them from zero. The script therefore opens
  // 0.csv, 1.csv and so on until a number is missing.
  RunCommand("ssconvert -S " + File + " " + out + "%n.csv >/dev/null 2>&1");
  const std::string py =
      TempFile("read_csv.py", std::string("import csv, sys, os\n") + kEscape + R"(
d = sys.argv[1]
i = 0
while os.path.exists(d + '%d.csv' % i):
    with open(d + '%d.csv' % i, newline='', encoding='utf-8') as f:
        for r, row in enumerate(csv.reader(f)):
            for c, v in enumerate(row):
                if v != '':
                    print('%d\t%d\t%d\t%s' % (i, r, c, esc(v)))
    i += 1
)");
  return RunCommand(std::string(Python()) + " " + py + " " + out);
}

// openpyxl counts rows and columns from one, so the script subtracts one from both.
std::string Openpyxl(const std::string& File) {
  const std::string py =
      TempFile("read_openpyxl.py", std::string("import sys, openpyxl\n") + kEscape + R"(
wb = openpyxl.load_workbook(sys.argv[1])
for i, sh in enumerate(wb.worksheets):
    for row in sh.iter_rows():
        for cell in row:
            v = cell.value
            if v is None or v == '':
                continue
            print('%d\t%d\t%d\t%s' % (i, cell.row - 1, cell.column - 1, esc(v) if isinstance(v, str) else num(v)))
)");
  return RunCommand(std::string(Python()) + " " + py + " " + File);
}

// Cell types 0 and 6 are empty and blank cells and are skipped. Type 1 is text and type 4 a
// boolean, which xlrd stores as a number. The rest goes through num() as a float.
std::string Xlrd(const std::string& File) {
  const std::string py = TempFile("read_xlrd.py", std::string("import sys, xlrd\n") + kEscape + R"(
wb = xlrd.open_workbook(sys.argv[1])
for i, sh in enumerate(wb.sheets()):
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (0, 6):
                continue
            v = cell.value
            s = esc(v) if cell.ctype == 1 else ('TRUE' if v else 'FALSE') if cell.ctype == 4 else num(float(v))
            if s != '':
                print('%d\t%d\t%d\t%s' % (i, r, c, s))
)");
  return RunCommand(std::string(Python()) + " " + py + " " + File);
}

// Returns the names in the order the schema registered them, so the comparisons also fix that
// order.
template <class Schema>
std::vector<std::string> TableNames(const std::string& File) {
  TDMVirtualSchema schema;
  Schema file(BytesStream(ReadFile(File)), u"book", u"");
  file.RegisterDatasources(schema);
  std::vector<std::string> names;
  for (const auto& e : schema.VirtualProvider().Datasources()) names.push_back(U8(e.Name));
  return names;
}

}  // namespace

// Each sheet appears twice, as it is and with "(TRUE)" for a first row of headers. Then come the
// sheets function and the workbook's own name.
TEST(WorkbookTablesOracle, OpenXMLWorkbookEqualsSsconvertAndOpenpyxl) {
  const std::string file = BookFolder() + "book.xlsx";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(TableNames<TDMVirtualSchemaXLSX>(file),
            (std::vector<std::string>{"BOOK.SHEET1", "BOOK.SHEET1(TRUE)", "BOOK.SHEET2",
                                      "BOOK.SHEET2(TRUE)", "BOOK.SHEETS", "BOOK"}));
  TXLSXDocument doc;
  doc.SetTextOnly(true);
  doc.LoadfromFile(Utf8ToString(file));
  const std::string ours = Ours(doc);
  // Makes sure the last data row was read, so that the comparisons below cannot pass on empty
  // output.
  ASSERT_NE(ours.find("Item 299"), std::string::npos);
  EXPECT_EQ(ours, Openpyxl(file));
  EXPECT_EQ(ours, Ssconvert(file));
}

// The binary form registers fewer names than the Open XML one: no "(TRUE)" variants and no sheets
// function.
TEST(WorkbookTablesOracle, BinaryWorkbookEqualsSsconvertAndXlrd) {
  const std::string file = BookFolder() + "book.xls";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(TableNames<TDMVirtualSchemaExcel>(file),
            (std::vector<std::string>{"BOOK.SHEET1", "BOOK.SHEET2", "BOOK"}));
  TExcelDocument doc;
  doc.SetTextOnly(true);
  doc.LoadfromFile(Utf8ToString(file));
  const std::string ours = Ours(doc);
  ASSERT_NE(ours.find("Item 299"), std::string::npos);
  EXPECT_EQ(ours, Xlrd(file));
  EXPECT_EQ(ours, Ssconvert(file));
  // The same workbook in both forms gives the same cells.
  TXLSXDocument xlsx;
  xlsx.SetTextOnly(true);
  xlsx.LoadfromFile(Utf8ToString(BookFolder() + "book.xlsx"));
  EXPECT_EQ(ours, Ours(xlsx));
}

// _row counts sheet rows from zero, so row 0 is the header row and row 2 the item with i = 1,
// priced 1.25. Cell values come out as text, while _row stays a number.
TEST(WorkbookTablesOracle, SqlFileOverBothForms) {
  for (const char* name : {"book.xlsx", "book.xls"}) {
    const std::string out =
        RunCommand(Htcli("sql-file " + BookFolder() + name +
                         " \"select _row, A, B from data where _row in (0, 2) order by _row\""));
    EXPECT_EQ(out,
              "[\"_row\",\"A\",\"B\"]\n"
              "[0,\" Price \",\"Name\"]\n"
              "[2,\"1.25\",\"Item 1, \xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 \\\"q\\\"\"]\n")
        << name;
  }
  // The converter registry serves the Open XML workbook: one table per sheet.
  const std::string html = RunCommand(Htcli("convert " + BookFolder() + "book.xlsx"));
  EXPECT_NE(html.find("<div class=\"part sheet\"><table><tr><td> Price </td>"), std::string::npos);
  EXPECT_NE(html.find("<div class=\"part sheet\"><table><tr><td>alone</td>"), std::string::npos);
  EXPECT_EQ(RunCommand(Htcli("sql-tables " + BookFolder() + "book.xls")),
            "BOOK.SHEET1\nBOOK.SHEET2\nBOOK\n");
}

// Dates: a workbook openpyxl writes with dates, date-times, times and numbers in
// built-in and custom formats (and one in the 1904 system); the cells that read
// as dates, and their values to the second, are those openpyxl reads as dates.
TEST(WorkbookTablesOracle, DatesAgreeWithOpenpyxl) {
  // Calling BookFolder() first makes sure the folder exists, even when this test runs alone.
  const std::string dir = BookFolder();
  // Steps of 997 days and 3671 seconds spread 40 dates from 1900 to 2006 at changing times of day.
  // In the 1904 file the first two lie before that system's starting day. Column C holds similar
  // numbers in a plain format. Column D mixes time and date formats with number formats, one of
  // which has date letters in quotes.
  const std::string make = TempFile("make_dates.py", R"(import sys, datetime, openpyxl
for name, epoch1904 in (('dates.xlsx', False), ('dates1904.xlsx', True)):
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    s = wb.active
    s.append(['Due', 'At', 'Plain'])
    for i in range(40):
        d = datetime.datetime(1900, 1, 1) + datetime.timedelta(days=i * 997, seconds=i * 3671)
        s.append([d.date(), d, 45000 + i])
        s.cell(row=i + 2, column=3).number_format = '0.00'
    s['D2'] = datetime.time(18, 30, 5)
    s['D3'] = 45000.25
    s['D3'].number_format = 'dd.mm.yyyy hh:mm'
    s['D4'] = 45000
    s['D4'].number_format = '"Day" 0'
    s['D5'] = 45000
    s['D5'].number_format = '[$-409]mmmm d, yyyy;@'
    s['D6'] = 0.5
    s['D6'].number_format = 'h:mm AM/PM'
    s['D7'] = 45000
    s['D7'].number_format = '#,##0.00'
    wb.save(sys.argv[1] + name)
)");
  int status = 0;
  const std::string made = RunCommand(std::string(Python()) + " " + make + " " + dir, &status);
  ASSERT_EQ(status, 0) << made;
  // datetime is tested before date because it is a subclass of it. Adding half a second before
  // cutting off the microseconds rounds to the nearest second. A bare time gets 1899-12-30, the
  // day on which date values are zero.
  const std::string read = TempFile("read_dates.py", R"(import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for row in wb.active.iter_rows():
    for cell in row:
        v = cell.value
        if isinstance(v, datetime.datetime):
            v = v + datetime.timedelta(microseconds=500000)
            print('%d\t%d\t%s' % (cell.row - 1, cell.column - 1, v.strftime('%Y-%m-%d %H:%M:%S')))
        elif isinstance(v, datetime.date):
            print('%d\t%d\t%s 00:00:00' % (cell.row - 1, cell.column - 1, v.isoformat()))
        elif isinstance(v, datetime.time):
            print('%d\t%d\t1899-12-30 %s' % (cell.row - 1, cell.column - 1, v.strftime('%H:%M:%S')))
)");
  FormatSettings fs = FormatSettings::Invariant();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  for (const char* name : {"dates.xlsx", "dates1904.xlsx"}) {
    const std::string file = dir + name;
    TXLSXDocument doc;
    doc.SetTextOnly(true);
    doc.LoadfromFile(Utf8ToString(file));
    std::string ours;
    int dates = 0;
    const TExcelSheet& s = *doc.Sheet(0);
    for (int32_t r = 0; r < s.RowCount(); ++r)
      for (size_t c = 0; c < s.Rows[size_t(r)].size(); ++c) {
        const TExcelCell& cell = s.Rows[size_t(r)][c];
        if (!cell.IsDate) continue;
        ++dates;
        // Rounds to whole seconds as the script does. With 86400 seconds in a day, 0.5000001 is
        // 43200.00864 seconds, which becomes 43200 and so exactly 0.5.
        const double second = std::floor(cell.Date * 86400.0 + 0.5) / 86400.0;
        ours += std::to_string(r) + "\t" + std::to_string(c) + "\t" +
                U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", second, fs)) + "\n";
      }
    // The 40 data rows give two dates each, 80 together, so passing takes at least one date or
    // time from column D.
    EXPECT_GT(dates, 80) << name;
    EXPECT_EQ(ours, RunCommand(std::string(Python()) + " " + read + " " + file)) << name;
  }
}
