/*
 * Adds total rows to the rows of a loaded packet in one walk. Calculate resolves the fields and
 * their precision, copies the row pointers into a working order and passes the rows that fit the
 * type filter to CountRow, which updates the records of the current group and those of all rows.
 * When the group key changes, and again at the end, InsertTotals turns the records behind XRecs
 * into new rows of the working order. The packet's own child list is replaced only after the last
 * insertion.
 */
#include "reports/datapackets/datapacket_totals.h"

#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "reports/datapackets/datapacket.h"

namespace ht {

namespace {

bool IsKind(StringView k) {
  return k == u"sum" || k == u"max" || k == u"min" || k == u"avg" || k == u"count(*)" ||
         k == u"count(distinct)";
}

// "0." followed by Precision "#" ("0" for none).
String PrecisionFormat(int32_t Precision) {
  String f = u"0";
  if (Precision > 0) f += u'.';
  for (int32_t i = 0; i < Precision && i < 18; ++i) f += u'#';
  return f;
}

// Rounds by formatting and reading back, so the result agrees with the text that InsertTotals
// writes into a corrected row.
double RoundToPrecision(double v, int32_t Precision) {
  return iStrToFloat(FormatFloat(PrecisionFormat(Precision), v));
}

// Lets two sums be compared as integers at four decimals, so that binary noise is no difference:
// 0.30000000000000004 and 0.3 both give 3000.
int64_t TenThousandths(double v) {
  return int64_t(RoundHalfEven(v * 10000.0));
}

}  // namespace

TTotalList::TTotalList(TDatapacketProcessor* ADP) : DP(ADP) {}

String TTotalList::Value(THtXMLNode* Row, int32_t FieldIndex) const {
  if (DP && FieldIndex < DP->FieldCount()) return DP->FieldValue(Row, FieldIndex);
  return DatapacketRowAttr(Row, FFieldNodes[size_t(FieldIndex)]->GetAttribute(u"name"));
}

String TTotalList::GroupKey(int32_t Index) const {
  if (Index == -1) Index = 0;
  if (Index < 0 || size_t(Index) >= FOrder.size()) return {};
  String key;
  for (size_t i = 0; i < LGroupCols.size(); ++i) {
    if (i) key += u'|';
    key += DatapacketRowAttr(FOrder[size_t(Index)], LGroupCols[i]);
  }
  return key;
}

// SetLength appends records, so Clear must come first. AllRecs and FAllCount are left alone, as
// they run over all groups.
void TTotalList::ResetGroup() {
  GRecs.Clear();
  GRecs.SetLength(int32_t(FFieldNodes.size()));
  FirstRow = true;
  FCount = 0;
}

// Adds one row to the group's records and to the all-rows records in one pass. Text with a colon
// is read as a time, other text as a number.
void TTotalList::CountRow(THtXMLNode* Row) {
  for (int32_t f = 0; f < int32_t(FFieldNodes.size()); ++f) {
    const String text = Trim(Value(Row, f));
    TTotalRec& all = AllRecs.GetRec(f);
    if (!text.empty()) all.List.insert(UnicodeLower(text));
    TTotalRec& g = GRecs.GetRec(f);
    // The flag sits in the group's record: after one non-numeric text the column is skipped until
    // ResetGroup, while its distinct texts are still collected above.
    if (g.Incorrect || text.empty()) continue;
    double value = 0, rounded = 0;
    if (text.find(u':') == String::npos) {
      const Char c = text[0];
      if (!(c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))) {
        g.Incorrect = true;
        continue;
      }
      value = iStrToFloat(text);
      rounded = FPrecision[size_t(f)] >= 0 ? RoundToPrecision(value, FPrecision[size_t(f)]) : value;
    } else {
      TDateTime t = 0;
      if (text.size() > 8 || !(text[0] >= u'0' && text[0] <= u'9') || !TryStrToTime(text, t)) {
        g.Incorrect = true;
        continue;
      }
      value = rounded = t;
      g.ColType = 1;
      all.ColType = 1;
    }
    // The first value of the column starts its maximum and minimum (a first row
    // without a value in the column does not make them 0).
    auto add = [&](TTotalRec& r) {
      if (!r.HasValue || value > r.vMax) r.vMax = value;
      if (!r.HasValue || value < r.vMin) r.vMin = value;
      r.HasValue = true;
      r.vRoundSum += rounded;
      r.vSum += value;
    };
    add(g);
    add(all);
  }
  ++FCount;
  ++FAllCount;
  FirstRow = false;
}

double TTotalList::TotalValue(int32_t FieldIndex, StringView TotalType) const {
  if (FieldIndex < 0 || FieldIndex >= XRecs->Count()) return 0;
  const TTotalRec& r = XRecs->GetRec(FieldIndex);
  if (TotalType == u"sum") return r.vSum;
  if (TotalType == u"max") return r.vMax;
  if (TotalType == u"min") return r.vMin;
  // The divisor is the number of counted rows, not of values: 10 and 20 in three rows give 10.
  if (TotalType == u"avg") return FCount > 0 ? r.vSum / FCount : 0;
  if (TotalType == u"count(*)") return FCount;
  if (TotalType == u"count(distinct)")
    return FieldIndex < AllRecs.Count() ? double(AllRecs.GetRec(FieldIndex).List.size()) : 0;
  return 0;
}

String TTotalList::TotalStringValue(int32_t FieldIndex, StringView TotalType) const {
  if (!IsKind(TotalType)) return String(TotalType);
  const double v = TotalValue(FieldIndex, TotalType);
  if (FieldIndex >= 0 && FieldIndex < XRecs->Count() && XRecs->GetRec(FieldIndex).ColType == 1)
    return TimeToStr(v);
  return FloatToStr(v);
}

double TTotalList::Totals(StringView FieldName, StringView TotalType) const {
  const String upper = UnicodeUpper(FieldName);
  for (int32_t i = 0; i < int32_t(FFieldNodes.size()); ++i)
    if (FFieldNodes[size_t(i)]->GetAttribute(u"name") == upper) return TotalValue(i, TotalType);
  for (int32_t i = 0; i < int32_t(FFieldNodes.size()); ++i)
    if (FFieldNodes[size_t(i)]->GetAttribute(u"name") == FieldName)
      return TotalValue(i, TotalType);
  return 0;
}

String TTotalList::KindValue(int32_t FieldIndex, const String& Kind) const {
  if (!Kind.empty() && Kind[0] == u'=') return u"0";
  if (!IsKind(Kind)) return Kind;
  const double v = TotalValue(FieldIndex, Kind);
  if (XRecs->GetRec(FieldIndex).ColType == 1 && Kind != u"count(*)" &&
      Kind != u"count(distinct)")
    return TimeToStr(v);
  return FormatFloat(u"0.####", v);
}

// Inserts one row per total level at position P of FOrder and returns how many, which Calculate
// uses to move its index. At the end of the rows it first settles the sums of visible fields with
// a precision.
int32_t TTotalList::InsertTotals(size_t P, StringView KindAttr, StringView RowType) {
  const int32_t n = int32_t(FFieldNodes.size());
  if (P == FOrder.size()) {
    for (int32_t f = 0; f < n; ++f) {
      THtXMLNode* field = FFieldNodes[size_t(f)];
      if (field->GetAttribute(u"visible") == u"false" || FPrecision[size_t(f)] < 0) continue;
      TTotalRec& r = XRecs->GetRec(f);
      // Without correctsum the total is the sum of the rounded values, so it agrees with the
      // rounded cells.
      if (field->GetAttribute(u"correctsum") != u"1") {
        r.vSum = r.vRoundSum;
        continue;
      }
      // Here a row is changed to fit the total. With precision 0 and three values of 1.4, the sum
      // 4.2 rounds to 4, but the rounded values add up to 3. The last non-zero value becomes 1.4 +
      // 1 = 2.4, written as 2, and 1 + 1 + 2 makes 4.
      const int32_t prec = FPrecision[size_t(f)];
      const double roundedSum = RoundToPrecision(r.vSum, prec);
      if (TenThousandths(roundedSum) == TenThousandths(r.vRoundSum)) continue;
      for (size_t i = FOrder.size(); i-- > 0;) {
        const String text = Trim(Value(FOrder[i], f));
        if (text.empty() || text.find(u':') != String::npos) continue;
        const double v = iStrToFloat(text);
        if (v == 0) continue;
        const String name = field->GetAttribute(u"name");
        const String fixed = FormatFloat(PrecisionFormat(prec), v + (roundedSum - r.vRoundSum));
        if (FOrder[i]->HasAttribute(name) || !FOrder[i]->HasAttribute(AsciiLower(name)))
          FOrder[i]->SetAttr(name, fixed);
        else
          FOrder[i]->SetAttr(AsciiLower(name), fixed);
        break;
      }
    }
  }
  int32_t level = 1;
  for (;; ++level) {
    const String levelAttr = level == 1 ? String(u"total") : u"total" + IntToStr(level);
    bool any = false;
    for (THtXMLNode* field : FFieldNodes)
      if (!field->GetAttribute(levelAttr).empty()) {
        any = true;
        break;
      }
    // The first level that no field asks for ends the search, so a "total3" without any "total2"
    // is not reached.
    if (!any) break;
    auto row = std::make_unique<THtXMLNode>();
    row->SetTag(u"R");
    row->TagType = THTMLTokenType::htIdent;
    row->SetAttr(u"class", levelAttr);
    if (!RowType.empty()) row->SetAttr(u"type", RowType);
    for (int32_t f = 0; f < n; ++f) {
      THtXMLNode* field = FFieldNodes[size_t(f)];
      String kind;
      if (!KindAttr.empty()) kind = field->GetAttribute(KindAttr);
      if (kind.empty()) kind = field->GetAttribute(levelAttr);
      if (kind.empty()) continue;
      const String value = KindValue(f, kind);
      const String name = field->GetAttribute(u"name");
      if (name.empty()) continue;
      row->SetAttr(name, value);
      if (TotalNode) TotalNode->SetAttr(name, value);
    }
    // FOrder only points to the row; FNewRows owns it until Calculate hands it to Rows.
    FOrder.insert(FOrder.begin() + std::ptrdiff_t(P), row.get());
    FNewRows.push_back(std::move(row));
    ++P;
  }
  return level - 1;
}

void TTotalList::Calculate(THtXMLNode* AFields, THtXMLNode* ARows, THtXMLNode* AMeta,
                           THtXMLNode* ATotalNode, const std::vector<String>* AGroupCols,
                           bool HeaderTotals) {
  Fields = AFields;
  Rows = ARows;
  Meta = AMeta;
  FFieldNodes.clear();
  FPrecision.clear();
  FHasTotals = false;
  if (Fields)
    for (int32_t i = 0; i < Fields->Count(); ++i) {
      THtXMLNode* f = Fields->GetNode(i);
      if (!f || f->Tag().empty()) continue;
      FFieldNodes.push_back(f);
      // -1 leaves the column unrounded. A "precision" attribute that is not an integer counts as
      // 0, and larger values are cut to 18, the most digits PrecisionFormat writes.
      int32_t prec = -1;
      if (DP && FFieldNodes.size() <= DP->FieldDesc.size()) {
        const TDatapacketFieldDesc& d = DP->FieldDesc[FFieldNodes.size() - 1];
        if (d.HasPrecision) prec = d.Precision;
      } else if (!f->GetAttribute(u"precision").empty()) {
        if (!TryStrToInt(Trim(f->GetAttribute(u"precision")), prec)) prec = 0;
      }
      if (prec > 18) prec = 18;
      FPrecision.push_back(prec);
      if (!f->GetAttribute(u"total").empty() || StrStartsWith(f->GetAttribute(u"action"), u"%"))
        FHasTotals = true;
    }
  LGroupCols.clear();
  if (AGroupCols) LGroupCols = *AGroupCols;
  FirstRow = true;
  GRecs.Clear();
  AllRecs.Clear();
  GRecs.SetLength(int32_t(FFieldNodes.size()));
  AllRecs.SetLength(int32_t(FFieldNodes.size()));
  XRecs = &GRecs;
  FCount = FAllCount = 0;
  if (!Rows || !FHasTotals) return;

  TotalNode = ATotalNode;
  const String T = Meta ? Meta->GetAttribute(u"totaltypes") : String();
  FOrder.clear();
  FNewRows.clear();
  for (int32_t i = 0; i < Rows->Count(); ++i) FOrder.push_back(Rows->GetNode(i));
  size_t groupStart = 0;
  String lastKey;
  const bool groups = !LGroupCols.empty();
  for (size_t i = 0; i < FOrder.size(); ++i) {
    if (groups) {
      const String key = GroupKey(int32_t(i));
      if (key != lastKey) {
        lastKey = key;
        if (i > 0) {
          // The inserted rows push the current row on by their number: with one level and i = 3,
          // the total row lands at 3 and the row to count is now at 4. Header totals go in before
          // i too, so the same step holds for them.
          i += size_t(InsertTotals(HeaderTotals ? groupStart : i, u"", u"group_totals"));
          ResetGroup();
          groupStart = i;
        }
      }
    }
    THtXMLNode* row = FOrder[i];
    const String type = DatapacketRowAttr(row, u"TYPE");
    if (!T.empty() && type != T) continue;
    if (type != u"group") CountRow(row);
  }
  if (!Meta || Meta->GetAttribute(u"totals") != u"false") {
    if (groups) {
      InsertTotals(HeaderTotals ? groupStart : FOrder.size(), u"", u"group_totals");
      ResetGroup();
    } else {
      InsertTotals(FOrder.size(), u"", u"");
    }
  }
  if (Meta && Meta->GetAttribute(u"alltotals") == u"true") {
    // From here TotalValue reads the all-rows records, and avg divides by the number of all
    // counted rows.
    XRecs = &AllRecs;
    FCount = FAllCount;
    InsertTotals(FOrder.size(), u"total_all", u"");
    if (!FOrder.empty()) FOrder.back()->SetAttr(u"class", u"total_all");
  }
  // Commit: the new rows join the packet in their places.
  for (auto& r : FNewRows) Rows->AddNode(r.release());
  FNewRows.clear();
  DatapacketSetRows(Rows, FOrder);
  FOrder.clear();
}

}  // namespace ht
