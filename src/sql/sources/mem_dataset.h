// THtVirtualMemDataset: a data set whose records are arrays of variants held in
// memory. Fields are defined before opening; records are added with Append,
// SetValue and Post, then read through the DataSet cursor. Bookmarks are the
// 4-byte record index.
#pragma once

#include <vector>

#include "sql/schema/dm_provider.h"

namespace ht {

class THtVirtualMemDataset : public DataSet {
 public:
  struct FieldDef {
    String Name;
    String DisplayName;
    TFieldType DataType = ftUnknown;
    int32_t Size = 0;
  };

  // Adds a field definition; fields may be defined while the set is closed.
  void AddField(const String& AName, TFieldType AType, int32_t ASize = 0,
                const String& ADisplayName = {});
  // The first definition named AName (any case), nullptr when none.
  const FieldDef* FindFieldDef(StringView AName) const;
  // Drops every field definition and record; the set is closed.
  void Clear();
  // Appends a whole record (values by field position; shorter reads Null).
  void AppendRecord(std::vector<Variant> AValues);

  int32_t FieldCount() const override { return int32_t(FFields.size()); }
  String FieldName(int32_t Index) const override { return Def(Index).Name; }
  String FieldDisplayName(int32_t Index) const override;
  TFieldType FieldType(int32_t Index) const override { return Def(Index).DataType; }
  int32_t FieldSize(int32_t Index) const override { return Def(Index).Size; }
  bool Active() const override { return FActive; }
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() const override { return FEof; }
  bool Bof() const override { return FBof; }
  int32_t RecNo() const override;
  Variant Value(int32_t Index) const override;
  int32_t RecordCount() const override { return int32_t(FRecords.size()); }
  void SetRecNo(int32_t n) override;
  void GotoBookmark(std::span<const uint8_t> ABookmark) override;
  void Append() override;
  void SetValue(int32_t Index, const Variant& AValue) override;
  void Post() override;
  void Cancel() override;

  // The stored record (values shared, not copied); raises for a bad index.
  const std::vector<Variant>& Record(int32_t AIndex) const;

 private:
  const FieldDef& Def(int32_t Index) const;
  void CheckActive() const;

  std::vector<FieldDef> FFields;
  std::vector<std::vector<Variant>> FRecords;
  std::vector<Variant> FPending;
  bool FActive = false, FInserting = false, FBof = true, FEof = true;
  int32_t FCur = 0;
};

}  // namespace ht
