/*
 * Reads an HTML table as rows and lettered columns. The constructor walks the node it is given and
 * keeps each row with a list of slots, where a spanning cell fills its first slot and leaves the
 * others null. Moving and reading fields then only index into these lists. Clone searches the held
 * page for tables and builds a new source over the one asked for.
 */
#include "sql/sources/sql_html_table_source.h"

#include <algorithm>

#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "core/values/format.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {

bool TagIs(const THtNode* N, const char16_t* Tag) {
  return SameTextAscii(N->Tag(), Tag);
}

// The slots a cell covers: its colspan when that is a whole number, capped.
int32_t ColSpan(const THtNode* Cell) {
  // Zero and negative spans are raised to 1, so the count of extra slots in CollectRows is never
  // negative.
  int32_t n = 1;
  if (!TryStrToInt(Trim(Cell->GetAttribute(u"colspan")), n)) return 1;
  return std::clamp<int32_t>(n, 1, THtmlDatasource::kMaxColSpan);
}

// The tables below N in document order (N itself first when it is one).
void CollectTables(THtNode* N, std::vector<THtNode*>& Out, int32_t Depth = 0) {
  if (TagIs(N, u"table")) Out.push_back(N);
  if (Depth > 4096) return;
  if (THtNodeList* kids = N->ChildNodeList())
    for (THtNode* k : kids->Items()) CollectTables(k, Out, Depth + 1);
}

}  // namespace

THtmlDatasource::THtmlDatasource(std::shared_ptr<THtNode> AHtml) : FHtml(std::move(AHtml)) {
  if (FHtml) CollectRows(FHtml.get(), 0);
}

std::shared_ptr<THtmlDatasource> THtmlDatasource::CreateFromBytes(std::string_view Bytes) {
  auto page = std::make_shared<THtmlNode>();
  page->ParseBytes(Bytes);
  return std::make_shared<THtmlDatasource>(std::move(page));
}

// Only rows directly in the node or in its sections are taken, so a table nested in a cell adds
// none to the outer one.
void THtmlDatasource::CollectRows(THtNode* ANode, int32_t Depth) {
  THtNodeList* kids = ANode->ChildNodeList();
  if (!kids || Depth > 64) return;
  for (THtNode* k : kids->Items()) {
    if (TagIs(k, u"tr")) {
      std::vector<THtNode*> slots;
      if (THtNodeList* cells = k->ChildNodeList())
        for (THtNode* c : cells->Items()) {
          if (!TagIs(c, u"td") && !TagIs(c, u"th")) continue;
          const int32_t span = ColSpan(c);
          // A cell with colspan 3 followed by a plain one gives four slots, with the plain cell in
          // field 4.
          slots.push_back(c);
          slots.insert(slots.end(), size_t(span - 1), nullptr);
        }
      FColumns = std::max(FColumns, int32_t(slots.size()));
      FRows.push_back(k);
      FCellIndices.push_back(std::move(slots));
    } else if (TagIs(k, u"thead") || TagIs(k, u"tbody") || TagIs(k, u"tfoot")) {
      CollectRows(k, Depth + 1);
    }
  }
}

// Stops at RowCount(), so further calls past the end change nothing.
bool THtmlDatasource::Next() {
  if (FRow >= 0 && FRow < RowCount()) ++FRow;
  return FRow >= 0 && FRow < RowCount();
}

String THtmlDatasource::FieldName(int32_t Index) {
  return Index == 0 ? String(u"_row") : ColumnIndexToLetters(Index - 1);
}

// Field 0 is the row number, so column letters are shifted by one.
int32_t THtmlDatasource::FindField(const String& Name) {
  if (SameTextAscii(Name, u"_row")) return 0;
  const int32_t i = LettersToColumnIndex(UnicodeUpper(Name));
  return i >= 0 && i < FColumns ? i + 1 : -1;
}

void THtmlDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  Res = Variant::Null();
  if (FRow < 0 || FRow >= RowCount() || Index < 0) return;
  if (Index == 0) {
    Res = Variant(FRow);
    return;
  }
  const std::vector<THtNode*>& slots = FCellIndices[size_t(FRow)];
  // Null for a slot covered by a span and for a row shorter than the widest one.
  if (size_t(Index - 1) >= slots.size() || !slots[size_t(Index - 1)]) return;
  THtNode* cell = slots[size_t(Index - 1)];
  String text;
  if (auto* h = dynamic_cast<THtmlNode*>(cell))
    text = h->InnerText();
  else
    text = cell->TextContent();
  // No-break spaces become plain ones before trimming.
  for (Char& c : text)
    if (c == 0x00A0) c = u' ';
  Res = Variant(Trim(text));
}

IDMDatasourcePtr THtmlDatasource::Clone(std::span<const Variant> AParams, bool) {
  std::vector<THtNode*> tables;
  if (FHtml) CollectTables(FHtml.get(), tables);
  if (tables.empty()) throw ESQLException(u"No tables found in HTML");
  // A missing, empty or null argument picks the first table; a nested table counts after the one
  // around it.
  const int32_t index = AParams.empty() || AParams[0].IsEmptyOrNull() ? 0 : AParams[0].AsInteger();
  if (index < 0 || size_t(index) >= tables.size())
    throw ESQLException(
        Format(u"Table index %d is out of range 0..%d", {index, int32_t(tables.size()) - 1}));
  // The clone reads one table and keeps the whole page alive.
  return std::make_shared<THtmlDatasource>(std::shared_ptr<THtNode>(FHtml, tables[size_t(index)]));
}

}  // namespace ht
