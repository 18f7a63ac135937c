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
//
// THtJSONDatasource over JSON text reads its rows and plain column paths (names,
// "@name" at the end) straight from the text, without building the tree: a first
// walk finds each row's place in the text, and each row is read when it is reached.
// What it cannot read so (other row paths, column paths with conditions, "//" or
// "..", a cell that needs inner markup, documents whose tree is shaped otherwise)
// it reads from the tree of the text, built when first needed (plain column paths
// then walk the tree's children without an XPath query): the rows and values are
// always those of the tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/html/html_parser.h"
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

 protected:
  struct Field {
    String Name;
    int32_t AttrIndex = 0;
    bool IsAttr = true;
    String XPathName;  // empty for attribute columns
  };
  // No rows yet (for a derived source that finds its own).
  THtXMLDatasource() = default;
  // A clone over the same rows (they never change once found).
  THtXMLDatasource(const THtXMLDatasource& ASource);
  int32_t RowCount() const { return FRowCount; }
  // The rows AXPath matches in FXML (the children of its node when empty).
  void FindRows(const String& AXPath);
  // Found := the name of the first attribute whose name is Name in any case, in
  // the first row that has one (a row's attributes in their list's order).
  virtual bool FindAttrName(const String& Name, String& Found);
  // The attribute names of the first row, in their list's order.
  virtual std::vector<String> FirstRowAttrNames();
  // The value of path column F for row node ARow.
  static void TreeValue(THtNode& ARow, const Field& F, Variant& Res);

  std::shared_ptr<THtXMLNode> FXML;
  String FXPathString;
  std::shared_ptr<const std::vector<THtNode*>> FRows;
  int32_t FRowCount = 0;
  std::vector<Field> FFields;
  int32_t FRow = 0;
};

class TJSONRowText;

class THtJSONDatasource : public THtXMLDatasource {
 public:
  // Over a tree read from JSON (no reading from the text).
  using THtXMLDatasource::THtXMLDatasource;
  ~THtJSONDatasource() override;
  // Over JSON text, which the source keeps: the rows the tree of the text would
  // give, with the values it would give; JSON errors are raised here, as reading
  // the tree raises them.
  static std::shared_ptr<THtJSONDatasource> CreatefromJSON(String JSON, const String& AXPath = {});
  // Over JSON bytes, read as THtXMLNode::LoadFromJSONBytes reads them.
  static std::shared_ptr<THtJSONDatasource> CreatefromJSONBytes(
      std::string Bytes, const String& AXPath = {},
      THtmlEncoding AEncoding = THtmlEncoding::heDefault);
  // Over the bytes of a JSON file.
  static std::shared_ptr<THtJSONDatasource> CreatefromFile(const String& AFileName,
                                                           const String& AXPath = {});

  int32_t FindField(const String& Name) override;
  void GetFieldValue(int32_t Index, Variant& Res) override;
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;

  // Whether rows and plain columns are read from the text now (false once the
  // source went over to the tree, and for a source made over a tree).
  bool ReadsText() const { return FText != nullptr && !FTreeMode; }
  // Goes over to the tree of the text (for tests that compare both roads).
  void UseTree();

 protected:
  bool FindAttrName(const String& Name, String& Found) override;
  std::vector<String> FirstRowAttrNames() override;

 private:
  class TRowCache;
  THtJSONDatasource(std::shared_ptr<TJSONRowText> AText, const String& AXPath);
  THtJSONDatasource(const THtJSONDatasource& ASource);

  std::shared_ptr<TJSONRowText> FText;  // null for a source over a tree
  bool FTreeMode = false;
  std::shared_ptr<TRowCache> FCache;  // this source's own (never shared)
};

}  // namespace ht
