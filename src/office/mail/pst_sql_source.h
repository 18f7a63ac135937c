// Outlook stores as SQL tables: inside a folder schema a ".pst" file opens as
// TDMVirtualSchemaOutlook, which registers one table per mail folder below the IPM
// subtree ("store.Inbox", "store.Inbox.Archive", parents before children), each a
// TOutlookFolderDatasource whose rows are the folder's messages with eleven fields.
#pragma once

#include <memory>

#include "office/mail/pst_folder.h"
#include "sql/schema/row_source.h"
#include "sql/sources/sql_file_schemas.h"

namespace ht {

class TDMVirtualSchemaOutlook : public TDMVirtualSchemaFile {
 public:
  // Opens the store over AStream, which then belongs to the store; the store's
  // errors pass out.
  TDMVirtualSchemaOutlook(std::shared_ptr<std::istream> AStream, const String& AFileName,
                          const String& ATableName);
  void RegisterDatasources(TDMVirtualSchema& ASchema) override;

  std::shared_ptr<TPSTFile> FPSTHolder;
  TPSTFile* FPSTFile = nullptr;
};

class TOutlookFolderDatasource : public IDMDatasource {
 public:
  // With AFreeAfterUse the source owns ASource.
  TOutlookFolderDatasource(TPSTFolder* ASource, bool AFreeAfterUse);
  ~TOutlookFolderDatasource() override;

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FEof; }
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return 11; }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t) override { return 0; }
  // "No outlook message found" without a current message.
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t, std::span<const Variant>, Variant&) override {}
  int32_t RecordCount() override { return 1; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t) override {}
  void AddAllFields() override {}

  TPSTFolder* FFolder;
  int32_t FRow = 0;
  bool FEof = true;
  bool FFreeAfterUse;
  std::shared_ptr<TPSTMessage> FMessage;

 private:
  void LoadMessage(uint32_t NID);
};

// Maps ".pst" to TDMVirtualSchemaOutlook in the folder schemas' registry.
void RegisterOutlookSchemaFile();
void UnregisterOutlookSchemaFile();

}  // namespace ht
