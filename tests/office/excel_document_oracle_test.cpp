// Cell text of the Excel reader against python3-xlrd, on workbooks LibreOffice writes.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "office/excel_document.h"

using namespace ht;

namespace {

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
        if (cell.Used && !cell.Text.empty())
          out += std::to_string(r) + "\t" + std::to_string(c) + "\t" + httest::U8(cell.Text) + "\n";
      }
  }
  return out;
}

}  // namespace

TEST(ExcelDocumentOracle, CellsEqualXlrd) {
  const std::string dir = httest::TempDir() + "xls/";
  std::filesystem::create_directories(dir);
  std::string csv = "Name,Count,Price,Flag,Formula\n";
  for (int i = 0; i < 400; ++i) {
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
  httest::RunCommand("HOME=" + dir +
                     " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --infilter=CSV:44,34,76 --convert-to xls --outdir " + dir + " " +
                     dir + "cells.csv >/dev/null 2>&1");
  const std::string path = dir + "cells.xls";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string want = Xlrd(path);
  ASSERT_NE(want.find("Item 399"), std::string::npos);
  EXPECT_EQ(Ours(httest::ReadFile(path)), want);
}
