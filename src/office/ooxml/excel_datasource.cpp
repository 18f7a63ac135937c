/*
 * Serves the worksheets of a loaded workbook as SQL row sources and registers them under table
 * names. A schema object loads its workbook once, on construction; RegisterDatasources then
 * creates sources that share that document through FDoc and hold a plain pointer to one of its
 * sheets, so FDoc must be held as long as FSheet is used. A source scans its sheet once to find
 * the date columns, then reads cells in place at the row FRow points to. Clone gives a query its
 * own cursor over the same cells, and for the all-sheets source it also picks the sheet.
 */
#include "office/ooxml/excel_datasource.h"

#include <algorithm>

#include "canvas/path.h"
#include "office/ooxml/xlsx_document.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {

// A missing, empty or Null argument counts as false, so callers need not check how many arguments
// were passed.
bool ParamIsTrue(std::span<const Variant> AParams, size_t Index) {
  return Index < AParams.size() && !AParams[Index].IsEmptyOrNull() && AParams[Index].AsBoolean();
}

// The trimmed text of the header cell of Column, "" when the first row lacks it.
String HeaderText(const TExcelSheet& S, int32_t Column) {
  // Column must not be negative: the cast would turn it into a huge index, which reads as a
  // missing cell.
  if (S.Rows.empty() || size_t(Column) >= S.Rows[0].size()) return {};
  return Trim(S.Rows[0][size_t(Column)].Text);
}

}  // namespace

// --- TExcelSheetDatasource --------------------------------------------------------------

TExcelSheetDatasource::TExcelSheetDatasource(std::shared_ptr<THtOfficeDocument> ADoc,
                                             TExcelSheet* ASheet, bool AFirstRowHeader)
    : FDoc(std::move(ADoc)), FSheet(ASheet), FFirstRowHeader(AFirstRowHeader) {
  // Places the cursor on the first data row, row 1 under a header, before any early return.
  First();
  // Without a sheet or used columns FDateColumns stays empty; its readers check its size first,
  // and "_row" is then the one field left.
  if (!FSheet || FSheet->LastColumn < 0) return;
  // 0: no cell yet, 1: dates only, 2: something else.
  std::vector<uint8_t> seen(size_t(FSheet->LastColumn) + 1, 0);
  // The header row is left out of the scan, or its caption text would make every date column a
  // text column.
  for (size_t r = FFirstRowHeader ? 1 : 0; r < FSheet->Rows.size(); ++r) {
    const std::vector<TExcelCell>& row = FSheet->Rows[r];
    for (size_t c = 0; c < row.size() && c < seen.size(); ++c) {
      const TExcelCell& cell = row[c];
      // The marks only rise: date, blank, date ends at 1 and gives a date column, while one text
      // cell sets 2, which later dates cannot lower. A column with no filled cell stays 0 and is
      // text.
      if (cell.IsDate)
        seen[c] = std::max<uint8_t>(seen[c], 1);
      else if (cell.Used && !cell.Text.empty())
        seen[c] = 2;
    }
  }
  FDateColumns.resize(seen.size());
  for (size_t c = 0; c < seen.size(); ++c) FDateColumns[c] = seen[c] == 1;
}

TFieldType TExcelSheetDatasource::FieldType(int32_t Index) {
  if (Index == 0) return ftInteger;
  return Index > 0 && size_t(Index) <= FDateColumns.size() && FDateColumns[size_t(Index - 1)]
             ? ftDateTime
             : ftString;
}

int32_t TExcelSheetDatasource::FindField(const String& Name) {
  // Tested before the sheet's own columns, so a header cell with this caption cannot be reached by
  // name.
  if (SameTextAscii(Name, u"_row")) return 0;
  if (!FSheet) return -1;
  if (FFirstRowHeader) {
    // Captions are compared without letter case, and the leftmost of several equal ones wins.
    const String lower = UnicodeLower(Name);
    for (int32_t c = 0; c <= FSheet->LastColumn; ++c)
      if (UnicodeLower(HeaderText(*FSheet, c)) == lower) return c + 1;
    return -1;
  }
  // With LastColumn 2, FieldCount is 4: "c" becomes index 2 and field 3, while "D" would be field
  // 4 and gives -1.
  const int32_t c = LettersToColumnIndex(UnicodeUpper(Name));
  return c >= 0 && c + 1 < FieldCount() ? c + 1 : -1;
}

bool TExcelSheetDatasource::Next() {
  // FRow stops at RecordCount, so further calls after the end keep returning false without moving
  // it.
  if (FRow < RecordCount()) ++FRow;
  return FRow < RecordCount();
}

String TExcelSheetDatasource::FieldName(int32_t Index) {
  if (Index == 0) return u"_row";
  if (Index < 0 || Index >= FieldCount()) return {};
  return FFirstRowHeader ? HeaderText(*FSheet, Index - 1) : ColumnIndexToLetters(Index - 1);
}

void TExcelSheetDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  // No current row (a join's missing side, SetRow(-1)): every column is Null.
  if (FRow < 0 || FRow >= RecordCount()) {
    Res = Variant::Null();
    return;
  }
  // FRow is the sheet's own row index, so under a header the first data row reports 1, not 0.
  if (Index == 0) {
    Res = Variant(FRow);
    return;
  }
  const std::vector<TExcelCell>& row = FSheet->Rows[size_t(FRow)];
  // Field numbers are one above cell numbers: in a row of 2 cells, Index 2 is the last cell and
  // Index 3 gives Null. The negative test comes first because the cast would hide the sign.
  if (Index < 0 || size_t(Index) > row.size()) {
    Res = Variant::Null();
    return;
  }
  const TExcelCell& cell = row[size_t(Index - 1)];
  if (size_t(Index) <= FDateColumns.size() && FDateColumns[size_t(Index - 1)]) {
    // In a date column the cells without a date are blank ones, and Null keeps the value in line
    // with the type FieldType reports.
    Res = cell.IsDate ? Variant::FromDate(cell.Date) : Variant::Null();
    return;
  }
  Res = Variant(cell.Text);
}

IDMDatasourcePtr TExcelSheetDatasource::Clone(std::span<const Variant> AParams, bool) {
  // An argument can turn the header on but not off: a source that has one passes it to every
  // clone.
  const bool header =
      AParams.empty() ? FFirstRowHeader : FFirstRowHeader || ParamIsTrue(AParams, 0);
  return std::make_shared<TExcelSheetDatasource>(FDoc, FSheet, header);
}

// --- TExcelAllSheetsDatasource ----------------------------------------------------------

namespace {

// Looks at part 0 alone: when that is no worksheet the result is null, even if a worksheet
// follows.
TExcelSheet* FirstSheet(THtOfficeDocument& Doc) {
  return Doc.PartCount() > 0 ? dynamic_cast<TExcelSheet*>(Doc.Parts(0)) : nullptr;
}

}  // namespace

// ADoc is copied, not moved, because the same argument list also dereferences it and the order of
// evaluation is not fixed.
TExcelAllSheetsDatasource::TExcelAllSheetsDatasource(std::shared_ptr<THtOfficeDocument> ADoc)
    : TExcelSheetDatasource(ADoc, FirstSheet(*ADoc), false) {}

IDMDatasourcePtr TExcelAllSheetsDatasource::Clone(std::span<const Variant> AParams, bool) {
  if (AParams.empty()) throw ESQLException(u"Sheet index missed");
  // The number counts all parts, not just worksheets: with a part of another kind at 1, the second
  // worksheet is number 2. The result is an ordinary sheet source, whose own Clone reads its first
  // argument as the header switch.
  auto* sheet = dynamic_cast<TExcelSheet*>(FDoc->Parts(AParams[0].AsInteger()));
  if (!sheet) throw EInvalidCast(u"Invalid class typecast");
  return std::make_shared<TExcelSheetDatasource>(FDoc, sheet, ParamIsTrue(AParams, 1));
}

// --- the file classes --------------------------------------------------------------------

namespace {

// A workbook read for its cells only: no pictures, no image service needed.
std::shared_ptr<THtOfficeDocument> Loaded(std::shared_ptr<THtOfficeDocument> Doc,
                                          std::istream& Stream) {
  // Set before loading, since the load is what it governs.
  Doc->SetTextOnly(true);
  // An earlier read may have left the fail bit set, and seekg does not move a stream in that
  // state.
  Stream.clear();
  Stream.seekg(0);
  Doc->LoadfromStream(Stream);
  return Doc;
}

}  // namespace

TDMVirtualSchemaExcel::TDMVirtualSchemaExcel(std::shared_ptr<std::istream> AStream,
                                             const String& AFileName, const String& ATableName)
    : TDMVirtualSchemaExcel(std::move(AStream), AFileName, ATableName,
                            std::make_shared<TExcelDocument>()) {}

// AStream has been moved into the base by the time FDoc is set, so the stream is reached through
// the base's FStream.
TDMVirtualSchemaExcel::TDMVirtualSchemaExcel(std::shared_ptr<std::istream> AStream,
                                             const String& AFileName, const String& ATableName,
                                             std::shared_ptr<THtOfficeDocument> ADoc)
    : TDMVirtualSchemaFile(std::move(AStream), AFileName, ATableName),
      FDoc(Loaded(std::move(ADoc), *FStream)) {}

void TDMVirtualSchemaExcel::RegisterDatasources(TDMVirtualSchema& ASchema) {
  // A schema over this file alone has no file name: the sheets keep their own names
  // and the first sheet is the schema's table.
  const String prefix = FFileName.empty() ? String() : FFileName + u".";
  for (int32_t i = 0; i < FDoc->PartCount(); ++i)
    if (auto* sheet = dynamic_cast<TExcelSheet*>(FDoc->Parts(i)))
      ASchema.RegisterDatasource(Trim(prefix + sheet->Name),
                                 std::make_shared<TExcelSheetDatasource>(FDoc, sheet, false));
  if (TExcelSheet* first = FirstSheet(*FDoc))
    ASchema.RegisterDatasource(FFileName.empty() ? FTableName : Trim(FFileName),
                               std::make_shared<TExcelSheetDatasource>(FDoc, first, false));
}

TDMVirtualSchemaXLSX::TDMVirtualSchemaXLSX(std::shared_ptr<std::istream> AStream,
                                           const String& AFileName, const String& ATableName)
    : TDMVirtualSchemaExcel(std::move(AStream), AFileName, ATableName,
                            std::make_shared<TXLSXDocument>()) {
  // From here on FFileName carries the dot, "book.", and serves as the prefix of the table names;
  // it stays empty for a schema without a file name.
  if (!FFileName.empty()) FFileName += u".";
}

void TDMVirtualSchemaXLSX::RegisterDatasources(TDMVirtualSchema& ASchema) {
  for (int32_t i = 0; i < FDoc->PartCount(); ++i) {
    auto* sheet = dynamic_cast<TExcelSheet*>(FDoc->Parts(i));
    if (!sheet) continue;
    ASchema.RegisterDatasource(Trim(FFileName + sheet->Name),
                               std::make_shared<TExcelSheetDatasource>(FDoc, sheet, false));
    ASchema.RegisterDatasource(Trim(FFileName + sheet->Name + u"(true)"),
                               std::make_shared<TExcelSheetDatasource>(FDoc, sheet, true));
  }
  ASchema.RegisterDatasource(FFileName + u"sheets",
                             std::make_shared<TExcelAllSheetsDatasource>(FDoc));
  // Cuts the dot added in the constructor, so "book." registers the first sheet as "book".
  if (TExcelSheet* first = FirstSheet(*FDoc))
    ASchema.RegisterDatasource(
        FFileName.empty() ? FTableName : FFileName.substr(0, FFileName.size() - 1),
        std::make_shared<TExcelSheetDatasource>(FDoc, first, false));
}

void RegisterWorkbookFileClasses() {
  TDMVirtualFolderSchema::RegisterFileClass(
      u".xls", FileClassOf<TDMVirtualSchemaExcel>(u"TDMVirtualSchemaExcel"));
  TDMVirtualFolderSchema::RegisterFileClass(
      u".xlsx", FileClassOf<TDMVirtualSchemaXLSX>(u"TDMVirtualSchemaXLSX"));
}

// Has to name the same extensions as the registration above; one added there must be added here
// too.
void UnregisterWorkbookFileClasses() {
  TDMVirtualFolderSchema::UnregisterFileClass(u".xls");
  TDMVirtualFolderSchema::UnregisterFileClass(u".xlsx");
}

}  // namespace ht
