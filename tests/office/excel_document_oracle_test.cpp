// Cell text of the Excel reader against python3-xlrd, on workbooks LibreOffice writes,
// and the dates of workbooks xlwt and LibreOffice wrote (tests/office/data/xls).
#include <gtest/gtest.h>

#include <cmath>

#include "../test_util.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "office/binary/excel_document.h"

using namespace ht;

namespace {

// Prints a "sheet" line for each sheet, then row, column and text of each cell, parted by tabs.
// Empty and blank cells (types 0 and 6) are left out. Dates (type 3) are printed as their numbers,
// just like type 2: 45000.0 becomes "45000", while 0.25 and numbers from 1e15 up are printed with
// repr.
std::string Xlrd(const std::string& path) {
  const std::string script = httest::TempFile("cells.py", R"(import sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
for sh in wb.sheets():
    print('sheet\t' + sh.name)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            t = cell.ctype
            if t in (0, 6):
                continue
            v = cell.value
            if t == 1:
                s = v
            elif t in (2, 3):
                s = str(int(v)) if v == int(v) and abs(v) < 1e15 else repr(v)
            elif t == 4:
                s = 'TRUE' if v else 'FALSE'
            else:
                s = xlrd.error_text_from_code[v]
            if s != '':
                print('%d\t%d\t%s' % (r, c, s))
)");
  return httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path);
}

// Writes the lines in the same form as the Python script of Xlrd, since the two outputs are
// compared as whole strings. A change of layout, or of which cells are skipped, has to be made in
// both.
std::string Ours(const std::string& bytes) {
  TExcelDocument doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  std::string out;
  for (int32_t i = 0; i < doc.PartCount(); ++i) {
    TExcelSheet* s = doc.Sheet(i);
    out += "sheet\t" + httest::U8(s->Name) + "\n";
    for (int32_t r = 0; r < s->RowCount(); ++r)
      for (size_t c = 0; c < s->Rows[size_t(r)].size(); ++c) {
        const TExcelCell& cell = s->Rows[size_t(r)][c];
        // The script skips empty strings as well; without the test for Text, a used cell with no
        // text would add a line here alone.
        if (cell.Used && !cell.Text.empty())
          out += std::to_string(r) + "\t" + std::to_string(c) + "\t" + httest::U8(cell.Text) + "\n";
      }
  }
  return out;
}

}  // namespace

// A CSV file is converted to xls by LibreOffice, and the result is read by both readers. Both see
// the same file, so what LibreOffice makes of a value does not affect the comparison.
TEST(ExcelDocumentOracle, CellsEqualXlrd) {
  const std::string dir = httest::TempDir() + "xls/";
  std::filesystem::create_directories(dir);
  std::string csv = "Name,Count,Price,Flag,Formula\n";
  for (int i = 0; i < 400; ++i) {
    // The comma inside the name needs the quotes around it, and the Cyrillic letters bring in text
    // that doesn't fit 8-bit Latin characters.
    csv += "\"Item " + std::to_string(i) + ", \xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\"," +
           std::to_string(i * 7 - 100) + "," + std::to_string(i) + ".25," +
           (i % 2 ? "TRUE" : "FALSE") + ",";
    csv += i % 3 == 0   ? "=1/0"
           : i % 3 == 1 ? "=B" + std::to_string(i + 2) + "*2"
                        : "=A" + std::to_string(i + 2);
    csv += "\n";
  }
  csv += "big,1e20,0.1,-3.5e-7,\n";
  httest::TempFile("xls/cells.csv", csv);
  // HOME and the user profile point into the test's folder, so the run doesn't depend on an
  // existing LibreOffice profile. 44 and 34 are the character codes of the comma and the double
  // quote. Output is discarded, so the check for cells.xls is what reveals a failed conversion.
  httest::RunCommand("HOME=" + dir +
                     " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --infilter=CSV:44,34,76 --convert-to xls --outdir " + dir + " " +
                     dir + "cells.csv >/dev/null 2>&1");
  const std::string path = dir + "cells.xls";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string want = Xlrd(path);
  // Guards against a script that failed or stopped early; the last item must be in the reference
  // before it is compared.
  ASSERT_NE(want.find("Item 399"), std::string::npos);
  EXPECT_EQ(Ours(httest::ReadFile(path)), want);
}

namespace {

// Every cell as xlrd reads it: a date (its number in a date format, by xlrd's own
// reading of the format) as "D" and its date and time to the second ("0000-00-00"
// for a time of day), anything else as "V" and its text.
std::string XlrdDates(const std::string& path) {
  const std::string script = httest::TempFile("dates.py", R"(import sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
for sh in wb.sheets():
    print('sheet\t' + sh.name)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            t, v = cell.ctype, cell.value
            if t in (0, 6):
                continue
            if t == 3:
                s = 'D\t%04d-%02d-%02d %02d:%02d:%02d' % xlrd.xldate_as_tuple(v, wb.datemode)
            elif t == 2:
                s = 'V\t' + (str(int(v)) if v == int(v) and abs(v) < 1e15 else repr(v))
            else:
                s = 'V\t' + v
            print('%d\t%d\t%s' % (r, c, s))
)");
  return httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path);
}

// Prints what XlrdDates prints, from our reader. Unlike Ours it keeps used cells with empty text,
// because the dates script does so too.
std::string OurDates(const std::string& path) {
  const std::string bytes = httest::ReadFile(path);
  TExcelDocument doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  // Fixed settings keep the printed dates free of the machine's locale.
  FormatSettings fs = FormatSettings::Invariant();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  std::string out;
  for (int32_t i = 0; i < doc.PartCount(); ++i) {
    TExcelSheet* s = doc.Sheet(i);
    out += "sheet\t" + httest::U8(s->Name) + "\n";
    for (int32_t r = 0; r < s->RowCount(); ++r)
      for (size_t c = 0; c < s->Rows[size_t(r)].size(); ++c) {
        const TExcelCell& cell = s->Rows[size_t(r)][c];
        if (!cell.Used) continue;
        std::string v;
        if (cell.IsDate) {
          // A time is a binary fraction of a day and may lie a hair under the second it stands
          // for; rounding to whole seconds (86,400 a day) keeps 08:30:15 from being printed as
          // 08:30:14.
          const double d = std::round(cell.Date * 86400.0) / 86400.0;
          // Values from 0 up to 1 have no day part. xlrd gives zeros for year, month and day
          // there, while formatting the value as a date would print a real calendar day.
          v = "D\t" + (d >= 0 && d < 1
                           ? "0000-00-00" + httest::U8(FormatDateTime(u" hh:nn:ss", d, fs))
                           : httest::U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss", d, fs)));
        } else {
          v = "V\t" + httest::U8(cell.Text);
        }
        out += std::to_string(r) + "\t" + std::to_string(c) + "\t" + v + "\n";
      }
  }
  return out;
}

}  // namespace

// Numbers in date and time formats (built-in and FORMAT records; NUMBER, RK, MULRK
// and FORMULA cells) read as the dates xlrd reads, in both date systems; numbers in
// other formats and text stay as they are.
TEST(ExcelDocumentOracle, DatesEqualXlrd) {
  for (const char* name : {"dates1900.xls", "dates1904.xls", "lo1900.xls", "lo1904.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = httest::DataPath(std::string("xls/") + name);
    const std::string want = XlrdDates(path);
    // The reference must hold both dates and plain values, or equality would say nothing about
    // telling them apart.
    ASSERT_NE(want.find("\tD\t"), std::string::npos);
    ASSERT_NE(want.find("\tV\t"), std::string::npos);
    EXPECT_EQ(OurDates(path), want);
  }
}
