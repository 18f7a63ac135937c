// An HTML table read as a table: THtmlDatasource presents each row ("tr" children
// of the table and of its "thead", "tbody" and "tfoot" sections, so the rows of a
// nested table stay its own) as a row and each cell ("td", "th") as a column named
// by letters: column 0 is "_row" (the row's index from 0), column k the k-th
// column slot ("A", "B", ...). A cell with colspan n covers n slots (at most
// 1,000; anything but a whole number counts as 1); a covered slot reads as Null.
// A cell reads as its inner text, non-breaking spaces turned into spaces, trimmed.
//
// The source over a whole page reaches its tables through Clone: AParams[0] (0
// without arguments) is the index of the table in document order. A page without
// tables raises "No tables found in HTML"; an index outside the tables raises
// "Table index %d is out of range 0..%d".
#pragma once

#include <memory>
#include <vector>

#include "sql/schema/row_source.h"

namespace ht {

class THtNode;
class THtmlNode;

class THtmlDatasource : public IDMDatasource {
 public:
  // The rows of AHtml (a table, or a page whose tables Clone reaches). The source
  // and its clones share the tree.
  explicit THtmlDatasource(std::shared_ptr<THtNode> AHtml);
  // A page parsed from bytes (decoded as a document loads them).
  static std::shared_ptr<THtmlDatasource> CreateFromBytes(std::string_view Bytes);

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FRow >= RowCount(); }
  void First() override { FRow = 0; }
  bool Next() override;
  int32_t FieldCount() override { return FColumns + 1; }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override { return Index == 0 ? ftInteger : ftString; }
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  // Leaves Res as it is.
  void GetFunctionValue(int32_t, std::span<const Variant>, Variant&) override {}
  int32_t RecordCount() override { return RowCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override { FRow = ARow; }
  void AddAllFields() override {}

  static constexpr int32_t kMaxColSpan = 1000;

 private:
  int32_t RowCount() const { return int32_t(FRows.size()); }
  void CollectRows(THtNode* ANode, int32_t Depth);

  std::shared_ptr<THtNode> FHtml;
  std::vector<THtNode*> FRows;
  // Per row, for each column slot, the cell node starting there (null: covered).
  std::vector<std::vector<THtNode*>> FCellIndices;
  int32_t FRow = 0;
  int32_t FColumns = 0;
};

}  // namespace ht
