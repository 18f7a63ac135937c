// A folder listing read as a table: THtSQLFileListDatasource lists the entries of
// the folder part of a mask whose names match its name part ("*" and "?"; "*.*"
// matches every name), in name order, without "." and "..". Symbolic links are
// listed as links and never followed.
//
// Columns: "Name", "FullName" (the folder, one "/", the name), "Path" (the folder
// with its trailing "/"), "Ext" (the extension with its point), "Size" (bytes),
// "Created" and "Modified" (both the modification time, local time), and
// "IsDirectory". The listing cannot be repositioned: Row is 0, SetRow does
// nothing, RecordCount is 1.
//
// Clone(AParams) lists AParams[0]. A confined listing (a folder schema's
// "directory") lists only inside its folder: a mask with a "/" or "..", or an
// absolute one, lists nothing, and no argument lists the whole folder.
#pragma once

#include <vector>

#include "core/base/datetime.h"
#include "sql/schema/row_source.h"

namespace ht {

class THtSQLFileListDatasource : public IDMDatasource {
 public:
  explicit THtSQLFileListDatasource(const String& AMask);
  // A listing confined to AFolder (with or without its trailing "/"); AMask is a
  // name mask inside it.
  static std::shared_ptr<THtSQLFileListDatasource> Confined(const String& AFolder,
                                                            const String& AMask);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FEof; }
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return 8; }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return 1; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return 0; }
  void SetRow(int32_t) override {}
  void AddAllFields() override {}

 private:
  struct Entry {
    String Name;
    int64_t Size = 0;
    TDateTime Modified = 0;
    bool IsDirectory = false;
  };
  THtSQLFileListDatasource() = default;

  String FPath;  // with its trailing "/"
  String FMask;
  String FConfinedTo;  // empty unless confined
  bool FNothing = false;
  std::vector<Entry> FEntries;
  size_t FIndex = 0;
  bool FEof = true;
  bool FBof = true;
};

}  // namespace ht
