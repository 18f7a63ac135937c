// Row sources over node trees: THtXMLDatasource reads an XML tree (and
// THtJSONDatasource a tree read from JSON) as a table. Each row is one node: the
// nodes a row path matches, or the children of the tree's node without one.
// Each column is an attribute of the row node or a path relative to it:
//   "nmID"                      the row's attribute (any case; FieldName then
//                               reports the data's own spelling)
//   "dimensions/@length"        the value at the end of an attribute path
//   "sizes/object/skus/value"   the inner markup of every match, joined by ", "
//   "/sizes"                    the same for a path read from the row node
// Values are text or Null. Clones share the tree.
#pragma once

#include <memory>
#include <vector>

#include "sql/schema/row_source.h"

namespace ht {

class THtNode;
class THtXMLNode;
class IHtNodeList;

class THtXMLDatasource : public IDMDatasource {
 public:
  // AXML is shared: the source and its clones keep it alive. A tree the caller
  // owns goes in through UnownedTree.
  THtXMLDatasource(std::shared_ptr<THtXMLNode> AXML, const String& AXPath = {});
  // A shared pointer to a tree that stays the caller's (never freed here).
  static std::shared_ptr<THtXMLNode> UnownedTree(THtXMLNode* AXML);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FRow >= RowCount(); }
  void First() override { FRow = 0; }
  bool Next() override;
  int32_t FieldCount() override { return int32_t(FFields.size()); }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t) override { return ftString; }
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return RowCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  // Over the same tree, from row 0; a first parameter is another row path.
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override { FRow = ARow; }
  void AddAllFields() override;

  const String& XPathString() const { return FXPathString; }

 private:
  struct Field {
    String Name;
    int32_t AttrIndex = 0;
    bool IsAttr = true;
    String XPathName;  // empty for attribute columns
  };
  // A clone over the same rows (they never change once found).
  THtXMLDatasource(const THtXMLDatasource& ASource);
  int32_t RowCount() const { return int32_t(FRows->size()); }

  std::shared_ptr<THtXMLNode> FXML;
  String FXPathString;
  std::shared_ptr<const std::vector<THtNode*>> FRows;
  std::vector<Field> FFields;
  int32_t FRow = 0;
};

class THtJSONDatasource : public THtXMLDatasource {
 public:
  using THtXMLDatasource::THtXMLDatasource;
  // The JSON text read into a tree the source owns.
  static std::shared_ptr<THtJSONDatasource> CreatefromJSON(String JSON, const String& AXPath = {});
  // The JSON file read into a tree the source owns.
  static std::shared_ptr<THtJSONDatasource> CreatefromFile(const String& AFileName,
                                                           const String& AXPath = {});
};

}  // namespace ht
