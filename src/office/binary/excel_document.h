// Excel 97-2003 workbooks (BIFF8 in the "Workbook" stream of a compound file): the
// text of every cell (strings, numbers, Booleans, errors and formula results), one
// table per worksheet. A number (or a formula's number) in a date or time format
// reads as a date (TExcelCell::IsDate): the format of a cell is that of its XF
// record, built in or a FORMAT record's code, and DATEMODE picks the 1904 system.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "office/base/office_document.h"

namespace ht {

class TExcelDocument;

struct TExcelCell {
  String Text;
  bool Used = false;
  // A date or time cell (a date or time number format, or an OpenDocument date or
  // time value): its value as a TDateTime, Text its "yyyy-mm-dd", "hh:nn:ss" or
  // "yyyy-mm-dd hh:nn:ss" text.
  bool IsDate = false;
  double Date = 0;
};

struct TExcelColumn {
  int32_t Width = 0;
};

// A worksheet of a workbook reader (this reader or the Open XML one): its cells'
// text by row, each row as long as its last cell.
class TExcelSheet : public TOfficeObject {
 public:
  explicit TExcelSheet(THtOfficeDocument* ADocument) : document_(ADocument) {}
  String Name;
  // The size of the grid (cells outside it are damage): BIFF8's by default.
  int32_t MaxRows = 65536;
  int32_t MaxColumns = 256;
  int32_t RowCount() const { return int32_t(Rows.size()); }
  // The index of the last used column (0-based), -1 when the sheet is empty.
  int32_t LastColumn = -1;
  std::vector<TExcelColumn> Columns;
  std::vector<std::vector<TExcelCell>> Rows;
  // Markup drawn on the sheet (the shapes of its drawing), each written into its
  // anchor cell after the cell's text, in the order added. Rows and cells that hold
  // only a drawing are written for it; the cells above (Rows) stay as read.
  struct TDrawing {
    int32_t Row = 0, Column = 0;
    String HTML;
  };
  std::vector<TDrawing> Drawings;
  // The cell at Row, Column, made when missing; outside the grid raises
  // EHtOfficeException "Office container file is corrupted".
  TExcelCell& Cell(int32_t Row, int32_t Column);

  String AsHTML() override;
  THtOfficeDocument* Document() override;

 private:
  THtOfficeDocument* document_;
};

class TExcelDocument : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  String AsHTML() override;
  int32_t PartCount() override { return int32_t(sheets_.size()); }
  TOfficeObject* Parts(int32_t Index) override;
  TExcelSheet* Sheet(int32_t Index) { return sheets_.at(size_t(Index)).get(); }

 private:
  std::vector<std::unique_ptr<TExcelSheet>> sheets_;
};

// The cell text of a number as the reader writes it: integers without a point, others
// in the shortest form that reads back the same.
String ExcelNumberText(double Value);

// What a number format shows of a cell's number.
enum class TExcelDateKind : uint8_t { None, Date, Time, DateTime };
// The kind of the number format Id: the built-in date formats 14-17 and time formats
// 18-21 and 45-47, 22 (both); with a format Code (a custom one, or a built-in one
// written out) its first section decides: day, month or year tokens make a date,
// hour or second tokens (and "m" after an hour or before a second: minutes) a time;
// text in quotes or brackets (but for elapsed time, "[h]"), escaped characters and
// AM/PM do not count.
TExcelDateKind ExcelDateFormatKind(int32_t Id, StringView Code);
// Makes Cell a date cell of Kind with Value (a TDateTime): its Text "yyyy-mm-dd",
// "hh:nn:ss" or "yyyy-mm-dd hh:nn:ss" to the nearest second. A value outside the
// years 1..9999 leaves the cell as it is.
void SetExcelDateCell(TExcelCell& Cell, double Value, TExcelDateKind Kind);
// A workbook's serial day number as a TDateTime: the 1900 system counts the day
// 1900-02-29 that never was, the 1904 system starts 1,462 days later.
double ExcelSerialToDateTime(double Serial, bool Date1904);
// Makes Cell the date cell of a number Serial in a format of Kind (None leaves it as
// it is), in the 1900 or the 1904 date system. A time of day (or a duration) has no
// date to count from: its day count stays as it is, in either system.
void SetExcelSerialCell(TExcelCell& Cell, double Serial, TExcelDateKind Kind, bool Date1904);

}  // namespace ht
