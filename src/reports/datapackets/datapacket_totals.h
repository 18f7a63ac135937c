// Totals and groups of a data packet table.
//
// TTotalList walks the rows of a loaded packet, accumulates per-column statistics
// (per group of rows sharing the values of the group columns, and over all rows)
// and inserts the total rows into the rows themselves, so that the table generator
// writes them like other rows. What the inserted rows look like (the form that
// other consumers of a packet, such as charts, rely on):
//
//   <R class="total" NAME="Итого" AMOUNT="1234.5"/>      end totals, level 1
//   <R class="total2" AMOUNT="..."/>                        level 2 ("total2" kinds), ...
//   <R class="total" type="group_totals" .../>              after each group's rows
//   <R class="total_all" .../>                              the last row of alltotals="true"
//
// So every total row has a "class" beginning with "total"; group total rows also
// carry type="group_totals". Values are numbers written with "0.####" under the
// process FormatSettings (a decimal comma where the settings say so), times as
// TimeToStr, and kinds that are not statistics as their own text (a caption).
//
// Markup that drives it: metadata "group" (comma-separated group columns),
// "totals" ("false": no end totals), "alltotals" ("true"), "totaltypes" (count only
// rows whose TYPE equals it); field "total", "total2", "total3"..., "total_all",
// "action" (a "%" value switches totals on), "precision", "correctsum" ("1"),
// "visible". Kinds: "sum", "max", "min", "avg", "count(*)", "count(distinct)"
// (over all rows counted so far, not per group); a text beginning with "=" gives 0;
// any other text is printed as written.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class TDatapacketProcessor;

// The statistics of one column in one accumulator.
struct TTotalRec {
  // A value of the column was not a number: the column is not counted any more.
  bool Incorrect = false;
  // 1 when the column holds times ("1:30").
  int32_t ColType = 0;
  // A value was counted: vMax and vMin hold values of the column.
  bool HasValue = false;
  double vMax = 0;
  double vMin = 0;
  double vSum = 0;
  double vAvg = 0;  // not used
  // Sum of the values rounded one by one to the field's precision.
  double vRoundSum = 0;
  // The distinct non-empty texts, lower-cased (all-rows accumulator only).
  std::unordered_set<String> List;
};

// One record per field.
class TTotalRecs {
 public:
  TTotalRec& GetRec(int32_t Index) { return FRecs[size_t(Index)]; }
  const TTotalRec& GetRec(int32_t Index) const { return FRecs[size_t(Index)]; }
  // Appends ALength new records.
  void SetLength(int32_t ALength) { FRecs.resize(FRecs.size() + size_t(ALength)); }
  void Clear() { FRecs.clear(); }
  int32_t Count() const { return int32_t(FRecs.size()); }

 private:
  std::vector<TTotalRec> FRecs;
};

class TTotalList {
 public:
  // ADP supplies the field values of rows (its FieldValue) and may be nullptr: then
  // a column's value is the row attribute named by the field's "name" (else its
  // lower-cased name).
  explicit TTotalList(TDatapacketProcessor* ADP = nullptr);
  TTotalList(const TTotalList&) = delete;
  TTotalList& operator=(const TTotalList&) = delete;

  // Accumulates over the rows of ARows (the children) and inserts the total rows:
  // group totals after each group (before it with HeaderTotals), end totals, and
  // the all-rows totals. AFields holds the "field" elements, AMeta the metadata
  // element; ATotalNode (optional) receives a copy of every total value written.
  // Nothing happens without rows or when no field asks for totals.
  void Calculate(THtXMLNode* AFields, THtXMLNode* ARows, THtXMLNode* AMeta,
                 THtXMLNode* ATotalNode, const std::vector<String>* AGroupCols,
                 bool HeaderTotals);

  // The statistic of a kind for the column FieldIndex in the accumulator the last
  // total rows were written from ("count(distinct)": over all rows); 0 for any
  // other kind.
  double TotalValue(int32_t FieldIndex, StringView TotalType) const;
  // TotalValue as FloatToStr (or TimeToStr for a time column) for the six kinds;
  // the text itself for any other kind.
  String TotalStringValue(int32_t FieldIndex, StringView TotalType) const;
  // TotalValue of the field whose name equals FieldName upper-cased (else as
  // written); 0 when there is none. Cell expressions call it as
  // totals(field, kind).
  double Totals(StringView FieldName, StringView TotalType) const;

  bool HasTotals() const { return FHasTotals; }
  // Rows counted in the current group / over all rows.
  int32_t Count() const { return FCount; }
  int32_t AllCount() const { return FAllCount; }

 private:
  TTotalRecs GRecs;
  TTotalRecs AllRecs;
  TTotalRecs* XRecs = &GRecs;
  THtXMLNode* Fields = nullptr;
  THtXMLNode* Rows = nullptr;
  THtXMLNode* TotalNode = nullptr;
  THtXMLNode* Meta = nullptr;
  int32_t FCount = 0;
  int32_t FAllCount = 0;
  std::vector<String> LGroupCols;
  bool FHasTotals = false;
  bool FirstRow = true;
  TDatapacketProcessor* DP = nullptr;

  // The rows while totals are inserted (committed to Rows at the end).
  std::vector<THtXMLNode*> FOrder;
  std::vector<std::unique_ptr<THtXMLNode>> FNewRows;
  std::vector<THtXMLNode*> FFieldNodes;
  std::vector<int32_t> FPrecision;  // -1: none

  String Value(THtXMLNode* Row, int32_t FieldIndex) const;
  String GroupKey(int32_t Index) const;
  void CountRow(THtXMLNode* Row);
  void ResetGroup();
  int32_t InsertTotals(size_t P, StringView KindAttr, StringView RowType);
  String KindValue(int32_t FieldIndex, const String& Kind) const;
};

}  // namespace ht
