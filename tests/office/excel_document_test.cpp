#include "office/excel_document.h"

#include <gtest/gtest.h>

#include "cdf_writer.h"

using namespace ht;

namespace {

std::string Rec(uint16_t type, const std::string& data) {
  std::string r(4, '\0');
  httest::Put16(r, 0, type);
  httest::Put16(r, 2, uint32_t(data.size()));
  return r + data;
}

std::string Bof() {
  return Rec(0x0809, std::string("\x00\x06\x05\x00", 4) + std::string(12, '\0'));
}

// A workbook of one sheet whose records are Cells; Globals go before the sheet list.
TBytes Book(const std::string& Cells, const std::string& Globals = {}) {
  std::string sheet = Bof() + Cells + Rec(0x000A, "");
  // Position, visibility, kind 0 (a worksheet), then the name: 2 characters, 8-bit.
  const std::string bound = std::string(6, '\0') + std::string("\x02\x00Hi", 4);
  std::string globals = Bof() + Globals;
  const size_t boundAt = globals.size();
  globals += Rec(0x0085, bound) + Rec(0x000A, "");
  httest::Put32(globals, boundAt + 4, uint32_t(globals.size()));
  const std::string cfb = httest::WriteCdf({{u"Workbook", 0, false, globals + sheet}}).Bytes;
  return TBytes(cfb.begin(), cfb.end());
}

std::string Cell(uint16_t type, uint16_t row, uint16_t col, const std::string& rest) {
  std::string d(6, '\0');
  httest::Put16(d, 0, row);
  httest::Put16(d, 2, col);
  return Rec(type, d + rest);
}

}  // namespace

TEST(ExcelDocument, CellsOfEachKind) {
  std::string rk(4, '\0');
  httest::Put32(rk, 0, (12u << 2) | 2);  // the integer 12
  std::string label(
      "\x03\x00\x00"
      "abc",
      6);
  const TBytes book = Book(Cell(0x0204, 0, 0, label) + Cell(0x027E, 0, 1, rk) +
                           Cell(0x0205, 1, 0, std::string("\x01\x00", 2)) +
                           Cell(0x0205, 1, 1, std::string("\x07\x01", 2)));
  TExcelDocument doc;
  doc.LoadfromBytes(book);
  ASSERT_EQ(doc.PartCount(), 1);
  EXPECT_EQ(doc.Sheet(0)->Name, u"Hi");
  EXPECT_EQ(doc.AsHTML(),
            u"<div class=\"part sheet\"><table><tr><td>abc</td><td>12</td></tr>"
            u"<tr><td>TRUE</td><td>#DIV/0!</td></tr></table></div>");
  EXPECT_EQ(doc.Parts(0)->Document(), &doc);
}

TEST(ExcelDocument, AFarCellDoesNotBlowUpTheOutput) {
  std::string num(8, '\0');
  TExcelDocument doc;
  doc.LoadfromBytes(Book(Cell(0x0203, 65535, 255, num) + Cell(0x0203, 0, 255, num)));
  EXPECT_LT(doc.AsHTML().size(), 1000000u);
  EXPECT_EQ(doc.Sheet(0)->LastColumn, 255);
}

TEST(ExcelDocument, FaultsAndEncryption) {
  TExcelDocument a;
  EXPECT_THROW(a.LoadfromBytes(Book({}, Rec(0x002F, std::string(6, '\0')))),
               EHtOfficeFileEncrypted);
  // A record longer than the stream.
  std::string cut = Cell(0x0203, 0, 0, std::string(8, '\0'));
  httest::Put16(cut, 2, 4000);
  TExcelDocument b;
  EXPECT_THROW(b.LoadfromBytes(Book(cut)), EHtOfficeException);
  TExcelDocument c;
  const std::string other = httest::WriteCdf({{u"Other", 0, false, "x"}}).Bytes;
  EXPECT_THROW(c.LoadfromBytes(TBytes(other.begin(), other.end())), EHtOfficeException);
}
