/*
 * Builds small Excel workbooks record by record and checks what the reader makes of them: cell
 * texts, HTML, dates and errors. Rec frames each record, Cell and the helpers for formats fill it,
 * and Book joins global records and one sheet into a stream inside a compound file. The date tests
 * depend on two lists staying in step, as cells name their formats by position among the XF
 * records. The last tests read workbooks from the data folder and follow their dates into SQL.
 */
#include "office/binary/excel_document.h"

#include <gtest/gtest.h>

#include "../test_util.h"
#include "cdf_writer.h"
#include "core/base/datetime.h"
#include "office/ooxml/excel_datasource.h"
#include "office/office_converters.h"
#include "sql/sources/sql_facade.h"

using namespace ht;

namespace {

// A record is its type and the length of its data, two bytes each, then the data. The length
// excludes these four bytes and has to fit in 16 bits.
std::string Rec(uint16_t type, const std::string& data) {
  std::string r(4, '\0');
  httest::Put16(r, 0, type);
  httest::Put16(r, 2, uint32_t(data.size()));
  return r + data;
}

std::string Bof() {
  // The explicit length 4 is needed because the literal begins with a zero byte; taken as a C
  // string it would be empty.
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
  // The sheet's position is known only when the globals are complete, so it is written into the
  // finished record afterwards. boundAt + 4 skips the record header to reach the position field,
  // and the size of globals is the offset at which the sheet's first record will stand.
  httest::Put32(globals, boundAt + 4, uint32_t(globals.size()));
  const std::string cfb = httest::WriteCdf({{u"Workbook", 0, false, globals + sheet}}).Bytes;
  return TBytes(cfb.begin(), cfb.end());
}

// Row and column count from 0. Bytes 4-5, the XF index, stay zero here; DateCells fills them in.
std::string Cell(uint16_t type, uint16_t row, uint16_t col, const std::string& rest) {
  std::string d(6, '\0');
  httest::Put16(d, 0, row);
  httest::Put16(d, 2, col);
  return Rec(type, d + rest);
}

}  // namespace

TEST(ExcelDocument, CellsOfEachKind) {
  std::string rk(4, '\0');
  // The low two bits of an RK number are flags and the value sits above them: 12 << 2 is 48, and 2
  // marks an integer, giving 50.
  httest::Put32(rk, 0, (12u << 2) | 2);  // the integer 12
  // The count 3 in two bytes, a zero byte for 8-bit characters, then the text. The literal is
  // split because a, b and c are hex digits and would be read as part of the \x00 before them.
  std::string label(
      "\x03\x00\x00"
      "abc",
      6);
  // The two records of type 0x0205 hold a value and a flag: 01 with flag 00 is the boolean TRUE,
  // 07 with flag 01 is the error #DIV/0!.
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
  // A full grid would be 65,536 rows by 256 columns, nearly 16.8 million cells, and even a bare
  // "<td></td>" for each would pass 150 million characters. The output must follow the cells
  // present, not the area they span.
  doc.LoadfromBytes(Book(Cell(0x0203, 65535, 255, num) + Cell(0x0203, 0, 255, num)));
  EXPECT_LT(doc.AsHTML().size(), 1000000u);
  EXPECT_EQ(doc.Sheet(0)->LastColumn, 255);
}

TEST(ExcelDocument, FaultsAndEncryption) {
  TExcelDocument a;
  // The record 0x002F among the globals marks an encrypted workbook and has its own exception
  // type.
  EXPECT_THROW(a.LoadfromBytes(Book({}, Rec(0x002F, std::string(6, '\0')))),
               EHtOfficeFileEncrypted);
  // A record longer than the stream.
  std::string cut = Cell(0x0203, 0, 0, std::string(8, '\0'));
  // Offset 2 is the length field: the record now claims 4,000 bytes while it has 14.
  httest::Put16(cut, 2, 4000);
  TExcelDocument b;
  EXPECT_THROW(b.LoadfromBytes(Book(cut)), EHtOfficeException);
  TExcelDocument c;
  // A valid compound file, but without a stream named Workbook.
  const std::string other = httest::WriteCdf({{u"Other", 0, false, "x"}}).Bytes;
  EXPECT_THROW(c.LoadfromBytes(TBytes(other.begin(), other.end())), EHtOfficeException);
}

namespace {

// Writes each value as two bytes, low byte first; bits above the sixteenth are lost.
std::string U16s(std::initializer_list<uint32_t> values) {
  std::string d;
  for (uint32_t v : values) {
    d += char(v & 0xFF);
    d += char(v >> 8);
  }
  return d;
}

// A FORMAT record: the format index and its code (8-bit characters).
std::string Format(uint16_t id, const std::string& code) {
  return Rec(0x041E, U16s({id, uint32_t(code.size())}) + std::string(1, '\0') + code);
}

// An XF record naming the number format Id.
std::string Xf(uint16_t id) {
  // Two bytes precede the format index, and the zeros after it fill the record up to 20 bytes.
  return Rec(0x00E0, U16s({0, id}) + std::string(16, '\0'));
}

std::string Rk(uint32_t rk) {
  std::string d(4, '\0');
  httest::Put32(d, 0, rk);
  return d;
}

std::string F64Bytes(double v) {
  std::string d(8, '\0');
  std::memcpy(d.data(), &v, 8);
  return d;
}

// XF 0 General, 1 built-in date 14, 2 a custom date and time, 3 a custom number,
// 4 built-in time 21, 5 built-in 22 (date and time).
std::string DateGlobals(bool Date1904) {
  // A cell names its XF by position in this list, so a new one belongs at the end; put in earlier,
  // it would shift the formats of the cells in DateCells.
  return (Date1904 ? Rec(0x0022, U16s({1})) : std::string()) + Format(164, "dd.mm.yyyy hh:mm") +
         Format(165, "0.00\" days\"") + Xf(0) + Xf(14) + Xf(164) + Xf(165) + Xf(21) + Xf(22);
}

// The cells of the date test: the XF index goes in bytes 4-5 of each cell record.
std::string DateCells() {
  auto cell = [](uint16_t type, uint16_t row, uint16_t col, uint16_t xf, const std::string& rest) {
    std::string c = Cell(type, row, col, rest);
    // Offset 8 is the 4-byte record header and the 4 bytes of row and column.
    httest::Put16(c, 8, xf);
    return c;
  };
  const uint32_t rk45000 = (45000u << 2) | 2;
  // One record for several cells: row 1, first column 0, three pairs of XF index and RK number,
  // then the last column, 2. XF 9 does not exist, as the list ends at 5, and that cell must be
  // read as a plain number.
  std::string mulrk = U16s({1, 0});
  for (uint32_t xf : {0u, 2u, 9u}) mulrk += U16s({xf}) + Rk(rk45000);
  mulrk += U16s({2});
  std::string stringResult = std::string(1, '\0') + std::string(7, '\0');
  // FF in the last two bytes of a formula's result says that it is no number; with a zero first
  // byte the text comes in the STRING record (0x0207) that follows. That record has to stay
  // directly behind its formula.
  stringResult[6] = char(0xFF), stringResult[7] = char(0xFF);
  std::string str(
      "\x02\x00\x00"
      "hi",
      5);
  // The first cell is 45000 in a date format and the third the same number in a number format, so
  // the format alone makes the difference. The text formula in row 2 has a date format too, yet
  // has to stay "hi". In 0x3FE00000 both flag bits are clear, so it is the upper half of the
  // double 0.5.
  return cell(0x0203, 0, 0, 1, F64Bytes(45000)) +
         cell(0x027E, 0, 1, 4, Rk(0x3FE00000)) +  // 0.5: noon
         cell(0x0203, 0, 2, 3, F64Bytes(45000)) + Rec(0x00BD, mulrk) +
         cell(0x0006, 2, 0, 5, F64Bytes(45000.75) + std::string(6, '\0')) +
         cell(0x0006, 2, 1, 1, stringResult + std::string(6, '\0')) + Rec(0x0207, str) +
         cell(0x0203, 2, 2, 0, F64Bytes(45000));
}

// Puts the sheet on one line: ";" ends a cell, "*;" ends a date and "|" ends a row.
std::string Texts(TExcelDocument& doc) {
  std::string out;
  for (const auto& row : doc.Sheet(0)->Rows) {
    for (const TExcelCell& c : row) out += httest::U8(c.Text) + (c.IsDate ? "*;" : ";");
    out += "|";
  }
  return out;
}

}  // namespace

TEST(ExcelDocument, NumbersInDateFormatsReadAsDates) {
  struct Case {
    bool Date1904;
    const char* Want;
  } cases[] = {
      {false,
       "2023-03-15*;12:00:00*;45000;|45000;2023-03-15 00:00:00*;45000;|"
       "2023-03-15 18:00:00*;hi;45000;|"},
      // The 1904 system counts the days 1,462 later; a time of day stays.
      {true,
       "2027-03-16*;12:00:00*;45000;|45000;2027-03-16 00:00:00*;45000;|"
       "2027-03-16 18:00:00*;hi;45000;|"},
  };
  for (const Case& c : cases) {
    TExcelDocument doc;
    doc.LoadfromBytes(Book(DateCells(), DateGlobals(c.Date1904)));
    EXPECT_EQ(Texts(doc), c.Want) << c.Date1904;
    // Date is already converted from the workbook's own date system, so a caller needn't know
    // which one it uses, and a time of day is the same fraction in both.
    EXPECT_EQ(doc.Sheet(0)->Rows[0][0].Date,
              c.Date1904 ? EncodeDate(2027, 3, 16) : EncodeDate(2023, 3, 15));
    EXPECT_EQ(doc.Sheet(0)->Rows[0][1].Date, 0.5);
  }
  // A FORMAT record for a built-in index is its code: 14 written out as a number.
  TExcelDocument rewritten;
  // XF 1 still names format 14, but the FORMAT record gives that index the code "0.00", so the
  // first cell is no longer a date.
  rewritten.LoadfromBytes(Book(DateCells(), Format(14, "0.00") + DateGlobals(false)));
  EXPECT_EQ(httest::U8(rewritten.Sheet(0)->Rows[0][0].Text), "45000");
  // Without XF records every number is a number.
  TExcelDocument bare;
  bare.LoadfromBytes(Book(DateCells()));
  EXPECT_EQ(Texts(bare), "45000;0.5;45000;|45000;45000;45000;|45000.75;hi;45000;|");
}

// Workbooks xlwt wrote (tests/office/data/xls/make_dates.py): each label's value.
TEST(ExcelDocument, DatesOfAnXlwtWorkbook) {
  // "*" marks a cell read as a date. The row "text" looks like one but is a string, so it has
  // none.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"date", "2023-03-15*"},
      {"builtin14", "2023-03-15*"},
      {"builtin22", "2020-02-29 06:00:00*"},
      {"datetime", "2023-03-15 13:45:30*"},
      {"custom", "2024-12-31 23:59:59*"},
      {"time", "08:30:15*"},
      {"ampm", "1999-12-31 18:05:00*"},
      {"leap", "1900-03-01*"},
      {"plain", "1234.5"},
      {"general", "45000"},
      {"quoted", "45000"},
      {"red", "45000"},
      {"text", "2023-03-15"},
  };
  for (const char* name : {"dates1900.xls", "dates1904.xls"}) {
    SCOPED_TRACE(name);
    const std::string bytes = httest::ReadFile(httest::DataPath(std::string("xls/") + name));
    TExcelDocument doc;
    doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
    ASSERT_GE(doc.PartCount(), 1);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& row : doc.Sheet(0)->Rows) {
      // Both columns are indexed below, so a row of another length has to end the test here.
      ASSERT_EQ(row.size(), 2u);
      got.emplace_back(httest::U8(row[0].Text),
                       httest::U8(row[1].Text) + (row[1].IsDate ? "*" : ""));
    }
    auto w = want;
    if (std::string(name) == "dates1904.xls")  // 1900-03-01 is before its day 0
      std::erase_if(w, [](const auto& p) { return p.first == "leap"; });
    EXPECT_EQ(got, w);
    EXPECT_NE(httest::U8(doc.AsHTML()).find("<td>datetime</td><td>2023-03-15 13:45:30</td>"),
              std::string::npos);
  }
}

TEST(ExcelDocument, DateColumnsAreDateTimeInSQL) {
  const std::string path = httest::DataPath("xls/dates1904.xls");
  const std::string bytes = httest::ReadFile(path);
  auto* raw = new TExcelDocument();
  // The shared pointer owns the document; raw is kept to reach the members of TExcelDocument. The
  // sheet passed to the data source belongs to the document, which therefore must live as long as
  // the source does.
  std::shared_ptr<THtOfficeDocument> doc(raw);
  raw->LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  ASSERT_EQ(raw->PartCount(), 3);
  TExcelSheetDatasource due(doc, raw->Sheet(1), true);
  EXPECT_EQ(due.FieldType(1), ftDateTime);
  EXPECT_EQ(due.FieldType(2), ftString);
  Variant v;
  due.GetFieldValue(1, v);
  // The value arrives as a date and not as text in a date's form.
  EXPECT_EQ(v.VarType(), varDate);
  EXPECT_EQ(v.AsDateTime(), EncodeDate(2023, 3, 1));
  // A sheet without header: dates compare and sort as dates, to the time of day.
  InitOfficeConverters();
  std::vector<std::string> got;
  {
    // The inner block releases the query result before FinalizeOfficeConverters is called, while
    // got outlives it for the comparison.
    IHtSQLResult r = THtSQL::FromFile(Utf8ToString(path),
                                      u"select B from Days where A > '2023-03-01' order by A");
    for (r->First(); !r->Eof(); r->Next()) {
      Variant b;
      r->GetFieldValue(0, b);
      got.push_back(httest::U8(b.AsString()));
    }
  }
  FinalizeOfficeConverters();
  // The values of B are not in their own order, so the sequence 2, 3, 1 comes from sorting by the
  // dates in A.
  EXPECT_EQ(got, (std::vector<std::string>{"2", "3", "1"}));
}
