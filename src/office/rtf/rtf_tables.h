// RTF tables: the table words of the processor, the column grid rebuilt from the
// cell boundaries of all rows, and the renderer that writes one HTML table for the
// run of in-table paragraphs the paragraph renderer hands over.
//
// A row is a row-definition paragraph (its cells and alignment) followed by the
// paragraphs of its cells, each cell ending at a paragraph marked cell end or row end.
// Columns are the distinct right boundaries of all rows (closer than 3 pixels count
// as one); a cell spans the columns between its left and right boundary, and a cell
// marked as continuing a vertical merge lengthens the rowspan of the cell above it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "css/style_set.h"
#include "office/rtf/rtf_processor.h"

namespace ht {

struct TOfficeTableCell {
  double Right = 0;
  double Width = 0;
  double ComputedWidth = 0;
  int32_t WidthType = 0;
  int32_t Colspan = 1;
  int32_t Rowspan = 1;
  bool Merged = false;
  TRTFBorder Borders;
  TCSSStyleSet Style;
};

using TOfficeTableCol = double;
using TOfficeTableRow = std::vector<TOfficeTableCell>;

class TOfficeTable {
 public:
  TOfficeTableRow& AddRow();
  // Inserts X into the sorted positions unless one lies within 2 pixels of it.
  void AddColPos(double X);
  // The grid positions, the computed widths, colspans and rowspans.
  void CreateColumns();
  // The start column of a cell at X that is W wide, and the columns it spans.
  void GetColIndex(double X, double W, int32_t& Start, int32_t& Colspan) const;
  // The cell of a row that starts at column Start (the row's last cell when none
  // does); nullptr past the last row or for an empty row.
  TOfficeTableCell* CellAt(int32_t Start, size_t Row);

  std::vector<TOfficeTableCol> Cols;
  std::vector<TOfficeTableRow> Rows;

 private:
  // Each row's cell start columns, set by CreateColumns; a row changed since
  // (another cell count) is walked instead.
  std::vector<std::vector<int64_t>> FStarts;
};

// Writes the table that starts at paragraph Index of the destination and moves Index
// to the first paragraph after it (at least one paragraph on).
void RenderTable(TRTFProcessor& P, TRTFDestination& D, size_t& Index, TFastString& Out);

// The border declarations of a paragraph block or a cell ("border-top" ... "border-left",
// each "solid COLOUR Npx"); nothing when all widths are 0.
void BordersToCSS(const TRTFBorder& Borders, TCSSStyleSet& Style);
// The colour of a side, opaque black when it is 0.
uint32_t SideColor(const TRTFBorder& Borders, int32_t Side);

// True once the table words are added to the control-word table (at start-up); a
// program that runs the processor refers to it so that the linker keeps this unit.
extern const bool kRTFTableWordsAdded;

// The handlers of the table words.
void DoTrowd(TRTFProcessor& P);
void DoIntbl(TRTFProcessor& P);
void DoCellx(TRTFProcessor& P);
void DoClwWidth(TRTFProcessor& P);
void DoClftsWidth(TRTFProcessor& P);
void DoClvmrg(TRTFProcessor& P);
void DoClcbpat(TRTFProcessor& P);
void DoClcfpat(TRTFProcessor& P);
void DoCell(TRTFProcessor& P);
void DoRow(TRTFProcessor& P);
void DoLastrow(TRTFProcessor& P);
void DoTrqc(TRTFProcessor& P);
void DoTrql(TRTFProcessor& P);
void DoTrqr(TRTFProcessor& P);

}  // namespace ht
