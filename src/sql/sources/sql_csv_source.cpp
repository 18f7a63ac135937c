/*
 * Steps a table cursor through the records of a delimited or fixed-width text reader. The
 * constructor takes the header names and then calls Next, so a new source already stands on its
 * first data record or at the end. Two counters run side by side: FRow indexes the reader's row
 * store and FRowNum is the record's index in the file. They part in read-once mode, where the
 * current record sits at row 0 of the store.
 */
#include "sql/sources/sql_csv_source.h"

#include <algorithm>
#include <cstdint>

#include "sql/language/sql_tokenizer.h"

namespace ht {

THtCSVDatasource::THtCSVDatasource(std::shared_ptr<THtCSVFile> ACSV, bool AFirstRowHeader)
    : FCSV(std::move(ACSV)), FFirstRowHeader(AFirstRowHeader) {
  if (FFirstRowHeader && FCSV->Next()) {
    const THtSQLRow& r = FCSV->Data->RowData(0);
    const size_t cells = r ? r->size() : 0;
    // Cell values start at index 1, so FFields[0] names column 1; in a header a;a the second name
    // has i = 2 and becomes a1.
    for (size_t i = 1; i < cells; ++i) {
      String name = Trim((*r)[i].IsString() ? (*r)[i].StringRef() : String());
      if (name.empty()) name = ColumnIndexToLetters(int32_t(i - 1));
      for (const String& f : FFields)
        if (SameSQLName(f, name)) {
          name += IntToStr(int64_t(i - 1));
          break;
        }
      FFields.push_back(std::move(name));
    }
  }
  // The position before the first data record: with a header, row 0 is used up, so Next moves to
  // row 1.
  FRowNum = FFirstRowHeader ? 0 : -1;
  FRow = FCSV->Unidirect ? -1 : FRowNum;
  Next();
}

// A number is not True here, so a first width of 1 given to the text source is not taken for the
// header flag.
bool THtCSVDatasource::IsTrueParam(std::span<const Variant> AParams, size_t Index) {
  if (AParams.size() <= Index) return false;
  const Variant& v = AParams[Index];
  if (v.IsBoolean()) return v.AsBoolean();
  if (v.IsString()) return SameTextAscii(v.StringRef(), u"true");
  return false;
}

bool THtCSVDatasource::ReadRecord() {
  return FCSV->Next();
}

void THtCSVDatasource::First() {
  const int32_t first = FFirstRowHeader ? 1 : 0;
  if (!FCSV->Unidirect) {
    FRow = first - 1;
    FRowNum = FRow;
    Next();
    return;
  }
  if (FRowNum == first && !FEof) return;  // already on the first data record
  FCSV->Restart();
  if (FFirstRowHeader) FCSV->Next();
  FRow = -1;
  FRowNum = first - 1;
  Next();
}

bool THtCSVDatasource::Next() {
  if (FCSV->Unidirect) {
    if (ReadRecord()) {
      FRow = 0;
      ++FRowNum;
      FEof = false;
    } else {
      FRow = -1;
      FEof = true;
    }
    return !FEof;
  }
  // Rows already stored are walked again without reading; the reader is asked only past the last
  // one.
  const int32_t next = FRow + 1;
  if (next < FCSV->Data->RowCount() || ReadRecord()) {
    FRow = next;
    FRowNum = next;
    FEof = false;
  } else {
    FRow = FCSV->Data->RowCount();
    FRowNum = FRow;
    FEof = true;
  }
  return !FEof;
}

void THtCSVDatasource::SetRow(int32_t ARow) {
  if (FCSV->Unidirect) {
    if (ARow < 0) FRow = -1;
    return;
  }
  FRow = ARow;
  FRowNum = ARow;
}

String THtCSVDatasource::FieldName(int32_t Index) {
  if (Index == 0) return u"_row";
  if (Index < 0) return {};
  if (size_t(Index) <= FFields.size()) return FFields[size_t(Index - 1)];
  return ColumnIndexToLetters(Index - 1);
}

int32_t THtCSVDatasource::FindField(const String& Name) {
  if (SameTextAscii(Name, u"_row")) return 0;
  for (size_t i = 0; i < FFields.size(); ++i)
    if (SameSQLName(FFields[i], Name)) return int32_t(i + 1);
  const int32_t index = LettersToColumnIndex(UnicodeUpper(Name));
  // Letters name every cell column, after the header's names.
  if (index < 0 || index >= FCSV->Columns) return -1;
  return index + 1;
}

void THtCSVDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  const THtSQLData& d = *FCSV->Data;
  if (FRow < 0 || FRow >= d.RowCount() || Index < 0) {
    Res = Variant::Null();
    return;
  }
  if (Index == 0) {
    // FRow would be 0 for each record in read-once mode, so the file index comes from FRowNum.
    Res = Variant(int32_t(FRowNum));
    return;
  }
  const THtSQLRow& r = d.RowData(FRow);
  // A short record gives Null for the cells it lacks.
  if (!r || size_t(Index) >= r->size())
    Res = Variant::Null();
  else
    Res = (*r)[size_t(Index)];
}

IDMDatasourcePtr THtCSVDatasource::Clone(std::span<const Variant> AParams, bool Unidirect) {
  auto csv = std::make_shared<THtCSVFile>();
  csv->Unidirect = Unidirect;
  csv->LoadFromStream(FCSV->Stream(), FCSV->StartPos());
  return std::make_shared<THtCSVDatasource>(std::move(csv), IsTrueParam(AParams, 0));
}

IDMDatasourcePtr THtTextDatasource::Clone(std::span<const Variant> AParams, bool Unidirect) {
  const bool header = IsTrueParam(AParams, 0);
  auto txt = std::make_shared<THtFixedTextFile>();
  int32_t sum = 0;
  for (size_t i = header ? 1 : 0; i < AParams.size(); ++i) {
    const int64_t w = AParams[i].AsInt64();
    // Cut positions are running sums held between 0 and INT32_MAX: widths 5, -8, 4 give 5, 0, 4.
    sum = int32_t(std::clamp<int64_t>(int64_t(sum) + w, 0, INT32_MAX));
    txt->FieldPos.push_back(sum);
  }
  txt->Unidirect = Unidirect;
  txt->LoadFromStream(FCSV->Stream(), FCSV->StartPos());
  return std::make_shared<THtTextDatasource>(std::move(txt), header);
}

}  // namespace ht
