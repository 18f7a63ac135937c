// SQL scripts of CREATE TABLE and INSERT statements read as tables.
//
// THtSQLFile reads the rows that the INSERT statements of one table
// (FTableName) give, block by block over the text reader of sql_text_file.h and
// the SQL tokenizer. A CREATE TABLE of that table declares column types (a type
// that does not parse leaves the column a string); an INSERT names its columns
// (in any order: each value goes to its column) or, without a list, fills the
// declared columns in order; one INSERT may give several parenthesised rows.
// Values are the tokens' texts (a signed number keeps its sign), the word null is
// Null. Statements of other tables are skipped.
//
// Errors (ESQLException, with the tokenizer's position): "into expected" for an
// INSERT at the end of the text, "Table name expected", the tokenizer's
// "expected" error for a missing "(" or "values", and "Number of values do not
// match number of fields" for a value past the column list.
//
// THtSQLFileDatasource presents one table of a script; values are converted by
// the column's declared type.
#pragma once

#include <memory>
#include <vector>

#include "sql/language/sql_tokenizer.h"
#include "sql/schema/row_source.h"
#include "sql/sources/sql_text_file.h"

namespace ht {

class THtSQLFile : public THtTextFile {
 public:
  THtSQLFile();
  ~THtSQLFile() override;
  // The first block again, a new tokenizer, an empty row store.
  void Restart() override;
  // Reads the next row of FTableName into the row store; false at the end.
  bool Next();
  // FRow := 0; in read-once mode the script is read again up to its first row.
  void First();
  // Lists the INSERT targets of the whole script into Tables (sorted, any case).
  void ScanTables();
  // Nothing more to read.
  bool AtEnd() const { return FAtEnd; }

  String FTableName;
  std::vector<TSQLField> FFields;
  std::vector<String> Tables;
  bool Unidirect = false;
  std::unique_ptr<THtSQLData> Data;

 private:
  // The next token that is neither space nor comment, refilling the text first
  // when it runs short; false at the end of the script.
  bool Tok();
  // Like Tok, but puts the token back unless Accept says it is wanted.
  template <class F>
  bool PeekTok(F&& Accept);
  void Refill();
  void ScanCreate();
  // The index of the field of that name, appended when absent.
  int32_t FieldIndex(const String& Name, size_t Position);
  bool IsWord(const char16_t* Word) const;
  bool IsText(const char16_t* Text) const;

  std::unique_ptr<TSQLTokenizer> FTokenizer;
  int32_t FRow = -1;
  std::vector<int32_t> FIndices;
  bool FMultiValues = false;
  bool FAtEnd = false;
};

class THtSQLFileDatasource : public IDMDatasource {
 public:
  // ASQL has read its first row.
  explicit THtSQLFileDatasource(std::shared_ptr<THtSQLFile> ASQL);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FRow < 0 || FRow >= FSQL->Data->RowCount(); }
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return int32_t(FSQL->FFields.size()); }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t Index) override;
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return FSQL->Data->RowCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  // The same table read again by a reader of its own (AParams not used).
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override { FRow = ARow; }
  void AddAllFields() override {}

  THtSQLFile& SQL() { return *FSQL; }

 private:
  std::shared_ptr<THtSQLFile> FSQL;
  int32_t FRow = 0;
  int32_t FRowNum = 0;
};

// A reader of table ATableName over the stream (from AStart), its first row read.
std::shared_ptr<THtSQLFile> OpenSQLFileTable(std::shared_ptr<std::istream> AStream, int64_t AStart,
                                             const String& ATableName, bool Unidirect);

}  // namespace ht
