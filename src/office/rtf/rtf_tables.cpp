/*
 * Turns RTF table control words into marked paragraphs, and later writes runs of those paragraphs
 * as HTML tables. During reading, the handlers keep one row paragraph, listed in the current
 * destination, that gathers the cell definitions until \row lets go of it, while \cell and \row
 * mark the text paragraphs that end a cell or a row. RenderTable then walks the same list and
 * pairs definitions with text purely by order, so those marks decide which cell gets which text.
 * Between the two, TOfficeTable turns cell widths into a shared column grid, from which the column
 * and row spans follow.
 */
#include "office/rtf/rtf_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"
#include "office/base/office_document.h"
#include "office/base/office_routines.h"
#include "office/rtf/rtf_control_words.h"

namespace ht {

namespace {

// The tokenizer's parameter is wider than 32 bits, so an oversized number is held at the nearest
// limit instead of wrapping to an unrelated value.
int32_t Param32(const TRTFProcessor& P) {
  return int32_t(std::clamp<int64_t>(P.Tokenizer->Param, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

// Does nothing while a row is open, so \trowd and \intbl may come in either order, or repeat, and
// still share one row paragraph until \row clears RowPara.
void EnsureRowPara(TRTFProcessor& P) {
  if (P.RowPara) return;
  TRTFPara* row = P.MakePara();
  row->IsRow = true;
  row->State = std::make_unique<TRTFState>();
  // RenderTable stops at the first paragraph that has no state or is not in a table, so the row
  // needs a state of its own with this flag set.
  row->State->InTable = true;
  // Straight into the list: a row definition never becomes the current paragraph.
  P.Destination->Paras.push_back(row);
  P.RowPara = row;
}

// Rounds before converting and holds the result within plus or minus 2147483647, since the
// conversion takes a 32-bit integer.
int32_t TwipsPx(double Twips) {
  return TwipsToPixels(int32_t(std::clamp<int64_t>(RoundHalfEven(Twips), -2147483647, 2147483647)));
}

// True while the count of rendered items is below the document's MaxItems; without a document the
// largest 32-bit integer is the limit.
bool Renderable(TRTFProcessor& P) {
  const int64_t max = P.Document ? P.Document->MaxItems : std::numeric_limits<int32_t>::max();
  return P.ItemsRendered < max;
}

// Para.Text goes out unescaped because it already holds HTML: FlushRun encoded the characters when
// it built the spans.
void WriteCellPara(const TRTFPara& Para, TFastString& Out) {
  if (Para.State) {
    Out.Add(u"<p class=\"MsoNormal\" style=\"");
    Out.Add(Para.State->ParaStyle.AsString());
    Out.Add(u"\">");
  } else {
    Out.Add(u"<p class=\"MsoNormal\">");
  }
  Out.Add(Para.Text);
  Out.Add(u"</p>");
}

}  // namespace

// --- table words --------------------------------------------------------------------

void DoTrowd(TRTFProcessor& P) {
  P.RowDefinition = true;
  // A second \trowd before \row starts again at the first cell of the same row paragraph, so a
  // repeated definition overwrites the cells in place and adds no row.
  P.CellIndex = 0;
  EnsureRowPara(P);
}

void DoIntbl(TRTFProcessor& P) {
  P.State->InTable = true;
  EnsureRowPara(P);
}

// Closes one cell definition. The cell words before it act on the cell at CellIndex, and only this
// word moves the index on, so they must come ahead of their \cellx. Once the row is full
// CurrentCell gives null and the index stays put.
void DoCellx(TRTFProcessor& P) {
  TRTFCellProp* cell = P.CurrentCell();
  if (!cell) return;
  cell->Right = TwipsToPixels(Param32(P));
  if (P.RowDefinition) {
    cell->Style = P.State->ParaStyle;
    cell->Borders = P.State->Borders;
    // \clcbpat and \clcfpat park the cell's shading in the paragraph style; clearing it here keeps
    // it from reaching the next cell or the text.
    P.State->ParaStyle.Clear();
  }
  ++P.CellIndex;
}

// Stored raw because the unit comes from \clftsWidth, which may be read before or after this word.
void DoClwWidth(TRTFProcessor& P) {
  if (TRTFCellProp* cell = P.CurrentCell()) cell->Width = double(Param32(P));
}

void DoClftsWidth(TRTFProcessor& P) {
  if (TRTFCellProp* cell = P.CurrentCell()) cell->WidthType = Param32(P);
}

void DoClvmrg(TRTFProcessor& P) {
  if (TRTFCellProp* cell = P.CurrentCell()) cell->Merged = true;
}

void DoClcbpat(TRTFProcessor& P) {
  if (!P.RowPara) return;
  const int64_t i = P.Tokenizer->Param;
  // Index 0 and indexes past the table set nothing; the bound also protects Color, which does not
  // check its index. A background already present is kept, so \clcfpat, which always overwrites,
  // wins over \clcbpat in whichever order the two come.
  if (i > 0 && i < int64_t(P.Colors.size()) &&
      P.State->ParaStyle.GetValue(u"background-color").empty())
    P.State->ParaStyle.SetValue(u"background-color", HTMLColortoStr(P.Color(i)));
}

void DoClcfpat(TRTFProcessor& P) {
  if (!P.RowPara) return;
  const int64_t i = P.Tokenizer->Param;
  if (i > 0 && i < int64_t(P.Colors.size()))
    P.State->ParaStyle.SetValue(u"background-color", HTMLColortoStr(P.Color(i)));
}

void DoCell(TRTFProcessor& P) {
  // Set before FinishPara, which moves this state into the paragraph and clears the mark on the
  // fresh one.
  P.State->CellEnd = true;
  // Opens a paragraph if none is open, so an empty cell still leaves one in the list; without it
  // the following cells' text would move one cell to the left.
  P.CurrentPara();
  P.FinishPara();
}

void DoRow(TRTFProcessor& P) {
  P.RowPara = nullptr;
  P.State->RowEnd = true;
  if (P.Para) {
    P.FinishPara();
  } else {
    TRTFParaList& list = P.Destination->Paras;
    // After "\cell \row" no paragraph is open, as \cell has finished it, so the mark goes on the
    // last one listed.
    if (!list.empty() && list.back()->State) list.back()->State->RowEnd = true;
  }
  // The mark belongs to the row's last paragraph, not to the text after the row.
  P.State->RowEnd = false;
  // Text after the row is outside the table until another \intbl, which is what ends the table in
  // RenderTable.
  P.State->InTable = false;
  P.RowDefinition = false;
}

// The flag on the state reaches the next paragraph to finish. With no paragraph open, the last one
// listed, such as a row definition just made by \trowd, is marked as well.
void DoLastrow(TRTFProcessor& P) {
  P.State->LastRow = true;
  if (!P.Para) {
    TRTFParaList& list = P.Destination->Paras;
    if (!list.empty()) list.back()->IsLastRow = true;
  }
}

void DoTrqc(TRTFProcessor& P) {
  if (P.RowPara) P.RowPara->TableAlignment = u"center";
}
void DoTrql(TRTFProcessor& P) {
  if (P.RowPara) P.RowPara->TableAlignment = u"left";
}
void DoTrqr(TRTFProcessor& P) {
  if (P.RowPara) P.RowPara->TableAlignment = u"right";
}

// --- borders ------------------------------------------------------------------------

uint32_t SideColor(const TRTFBorder& Borders, int32_t Side) {
  // The mask keeps the index within the four sides; a colour of 0 counts as unset and becomes
  // opaque black.
  const uint32_t c = Borders.Color[size_t(Side & 3)];
  return c == 0 ? 0xFF000000u : c;
}

void BordersToCSS(const TRTFBorder& Borders, TCSSStyleSet& Style) {
  static const char16_t* const kNames[] = {u"border-top", u"border-right", u"border-bottom",
                                           u"border-left"};
  for (int32_t side = 0; side < 4; ++side) {
    const int32_t w = Borders.Width[size_t(side)];
    // A side with no positive width adds no property, so whatever the style already has for that
    // side stays.
    if (w <= 0) continue;
    Style.SetValue(kNames[side], u"solid " + HTMLColortoStr(SideColor(Borders, side)) + u" " +
                                     IntToStr(w) + u"px");
  }
}

// --- the grid -----------------------------------------------------------------------

TOfficeTableRow& TOfficeTable::AddRow() {
  Rows.emplace_back();
  return Rows.back();
}

// The positions stay sorted and no two lie within 2 pixels, so the first one at
// or right of X - 2 is the only one that can be near X: each lookup is a binary
// search, and a grid of many distinct edges costs n log n, not n squared.
void TOfficeTable::AddColPos(double X) {
  const auto at = std::lower_bound(Cols.begin(), Cols.end(), X - 2);
  // With columns 0 and 100, X = 101.5 finds 100 and adds nothing, while X = 103 finds none near
  // and is inserted after 100.
  if (at != Cols.end() && *at <= X + 2) return;
  Cols.insert(at, X);
}

// Finds the column where a cell begins and how many it covers. With columns 0, 50, 100 and 200, a
// cell at 0 of width 100 gets Start 0 and Colspan 2. A left edge that matches no column gives the
// last one, and an unmatched right edge leaves Colspan at 1.
void TOfficeTable::GetColIndex(double X, double W, int32_t& Start, int32_t& Colspan) const {
  Colspan = 1;
  const auto at = std::lower_bound(Cols.begin(), Cols.end(), X - 2);
  if (at == Cols.end() || !(*at <= X + 2)) {
    Start = Cols.empty() ? 0 : int32_t(Cols.size() - 1);
    return;
  }
  Start = int32_t(at - Cols.begin());
  // The cell's right edge: the first position past the left one that lies within
  // (not on) 2 pixels of it.
  const auto right = std::upper_bound(at + 1, Cols.end(), X + W - 2);
  if (right != Cols.end() && *right < X + W + 2)
    Colspan = int32_t(right - at);
}

// Null only for a row that does not exist or has no cells; when no cell begins at Start, the row's
// last cell is returned. The binary search needs FStarts to match the row's size, otherwise the
// colspans are added up cell by cell.
TOfficeTableCell* TOfficeTable::CellAt(int32_t Start, size_t Row) {
  if (Row >= Rows.size() || Rows[Row].empty()) return nullptr;
  TOfficeTableRow& row = Rows[Row];
  if (Row < FStarts.size() && FStarts[Row].size() == row.size()) {
    const std::vector<int64_t>& starts = FStarts[Row];
    const auto at = std::lower_bound(starts.begin(), starts.end(), int64_t(Start));
    if (at != starts.end() && *at == Start) return &row[size_t(at - starts.begin())];
    return &row.back();
  }
  int64_t col = 0;
  for (TOfficeTableCell& c : row) {
    if (col == Start) return &c;
    col += c.Colspan;
  }
  return &row.back();
}

// The passes depend on each other: every row's edges must be in the grid before any colspan is
// counted, and the colspans must be final before the start columns and row spans are worked out
// from them. Cells ending at 96 and 192 pixels with no width of their own get widths 96 and 96,
// and the grid becomes 0, 96, 192.
void TOfficeTable::CreateColumns() {
  AddColPos(0);
  for (TOfficeTableRow& row : Rows) {
    double total = 0;
    for (TOfficeTableCell& c : row) {
      double w;
      if (c.Width != 0 && c.WidthType == 3)
        w = TwipsPx(c.Width);
      else if (c.Width != 0 && c.WidthType == 2)
        w = c.Width;
      else
        w = std::max(c.Right - total, 0.0);
      c.ComputedWidth = w;
      AddColPos(total + w);
      total += w;
    }
  }
  for (TOfficeTableRow& row : Rows) {
    double total = 0;
    for (TOfficeTableCell& c : row) {
      int32_t start = 0;
      GetColIndex(total, c.ComputedWidth, start, c.Colspan);
      total += c.ComputedWidth;
    }
  }
  // Where each cell starts, for the row-span walk's lookups below.
  FStarts.assign(Rows.size(), {});
  for (size_t r = 0; r < Rows.size(); ++r) {
    int64_t start = 0;
    FStarts[r].reserve(Rows[r].size());
    for (const TOfficeTableCell& c : Rows[r]) {
      FStarts[r].push_back(start);
      start += c.Colspan;
    }
  }
  for (size_t r = 0; r < Rows.size(); ++r) {
    int64_t start = 0;
    for (TOfficeTableCell& c : Rows[r]) {
      c.Rowspan = 1;
      for (size_t below = r + 1; below < Rows.size(); ++below) {
        TOfficeTableCell* under =
            start <= std::numeric_limits<int32_t>::max() ? CellAt(int32_t(start), below) : nullptr;
        // Only an unbroken run of merged cells counts: two of them directly below a cell give it a
        // Rowspan of 3.
        if (!under || !under->Merged) break;
        ++c.Rowspan;
      }
      start += c.Colspan;
    }
  }
}

// --- rendering ----------------------------------------------------------------------

void RenderTable(TRTFProcessor& P, TRTFDestination& D, size_t& Index, TFastString& Out) {
  const TRTFParaList& paras = D.Paras;
  TOfficeTable table;
  String align;
  size_t i = Index;
  // The last row (\lastrow) ends the table after its row-end paragraph: the mark
  // may sit on the row definition, before the row's cells.
  bool lastRow = false;
  while (i < paras.size()) {
    const TRTFPara& p = *paras[i];
    if (!p.State || !p.State->InTable) break;
    if (p.IsRow) {
      // A new definition after the marked last row belongs to another table; it is left unread, so
      // Index ends up pointing at it.
      if (lastRow) break;
      if (!p.TableAlignment.empty()) align = p.TableAlignment;
      TOfficeTableRow& row = table.AddRow();
      size_t n = p.Cells.size();
      // A cell word after the final \cellx makes CurrentCell add an entry that never gets a right
      // edge; that trailing entry is not a real cell.
      if (n > 0 && p.Cells[n - 1].Right == 0) --n;
      for (size_t c = 0; c < n; ++c) {
        const TRTFCellProp& def = p.Cells[c];
        TOfficeTableCell cell;
        cell.Right = def.Right;
        cell.Width = def.Width;
        cell.WidthType = def.WidthType;
        cell.Merged = def.Merged;
        cell.Borders = def.Borders;
        cell.Style = def.Style;
        row.push_back(std::move(cell));
      }
    }
    ++i;
    if (p.IsLastRow) lastRow = true;
    if (lastRow && p.State->RowEnd) break;
  }
  // At least the first paragraph is used, so the caller always moves on.
  if (i == Index) ++i;
  table.CreateColumns();

  if (align == u"right") Out.Add(u"<div align=\"right\">");
  Out.Add(u"<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ");
  if (align == u"center") Out.Add(u" align=\"center\"");
  Out.Add(u">");

  const size_t end = i;
  size_t k = Index;
  for (TOfficeTableRow& row : table.Rows) {
    // At the limit the remaining rows are dropped, but the table is still closed and Index still
    // moves past all of its paragraphs.
    if (!Renderable(P)) break;
    ++P.ItemsRendered;
    Out.Add(u"<tr>");
    // Over the row definition; a cell paragraph before it (text that began before
    // the row's \intbl) is written into the row's first cell.
    if (k < end && paras[k]->IsRow) ++k;
    // The last paragraph this row used up; it tells the check after the cells whether the row end
    // was already reached.
    const TRTFPara* last = nullptr;
    for (TOfficeTableCell& cell : row) {
      if (cell.Merged) {
        // The cell above covers it; its own (empty) paragraphs are passed over, so
        // the next cell keeps its text.
        while (k < end && !paras[k]->IsRow) {
          const TRTFPara& p = *paras[k++];
          last = &p;
          if (p.State && (p.State->CellEnd || p.State->RowEnd)) break;
        }
        continue;
      }
      // Has to come before the style is tested and written below, since the borders reach the
      // output only as part of it.
      BordersToCSS(cell.Borders, cell.Style);
      Out.Add(u"<td");
      if (cell.Colspan != 1) Out.Add(u" colspan=\"" + IntToStr(cell.Colspan) + u"\"");
      if (cell.Rowspan != 1) Out.Add(u" rowspan=\"" + IntToStr(cell.Rowspan) + u"\"");
      if (cell.Style.Count() > 0) Out.Add(u" style=\"" + cell.Style.AsString() + u"\"");
      if (cell.Width != 0) {
        // Type 2 counts fiftieths of a percent, so 2500 is written as 50%; type 3 is twips, so
        // 1440 is written as 96.
        if (cell.WidthType == 2)
          Out.Add(u" width=\"" + FormatFloatInv(u"0.#", cell.Width / 50) + u"%\"");
        else if (cell.WidthType == 3)
          Out.Add(u" width=\"" + IntToStr(TwipsPx(cell.Width)) + u"\"");
      } else if (cell.Right != 0) {
        const double w = std::clamp(cell.ComputedWidth, -2147483647.0, 2147483647.0);
        Out.Add(u" width=\"" + IntToStr(RoundHalfEven(w)) + u"\"");
      }
      Out.Add(u">");
      // A cell's paragraphs run to the first one that ends a cell or the row; the
      // next row definition ends them too.
      while (k < end && !paras[k]->IsRow) {
        const TRTFPara& p = *paras[k++];
        WriteCellPara(p, Out);
        last = &p;
        if (p.State && (p.State->CellEnd || p.State->RowEnd)) break;
      }
      Out.Add(u"</td>");
    }
    // Text paragraphs beyond the defined cells are passed over unwritten up to the row end;
    // otherwise the next row would take them as its own first cells.
    if (!(last && last->State && last->State->RowEnd)) {
      while (k < end && !paras[k]->IsRow) {
        const TRTFPara& p = *paras[k++];
        if (p.State && p.State->RowEnd) break;
      }
    }
    Out.Add(u"</tr>");
  }
  Out.Add(u"</table>");
  if (align == u"right") Out.Add(u"</div>");
  Index = end;
}

namespace {

const TRTFWordEntry kTableWords[] = {
    {u"trowd", DoTrowd},
    {u"intbl", DoIntbl},
    {u"cellx", DoCellx},
    {u"clwWidth", DoClwWidth},
    {u"clftsWidth", DoClftsWidth},
    {u"clvmrg", DoClvmrg},
    {u"clcbpat", DoClcbpat},
    {u"clcfpat", DoClcfpat},
    {u"cell", DoCell},
    {u"row", DoRow},
    {u"lastrow", DoLastrow},
    {u"trqc", DoTrqc},
    {u"trql", DoTrql},
    {u"trqr", DoTrqr},
};

}  // namespace

// Registration happens as a side effect of initialising this constant, so the word list has to
// stay defined above it.
const bool kRTFTableWordsAdded = AddRTFControlWords(kTableWords);

}  // namespace ht
