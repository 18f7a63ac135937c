// Workbooks as SQL tables: a worksheet of a workbook reader (TExcelDocument for
// .xls, TXLSXDocument for .xlsx) read as a table of text cells, and the file
// classes the SQL folder and file schemas choose by extension.
//
// The table of a sheet: column 0 "_row" (integer, the row's index in the sheet from
// 0), then one string column per column of the sheet up to its last used one, named
// by the trimmed text of the first row's cell when that row is the header, else by
// the column's letters (A, B, ..., AA). A row shorter than the widest gives Null in
// the cells it lacks. With a header row the rows start at the sheet's second row
// ("_row" 1); "sheet(true)" turns the header on.
//
// Table names, for a file book.xls with the sheets Sheet1 and Sheet2: book.Sheet1,
// book.Sheet2 and book (the first sheet). For book.xlsx: book.Sheet1,
// book.Sheet1(true) (with header), book.Sheet2, book.Sheet2(true), book.sheets (a
// table function: book.sheets(1) is the second sheet, book.sheets(1, true) with a
// header; without a sheet number it raises "Sheet index missed") and book. A file
// schema over one workbook (THtSQL::FromFile) has no file name: there the sheets
// keep their own names (Sheet1, Sheet1(true), sheets) and the first sheet is the
// table data.
//
// Every source and clone shares the workbook, which lives while any of them does.
#pragma once

#include <memory>
#include <span>

#include "office/binary/excel_document.h"
#include "sql/schema/row_source.h"
#include "sql/sources/sql_file_schemas.h"

namespace ht {

class TExcelSheetDatasource : public IDMDatasource {
 public:
  // ASheet is a part of ADoc (or null: an empty table).
  TExcelSheetDatasource(std::shared_ptr<THtOfficeDocument> ADoc, TExcelSheet* ASheet,
                        bool AFirstRowHeader);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FRow >= RecordCount(); }
  void First() override { FRow = FFirstRowHeader ? 1 : 0; }
  bool Next() override;
  int32_t FieldCount() override { return (FSheet ? FSheet->LastColumn : -1) + 2; }
  String FieldName(int32_t Index) override;
  // A column whose cells below the header are all dates (one at least) is of
  // date-time values; every other column is text (a date in it reads as its text).
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return FSheet ? FSheet->RowCount() : 0; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  // A new cursor over the same sheet: the same header setting without arguments,
  // else a header when this source has one or AParams[0] is True.
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override { FRow = ARow; }
  void AddAllFields() override {}

  TExcelSheet* Sheet() const { return FSheet; }
  bool FirstRowHeader() const { return FFirstRowHeader; }

 protected:
  std::shared_ptr<THtOfficeDocument> FDoc;
  TExcelSheet* FSheet;
  int32_t FRow = 0;
  bool FFirstRowHeader;
  std::vector<uint8_t> FDateColumns;  // per sheet column: all its data cells are dates
};

// The table function over all sheets of a workbook; as a plain table the first
// sheet without header.
class TExcelAllSheetsDatasource : public TExcelSheetDatasource {
 public:
  explicit TExcelAllSheetsDatasource(std::shared_ptr<THtOfficeDocument> ADoc);
  // AParams[0]: the sheet's part index from 0 (ESQLException "Sheet index missed"
  // without it; a part that is not a worksheet raises EInvalidCast); AParams[1],
  // when given: whether the first row is the header.
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
};

// An Excel 97-2003 workbook as tables.
class TDMVirtualSchemaExcel : public TDMVirtualSchemaFile {
 public:
  // Loads the workbook from the stream; the reader's errors pass out.
  TDMVirtualSchemaExcel(std::shared_ptr<std::istream> AStream, const String& AFileName,
                        const String& ATableName);
  void RegisterDatasources(TDMVirtualSchema& ASchema) override;

 protected:
  // Called by the Open XML schema with its own reader.
  TDMVirtualSchemaExcel(std::shared_ptr<std::istream> AStream, const String& AFileName,
                        const String& ATableName, std::shared_ptr<THtOfficeDocument> ADoc);
  std::shared_ptr<THtOfficeDocument> FDoc;
};

// An Excel (Open XML) workbook as tables.
class TDMVirtualSchemaXLSX : public TDMVirtualSchemaExcel {
 public:
  TDMVirtualSchemaXLSX(std::shared_ptr<std::istream> AStream, const String& AFileName,
                       const String& ATableName);
  void RegisterDatasources(TDMVirtualSchema& ASchema) override;
};

// Registers ".xls" and ".xlsx" with the SQL file schemas (the converter start-up
// calls it), and takes them out again.
void RegisterWorkbookFileClasses();
void UnregisterWorkbookFileClasses();

}  // namespace ht
