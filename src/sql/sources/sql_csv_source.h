// Row sources over delimited and plain text files (sql_text_file.h).
//
// THtCSVDatasource presents the records of a THtCSVFile: column 0 is "_row" (the
// record's index in the file from 0, a header record counted), columns 1 to
// Columns are the cells as strings, named by the header or by their letters ("A"
// is the first cell; "b" finds the second; with a header, letters find what no
// header name does). Header names are trimmed; an empty
// one is the column's letters, one used before (any case) gets its column index
// appended; cells beyond the header's are named by their letters.
//
// In read-once mode (a reader with Unidirect) only the current record is kept and
// First reads the stream again; otherwise every record read stays at its file
// index, Row gives it and SetRow returns to it (SetRow(-1): every column Null).
//
// Clone(AParams) reads the same stream with a reader of its own; it has a header
// exactly when AParams[0] is True. THtTextDatasource reads a THtFixedTextFile; its
// Clone takes widths (after an optional True for a header): widths 10 and 20 cut
// each line at 10 and 30. Without widths a line is one column.
#pragma once

#include <memory>
#include <vector>

#include "sql/schema/row_source.h"
#include "sql/sources/sql_text_file.h"

namespace ht {

class THtCSVDatasource : public IDMDatasource {
 public:
  // Reads the header (with AFirstRowHeader) and stands on the first data record.
  THtCSVDatasource(std::shared_ptr<THtCSVFile> ACSV, bool AFirstRowHeader);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FEof; }
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return FCSV->Columns + 1; }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override { return Index == 0 ? ftInteger : ftString; }
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return FCSV->Data->RowCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override;
  void AddAllFields() override {}

  THtCSVFile& CSV() { return *FCSV; }

 protected:
  // Whether a table-call argument is True.
  static bool IsTrueParam(std::span<const Variant> AParams, size_t Index);

  std::shared_ptr<THtCSVFile> FCSV;
  int32_t FRow = -1;     // current row of the row store, -1 for none
  int32_t FRowNum = -1;  // "_row" of the current record
  bool FEof = true;
  bool FFirstRowHeader;
  std::vector<String> FFields;

 private:
  // Reads the next record into the row store; false at the end.
  bool ReadRecord();
};

class THtTextDatasource : public THtCSVDatasource {
 public:
  using THtCSVDatasource::THtCSVDatasource;
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
};

}  // namespace ht
