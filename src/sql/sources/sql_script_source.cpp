/*
 * Reads the rows of one table out of a text of SQL statements, without running any of them.
 * THtSQLFile tokenizes the text block by block: CREATE TABLE supplies column names and types, and
 * each value group of a matching INSERT becomes a row of Data. THtSQLFileDatasource moves over
 * those rows and converts the stored text to the column type only when a value is read. In
 * Unidirect mode a single row is reused; otherwise all rows read so far are kept. Restart must run
 * before tokens are read, since it creates the tokenizer.
 */
#include "sql/sources/sql_script_source.h"

#include <algorithm>

#include "core/base/date_parse.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_values.h"

namespace ht {

THtSQLFile::THtSQLFile() : Data(std::make_unique<THtSQLData>()) {}

THtSQLFile::~THtSQLFile() = default;

void THtSQLFile::Restart() {
  // The base class goes first because the tokenizer is then built over FTextData.
  THtTextFile::Restart();
  Data->Clear();
  FTokenizer = std::make_unique<TSQLTokenizer>(FTextData, TSQLDialect::Base());
  FTokenizer->TokenHistory = false;
  // The first row Next stores gets index -1 + 1 = 0.
  FRow = -1;
  FMultiValues = false;
  FAtEnd = false;
}

void THtSQLFile::Refill() {
  // Keeps a reserve of text ahead of the tokenizer, so that a token is seldom cut by the end of a
  // block.
  if (FEof || FTokenizer->Rest() >= int32_t(RefillChars)) return;
  ReadNextBlock(0);
  FTokenizer->AppendNextSQL(FTextData);
}

bool THtSQLFile::Tok() {
  for (;;) {
    Refill();
    const TSQLTokenizerState st = FTokenizer->SaveState();
    try {
      if (FTokenizer->NextNonSpace()) return true;
      if (FEof) return false;
    } catch (const ESQLException&) {
      // A string or comment that the decoded text cuts off: read on.
      if (FEof) throw;
    }
    // Goes back to before the unfinished token, so it is read again whole once more text is
    // appended. False is returned only when the stream has ended as well.
    FTokenizer->RestoreState(st);
    ReadNextBlock(0);
    FTokenizer->AppendNextSQL(FTextData);
  }
}

template <class F>
bool THtSQLFile::PeekTok(F&& Accept) {
  Refill();
  const TSQLTokenizerState st = FTokenizer->SaveState();
  bool ok = false;
  try {
    // The token is consumed only if Accept agrees. On a refusal, an error or the end of the text
    // the tokenizer goes back, and the next Tok reads the same token.
    ok = FTokenizer->NextNonSpace() && Accept();
  } catch (const ESQLException&) {
    ok = false;
  }
  if (!ok) FTokenizer->RestoreState(st);
  return ok;
}

// Quoted names and strings never match, so the string 'null' stays text and is not taken for the
// keyword.
bool THtSQLFile::IsWord(const char16_t* Word) const {
  return SameTextAscii(FTokenizer->Token.Name, Word) && FTokenizer->Token.TokenType != stStr &&
         FTokenizer->Token.QuoteType == sqtNone;
}

bool THtSQLFile::IsText(const char16_t* Text) const {
  return FTokenizer->Token.TokenType != stStr && FTokenizer->Token.Name == Text;
}

int32_t THtSQLFile::FieldIndex(const String& Name, size_t Position) {
  // Column lists tend to repeat the known order, so the same position is tried before the search.
  // SIZE_MAX as Position skips this step.
  if (Position < FFields.size() && SameSQLName(FFields[Position].Name, Name))
    return int32_t(Position);
  for (size_t i = 0; i < FFields.size(); ++i)
    if (SameSQLName(FFields[i].Name, Name)) return int32_t(i);
  // An unknown name becomes a new text column, so the columns can grow while rows are being read.
  FFields.push_back({Name, ftString, 0});
  return int32_t(FFields.size() - 1);
}

void THtSQLFile::ScanCreate() {
  if (!Tok() || !IsWord(u"table")) return;
  if (!Tok()) return;
  if (IsWord(u"if")) {  // IF NOT EXISTS
    // The three reads pass NOT and EXISTS and stop on the table name.
    if (!Tok() || !Tok() || !Tok()) return;
  }
  String name = FTokenizer->Token.Name;
  // For a dotted name such as "a.b.c" only the last part, "c", is compared with FTableName.
  while (PeekTok([&] { return IsText(u"."); }))
    if (Tok()) name = FTokenizer->Token.Name;
  if (!SameSQLName(name, FTableName)) return;
  if (!Tok() || !IsText(u"(")) return;
  for (;;) {
    if (!Tok() || IsText(u")")) return;
    if (FTokenizer->Token.TokenType == stReserved) return;  // a constraint or key
    const int32_t index = FieldIndex(FTokenizer->Token.Name, SIZE_MAX);
    if (!Tok()) return;
    if (!IsText(u",") && !IsText(u")")) {
      try {
        const TSQLDataType t = FTokenizer->Dialect()->ParseDataType(*FTokenizer);
        if (t.DataType != ftUnknown) FFields[size_t(index)].DataType = t.DataType;
      } catch (const ESQLException&) {
        // An unknown type leaves the column as it was.
      }
      if (FTokenizer->Empty) return;
    }
    // The rest of the definition, to the next comma or the closing bracket.
    int32_t depth = 0;
    // The current token is tested before another is read, so a comma straight after the name ends
    // the column. Commas in brackets do not count: in "check (x in (1, 2))" the comma is met at
    // depth 2. A closing bracket at depth 0 ends the whole list.
    for (;;) {
      if (IsText(u"(")) {
        ++depth;
      } else if (IsText(u")")) {
        if (depth == 0) return;
        --depth;
      } else if (IsText(u",") && depth == 0) {
        break;
      }
      if (!Tok()) return;
    }
  }
}

bool THtSQLFile::Next() {
  FBof = false;
  bool fresh = false;
  // When the last row was followed by a comma, the next value group belongs to the same INSERT,
  // and FIndices from its column list still holds.
  if (!FMultiValues) {
    for (;;) {
      if (!Tok()) {
        FAtEnd = true;
        return false;
      }
      if (IsWord(u"create")) {
        ScanCreate();
        continue;
      }
      if (!IsWord(u"insert")) continue;
      if (!Tok()) FTokenizer->Error(u"into expected");
      if (!Tok()) FTokenizer->Error(u"Table name expected");
      String name = FTokenizer->Token.Name;
      while (PeekTok([&] { return IsText(u"."); }))
        if (Tok()) name = FTokenizer->Token.Name;
      // Values of other tables are not parsed; the loop runs over their tokens until the next
      // statement word it knows.
      if (!SameSQLName(name, FTableName)) continue;
      FIndices.clear();
      if (!Tok()) FTokenizer->Expected(u"(");
      if (IsWord(u"values")) {
        // No column list: the declared columns in order.
        for (size_t i = 0; i < FFields.size(); ++i) FIndices.push_back(int32_t(i));
      } else {
        if (!IsText(u"(")) FTokenizer->Expected(u"(");
        for (;;) {
          if (!Tok()) FTokenizer->Expected(u")");
          if (IsText(u")")) break;
          if (IsText(u",")) continue;
          // FIndices[i] is the column that the i-th value goes to, so the list may name columns in
          // any order or leave some out.
          FIndices.push_back(FieldIndex(FTokenizer->Token.Name, FIndices.size()));
        }
        if (!Tok() || !IsWord(u"values")) FTokenizer->Expected(u"values");
      }
      fresh = true;
      break;
    }
  }
  FMultiValues = false;
  if (!Tok() || !IsText(u"(")) FTokenizer->Expected(u"(");
  // Unidirect overwrites row 0 each time, which keeps memory level for long texts.
  FRow = Unidirect ? 0 : FRow + 1;
  Data->PRow(FRow, int32_t(FFields.size()));
  // The reused row still holds values of the statement before, and a new column list may not set
  // all of those columns.
  if (Unidirect && fresh) {
    TSQLRowValues& row = *Data->RowData(FRow);
    std::fill(row.begin(), row.end(), Variant());
  }
  size_t i = 0;
  for (;;) {
    if (!Tok()) FTokenizer->Expected(u")");
    if (i == 0 && IsText(u")")) break;
    Variant v;
    if (IsWord(u"null")) {
      v = Variant::Null();
    } else if (IsText(u"-") || IsText(u"+")) {
      const String sign = FTokenizer->Token.Name;
      if (!Tok()) FTokenizer->Expected(u")");
      // The tokenizer gives the sign as a token of its own. "-" and "5" are joined to "-5", while
      // a plus sign is dropped.
      v = Variant(sign == u"-" ? sign + FTokenizer->Token.Name : FTokenizer->Token.Name);
    } else {
      // Numbers and strings are both stored as their text; GetFieldValue converts them by column
      // type.
      v = Variant(FTokenizer->Token.Name);
    }
    // Only a surplus of values raises an error; with fewer, the remaining columns are not written.
    if (i >= FIndices.size())
      throw ESQLException(u"Number of values do not match number of fields");
    Data->SetValue(FRow, FIndices[i], v);
    ++i;
    if (!Tok() || !IsText(u",")) break;
  }
  if (PeekTok([&] { return IsText(u";"); })) {
  } else if (PeekTok([&] { return IsText(u","); })) {
    FMultiValues = true;
  }
  return true;
}

void THtSQLFile::First() {
  // Buffered rows stay in Data, so only the one-row mode has to read the text again.
  if (!Unidirect) return;
  Restart();
  Next();
}

void THtSQLFile::ScanTables() {
  Restart();
  Tables.clear();
  while (Tok()) {
    if (!IsWord(u"insert")) continue;
    if (!Tok() || !Tok()) break;
    String name = FTokenizer->Token.Name;
    while (PeekTok([&] { return IsText(u"."); }))
      if (Tok()) name = FTokenizer->Token.Name;
    const bool known = std::any_of(Tables.begin(), Tables.end(),
                                   [&](const String& t) { return SameSQLName(t, name); });
    if (!known) Tables.push_back(name);
  }
  std::sort(Tables.begin(), Tables.end(),
            [](const String& a, const String& b) { return UnicodeLower(a) < UnicodeLower(b); });
  // The scan used up the text, so the file is wound back for whoever reads rows next.
  Restart();
}

std::shared_ptr<THtSQLFile> OpenSQLFileTable(std::shared_ptr<std::istream> AStream, int64_t AStart,
                                             const String& ATableName, bool Unidirect) {
  auto r = std::make_shared<THtSQLFile>();
  // The name and the mode are set before the first Next, which compares INSERT targets with the
  // one and places the row by the other. That call also loads the first row, so the columns it
  // names are known when a source is built on the file.
  r->FTableName = ATableName;
  r->Unidirect = Unidirect;
  r->LoadFromStream(std::move(AStream), AStart);
  r->Next();
  return r;
}

// --- THtSQLFileDatasource --------------------------------------------------------------------

THtSQLFileDatasource::THtSQLFileDatasource(std::shared_ptr<THtSQLFile> ASQL)
    : FSQL(std::move(ASQL)) {}

int32_t THtSQLFileDatasource::FindField(const String& Name) {
  for (size_t i = 0; i < FSQL->FFields.size(); ++i)
    if (SameSQLName(FSQL->FFields[i].Name, Name)) return int32_t(i);
  return -1;
}

String THtSQLFileDatasource::FieldName(int32_t Index) {
  return Index >= 0 && Index < FieldCount() ? FSQL->FFields[size_t(Index)].Name : String();
}

TFieldType THtSQLFileDatasource::FieldType(int32_t Index) {
  return Index >= 0 && Index < FieldCount() ? FSQL->FFields[size_t(Index)].DataType : ftUnknown;
}

int32_t THtSQLFileDatasource::FieldSize(int32_t Index) {
  return Index >= 0 && Index < FieldCount() ? FSQL->FFields[size_t(Index)].Size : 0;
}

void THtSQLFileDatasource::First() {
  FRow = 0;
  // A source that has not moved is still on its first row, so the text is read again only after at
  // least one step.
  if (FSQL->Unidirect && FRowNum > 0) {
    FSQL->First();
    FRowNum = 0;
  }
}

bool THtSQLFileDatasource::Next() {
  if (FSQL->Unidirect) {
    if (FSQL->Next()) {
      FRow = 0;
      ++FRowNum;
      return true;
    }
    // A row index equal to RowCount marks the end and makes GetFieldValue give Null.
    FRow = FSQL->Data->RowCount();
    return false;
  }
  // Rows already stored are used first; the text is read further only past the last of them.
  if (FRow + 1 < FSQL->Data->RowCount() || FSQL->Next()) {
    ++FRow;
    ++FRowNum;
  } else {
    FRow = FSQL->Data->RowCount();
  }
  return !Eof();
}

void THtSQLFileDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  const THtSQLData& d = *FSQL->Data;
  Res = Variant::Null();
  if (FRow < 0 || FRow >= d.RowCount() || Index < 0 || Index >= FieldCount()) return;
  const THtSQLRow& r = d.RowData(FRow);
  // A row is made with the columns known at that time. If a later INSERT adds a fourth column, a
  // row stored with three reads Null there.
  if (!r || size_t(Index) >= r->size()) return;
  const Variant& v = (*r)[size_t(Index)];
  if (v.IsEmptyOrNull()) return;
  switch (FSQL->FFields[size_t(Index)].DataType) {
    case ftSmallint:
    case ftWord:
    case ftShortint:
      Res = Variant(v.AsInteger());
      break;
    case ftInteger:
    case ftLargeint:
      Res = Variant(v.AsInt64());
      break;
    case ftBoolean:
      Res = Variant(v.AsBoolean());
      break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      Res = Variant(SQLVarToFloat(v));
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      Res = v.IsString() ? Variant::FromDate(StrToDateTimeMask(v.StringRef(), u""))
                         : Variant::FromDate(v.AsDateTime());
      break;
    default:
      Res = v;
  }
}

IDMDatasourcePtr THtSQLFileDatasource::Clone(std::span<const Variant>, bool Unidirect) {
  // The clone opens the table again from the same start position, with its own tokenizer, columns
  // and rows; only the stream object is shared.
  return std::make_shared<THtSQLFileDatasource>(
      OpenSQLFileTable(FSQL->Stream(), FSQL->StartPos(), FSQL->FTableName, Unidirect));
}

}  // namespace ht
