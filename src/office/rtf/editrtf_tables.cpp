// Tables of the editor's RTF import. While reading, each row keeps one row definition
// paragraph, appended to the paragraphs when the row starts (so before its cells),
// which collects the cell definitions; while writing, the column grid of the
// converter's reader (TOfficeTable) is built from the right edges of all rows, and
// the rows are written with the paragraphs of their cells.
#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/values/number_text.h"
#include "office/rtf/editrtf_parser.h"
#include "office/rtf/rtf_tables.h"

namespace ht::editrtf {

void TRTFParser::StartRow() {
  if (FRowPara) return;
  auto row = std::make_unique<TRTFPara>();
  row->IsRow = true;
  row->Style = std::make_unique<TRTFState>();
  row->Style->InTable = true;
  FRowPara = row.get();
  FParas.push_back(std::move(row));
}

TRTFCellProp* TRTFParser::CurrentCell() {
  if (!FRowPara || FCellIndex >= kMaxRowCells) return nullptr;
  std::vector<TRTFCellProp>& cells = FRowPara->Row;
  if (cells.size() <= size_t(FCellIndex)) cells.resize(size_t(FCellIndex) + 1);
  return &cells[size_t(FCellIndex)];
}

bool TRTFParser::TableWord(StringView Name, int64_t Param) {
  const int64_t p = std::clamp<int64_t>(Param, INT32_MIN, INT32_MAX);
  if (Name == u"trowd") {
    FInTRowd = true;
    FCellIndex = 0;
    StartRow();
  } else if (Name == u"intbl") {
    FState->InTable = true;
    StartRow();
  } else if (Name == u"cell") {
    FState->IsCellEnd = true;
    FlushText();
    NewPara();
  } else if (Name == u"row") {
    FRowPara = nullptr;
    FState->IsRowEnd = true;
    NewPara();
    FState->InTable = false;
    FInTRowd = false;
  } else if (Name == u"cellx") {
    if (TRTFCellProp* c = CurrentCell()) c->ColPos = double(TwipsToPixels(p));
    if (FRowPara && FCellIndex < kMaxRowCells) ++FCellIndex;
  } else if (Name == u"clwWidth") {
    if (TRTFCellProp* c = CurrentCell()) c->Width = double(p);
  } else if (Name == u"clftsWidth") {
    if (TRTFCellProp* c = CurrentCell()) c->WidthUnit = int32_t(p);
  } else if (Name == u"clvmrg") {
    if (TRTFCellProp* c = CurrentCell()) c->VMerged = true;
  } else if (Name == u"trqc" || Name == u"trql" || Name == u"trqr") {
    if (FRowPara)
      FRowPara->TableAlign = Name[3] == u'c' ? u"center" : Name[3] == u'l' ? u"left" : u"right";
  } else if (Name == u"lastrow") {
  } else {
    return false;
  }
  return true;
}

void TRTFParser::WriteTable(size_t& Index) {
  // The table: the run of paragraphs in a table, row by row.
  TOfficeTable table;
  String align;
  size_t end = Index;
  for (; end < FParas.size() && FParas[end]->Style->InTable; ++end) {
    const TRTFPara& p = *FParas[end];
    if (!p.IsRow) continue;
    if (!p.TableAlign.empty()) align = p.TableAlign;
    TOfficeTableRow& row = table.AddRow();
    size_t n = p.Row.size();
    if (n > 0 && p.Row[n - 1].ColPos == 0) --n;
    for (size_t c = 0; c < n; ++c) {
      const TRTFCellProp& def = p.Row[c];
      TOfficeTableCell cell;
      cell.Right = def.ColPos;
      cell.Width = def.Width;
      cell.WidthType = def.WidthUnit;
      cell.Merged = def.VMerged;
      cell.Style = def.Style;
      BorderCSS(def.Border, cell.Style);
      row.push_back(std::move(cell));
    }
  }
  table.CreateColumns();

  if (align == u"right") FOut.Add(u"<div align=\"right\">");
  FOut.Add(u"<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ");
  if (align == u"center") FOut.Add(u" align=\"center\"");
  FOut.Add(u">");
  const auto endsCell = [](const TRTFPara& P) {
    return P.Style->IsCellEnd || P.Style->IsRowEnd;
  };
  size_t k = Index;
  for (TOfficeTableRow& row : table.Rows) {
    FOut.Add(u"<tr>");
    // Over the row definition; a paragraph of the row before it stays in the row.
    while (k < end && !FParas[k]->IsRow) ++k;
    if (k < end) ++k;
    bool rowEnded = false;
    for (TOfficeTableCell& cell : row) {
      if (!cell.Merged) {
        FOut.Add(u"<td");
        if (cell.Colspan != 1) FOut.Add(u" colspan=\"" + IntToStr(cell.Colspan) + u"\"");
        if (cell.Rowspan != 1) FOut.Add(u" rowspan=\"" + IntToStr(cell.Rowspan) + u"\"");
        if (cell.Style.Count() > 0) FOut.Add(u" style=\"" + cell.Style.AsString() + u"\"");
        if (cell.Width != 0) {
          if (cell.WidthType == 2)
            FOut.Add(u" width=\"" + FormatFloatInv(u"0.#", cell.Width / 50) + u"%\"");
          else if (cell.WidthType == 3)
            FOut.Add(u" width=\"" + IntToStr(TwipsToPixels(RoundHalfEven(cell.Width))) + u"\"");
        } else if (cell.Right != 0) {
          FOut.Add(u" width=\"" + FormatFloatInv(u"0", cell.ComputedWidth) + u"\"");
        }
        FOut.Add(u">");
      }
      // The cell's paragraphs, up to the one that ends the cell or the row; a merged
      // continuation's own (empty) paragraphs are passed over.
      while (k < end && !FParas[k]->IsRow) {
        const TRTFPara& p = *FParas[k++];
        if (!cell.Merged) {
          FOut.Add(u"<p class=\"MsoNormal\" style=\"" + p.Style->Para.AsString() + u"\">");
          FOut.Add(p.Style->ListText);
          FOut.Add(p.HTML);
          FOut.Add(u"</p>");
        }
        if (endsCell(p)) {
          rowEnded = p.Style->IsRowEnd;
          break;
        }
      }
      if (!cell.Merged) FOut.Add(u"</td>");
    }
    // The paragraph that "row" ended, and any surplus ones before it.
    while (!rowEnded && k < end && !FParas[k]->IsRow) rowEnded = FParas[k++]->Style->IsRowEnd;
    FOut.Add(u"</tr>");
  }
  FOut.Add(u"</table>");
  if (align == u"right") FOut.Add(u"</div>");
  // At least one paragraph on, so the writer always moves.
  Index = std::max(end, Index + 1);
}

}  // namespace ht::editrtf
