// Tables: the table element with its rows and cells, the grid of cells with
// column and row spans, the resolution of column widths, the layout of rows
// and cells, their painting, and the editing and data operations (rows and
// columns inserted, deleted and moved, sorting, grouping, text export).
//
// The table keeps two row lists: Header (rows of thead) and Body (every other
// row in document order). Rows are numbered across both, header rows first.
// Cells carry their first grid column (Col) and their column span; the row
// span is read from the "rowspan" attribute each time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/document/element.h"

namespace ht {

class TTableElement;
class TTableRow;
class TTableCell;

enum class TTableFlag : uint8_t { tfHasColspans, tfHasRowspans, tfHasAutoColumns, tfNeedPrepare };

// Column flag masks: 1 automatic, 2 percentage, 4 fixed, 7 all three, 8 empty.
enum TColumnFlagMask : uint32_t { cfAuto = 1, cfPercent = 2, cfFixed = 4, cfAll = 7, cfEmpty = 8 };

// A column width: pixels, or a percentage of the table's PercentBase.
struct TColumnWidth {
  float Value = 0;
  bool Percent = false;
};

struct TTableColumn {
  // Entry k-1: widest maximum / minimum content width, and first specified
  // width, of the cells that start in this column and span k columns.
  std::vector<float> SpanContentWidths, SpanMinWidths, SpanWidths;
  // Entry k-1: the percentage width of the first cell met that starts here and
  // spans k columns (0: none); shared over those columns once every row is
  // measured.
  std::vector<float> SpanPercents;
  uint32_t Flag = cfAuto;
  float MinWidth = 0;
  float MaxWidth = 0;  // 0: no limit
  float MaxContentWidth = 0;
  float DefaultPixels = 0;
  bool DefaultPercent = false;
  bool Auto = true;
  TColumnWidth Width;
  // The widest width in pixels a cell of the column declares (0: none); a
  // percentage column of such cells wants no more than that.
  float DeclaredPixels = 0;
  TElement* ColDesc = nullptr;
  // No cell starts in the column and no col element describes it: it is
  // part of the cells that span it, without a width or spacing of its own.
  bool Merged = false;
  // Pixels a percentage width adds to its share of the table (the paddings
  // and borders of the cell that declared it, in fixed layout).
  float PercentExtra = 0;

  float SpanMinWidth(int32_t S) const { return At(SpanMinWidths, S); }
  float SpanWidth(int32_t S) const { return At(SpanWidths, S); }
  float SpanMaxWidth(int32_t S) const;
  float EffectiveMaxWidth() const { return MaxWidth > 0 ? MaxWidth : SpanMaxWidth(1); }
  static void Raise(std::vector<float>& A, int32_t S, float X);

 private:
  static float At(const std::vector<float>& A, int32_t S) {
    return S >= 1 && S <= int32_t(A.size()) ? A[size_t(S - 1)] : 0.0f;
  }
};

// The column widths of one table (owned by it).
// A column as the sharing of a table's width sees it: its narrowest and widest
// widths, a declared percentage or pixel width, and the width it gets.
struct TColumnShare {
  float Min = 0, Max = 0;  // Max: the declared width of a Fixed column (never below Min)
  float Percent = 0;       // a declared percentage; 0 when none
  bool Fixed = false;      // a declared width in pixels
  bool Merged = false;     // a column only spanning cells reach: always 0 wide
  float Width = 0;         // the result
};

// Shares Target pixels (spacing taken out) among the columns First..Last - 1 as
// browsers do: every column gets at least its minimum; then percentage columns
// grow towards their share of Target, then columns of a declared width towards
// it, then the automatic ones towards their widest, each group in proportion
// to what its columns still want; what is left beyond every column's widest
// goes to the automatic columns (by their widest widths), else to the fixed,
// else to the percentage ones.
void ShareColumnWidths(TColumnShare* First, TColumnShare* Last, float Target);

// The width the columns want together (spacing taken out): their widest widths,
// and wider where percentages claim part of the table (a column wanting W at P%
// needs W x 100 / P; the columns without a percentage need the rest). Unbounded
// is set when the percentages claim the whole table beside columns that need
// room: such a table takes all the room it has.
float ColumnsPreferredWidth(const std::vector<TColumnShare>& Cols, bool& Unbounded);

class TTableColumns {
 public:
  explicit TTableColumns(TTableElement* ATable, int32_t ACount);
  std::vector<TTableColumn> Cols;
  TTableElement* Table;

  int32_t Count() const { return int32_t(Cols.size()); }
  int32_t AutoCount() const { return FAutoCount; }
  int32_t PercentCount() const { return FPercentCount; }
  float PercentSum() const { return FPercentSum; }
  // The width of column I in pixels (its Width, percentages of PercentBase).
  float WidthPx(int32_t I) const;
  // The larger of MinWidth and the width in pixels.
  float Pixels(int32_t I) const { return std::max(Cols[size_t(I)].MinWidth, WidthPx(I)); }
  void SetWidthPx(int32_t I, float Px) { Cols[size_t(I)].Width = {Px, false}; }
  bool Selected(int32_t I, uint32_t Flags) const { return (Cols[size_t(I)].Flag & Flags) != 0; }
  int32_t FlagCount(uint32_t Flags) const;
  float FlagTotalPixels(uint32_t Flags) const;
  float FlagTotalMaxWidth(uint32_t Flags) const;
  float TotalPixels() const;
  float AutoPixels() const;
  float FixedPixels() const;
  float PercentPixels() const;
  float MaxPixelsInPercent() const;
  float TotalMinWidth() const;
  float TotalMaxWidth() const;
  float ColRangeWidth(int32_t Start, int32_t End) const;
  // The columns that have spacing beside them (all but the merged ones), and
  // how many of them are among From..To - 1.
  int32_t SpacedCount() const { return SpacedIn(0, Count()); }
  int32_t SpacedIn(int32_t From, int32_t To) const;
  // The width of a cell spanning Span columns from Col, spacing between them included.
  float ColumnsWidth(int32_t Col, int32_t Span) const;
  // The left edge of such a cell in the table's content box.
  float ColumnLeft(int32_t Col, int32_t Span) const;
  void UpdateFlags();

  void MeasureColumns();
  void ResolveColumnWidths(float X);
  void ShrinkColumns(float Delta, uint32_t Flags);
  void ShrinkAutoColumns(float Delta);
  void GrowColumns(float Delta, uint32_t Flags, bool ToMaxWidthOnly);
  void SetToMaxWidths(uint32_t Flags);
  void SetToMinWidths(uint32_t Flags);
  void EnsureSpanMinWidths(int32_t End, uint32_t Flags);
  void Set100Percent();
  // User sizing: column Col becomes Width pixels wide; the col elements are rewritten.
  void SetColumnWidth(int32_t Col, float Width);
  // The current widths become col elements (cell widths are dropped).
  void PrepareColTags();
  void WriteColTags();
  // The columns as ShareColumnWidths takes them, with the widths of spanning
  // cells shared into the columns they span.
  std::vector<TColumnShare> Shares() const;

 private:
  void MeasureRowCells(TTableRow* Row);
  bool AllColumnsSized() const;
  void SharePercentSpans();
  void SpreadToAuto(int32_t From, int32_t To, float Amount, float& Spent);
  int32_t FPercentCount = 0, FAutoCount = 0;
  float FPercentSum = 0;
};

class TTableElement : public TElement {
  HT_NODE_CLASS(TTableElement);

 public:
  TTableElement() noexcept;
  ~TTableElement() override;

  // --- structure
  // Rebuilds the row lists and the grid from the element tree.
  void Prepare();
  // Drops every reference into the tree (rows, row groups, caption, col
  // elements) when part of it leaves; the next style pass prepares again.
  bool IsTableElement() const override { return true; }
  void ForgetStructure() override;
  // Hover: with the document's designer grid shown the whole table is painted
  // again (every cell draws its grid frame while the table is hovered).
  void MouseEnter() override;
  void MouseLeave() override;
  // Numbers rows and gives every cell its first column; ColCount follows.
  void AssignCells();
  void SetInnerHTML(String Value) override;
  void SetOuterHTML(String Value) override;
  void ParseAttribute(StringView Name, StringView Value) override;
  // Header[Index] or Body[Index - header rows].
  TTableRow* Row(int32_t Index) const;
  // The cell of row ARow covering column ACol, or null; "Table row index out
  // of range" for a row outside the table.
  TTableCell* GetCells(int32_t ACol, int32_t ARow) const;
  TTableCell* LastCell() const;
  TTableCell* HeaderCell(int32_t Col) const;
  TTableCell* BodyCell(int32_t Col) const;
  int32_t HeaderHeight() const;
  void SetColumnStyle(int32_t ColumnIndex, StringView AStyle);
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
  int32_t ColCount() const noexcept { return FColCount; }
  int32_t RowCount() const noexcept { return FRowCount; }
  // Columns are inserted or deleted at the end until there are Value.
  void SetColCount(int32_t Value);
  // Rows are inserted or deleted at the end; deleting the last row frees the
  // table, and the setter stops there.
  void SetRowCount(int32_t Value);

  // --- styles and layout
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  void CalcBoxes(TFlow* Flow) override;
  float MinContentWidth() const override;
  float MaxContentWidth() const override;
  void BeforeCalcLayout() override;
  bool CalcLayout() override;
  // Spacing, column measurement and the content widths of the table.
  void CalcMinMaxWidth();
  // Resolves the column widths for the room the table has.
  void CalcTableColumns();
  // Height of rows Index .. Index + Count - 1 with the spacing between them.
  float RowsHeight(int32_t Index, int32_t Count) const;
  void DistributeSpanHeight(int32_t Index);
  void GrowRows(int32_t First, int32_t Last, float Extra);
  void ShrinkRows(int32_t First, int32_t Last, float Excess);
  float ColWidth(int32_t Col, int32_t Span) const;

  // --- painting
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawBlock(TFlow* Flow, const THtDrawInfo& DI) override { DrawTable(Flow, DI); }
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override { DrawTable(Flow, DI); }
  void DrawTable(TFlow* Flow, const THtDrawInfo& DI) override;
  void FillBackground(const THtDrawInfo& DI) override;

  // --- editing and data
  void InsertRow(int32_t NewRowIndex, StringView CellContent);
  TElement* InsertCol(int32_t NewColIndex, StringView CellContent, StringView AWidth);
  // Removes a row; removing the last one frees the table (the caller must not
  // use it afterwards).
  void DeleteRow(int32_t RowIndex);
  void DeleteCol(int32_t ColIndex);
  TTableRow* AddRow();
  void MoveColumn(int32_t Index, int32_t NewIndex);
  // Sorts the body rows by Col; the direction toggles on the same column.
  void Sort(int32_t Col, bool Asc = true);
  void SetSortColumn(int32_t Value) { Sort(Value, true); }
  void Group(int32_t Col);
  void Ungroup(StringView ColName, int32_t NewIndex);
  void RemoveUnecessaryColspans();
  String AsCSV();
  // Hover over the table in the designer: the add-row and add-column marks
  // nearest to the pointer (DI: the drawing origin of the table's container).
  // True when a mark changed.
  bool MouseMove(float X, float Y, uint32_t State, bool Outside, const THtDrawInfo& DI) override;
  void ApplyUserSize() override;
  void ClearCellWidths();
  // Column count with the limit check ("Too many table columns").
  void StoreColCount(int32_t Value);

  int32_t SortColumn = -1;
  bool SortAscending = false;
  bool RowsReordered = false;
  bool BorderCollapsed = false;
  float PercentBase = 0;
  std::vector<TTableRow*> Header, Body;
  std::vector<TElement*> TBodies;
  uint8_t TableFlags = 0;
  bool HasFlag(TTableFlag F) const { return (TableFlags & (1u << uint8_t(F))) != 0; }
  void SetTableFlag(TTableFlag F, bool On) {
    if (On)
      TableFlags |= uint8_t(1u << uint8_t(F));
    else
      TableFlags &= uint8_t(~(1u << uint8_t(F)));
  }
  std::unique_ptr<TTableColumns> Columns;
  std::vector<TElement*> ColDesc;
  int32_t ColDescCount = 0;
  int32_t CellBorderWidth = 0;
  int32_t HCellSpacing = 2, VCellSpacing = 2;
  int32_t CellPadding = 1;
  // The declarations of CellPadding and of a CellBorderWidth solid border, one
  // per side, that cells take for the sides no rule of theirs sets; null when
  // both are 0.
  std::shared_ptr<const TCSSStyleSheet> CellDefaults();
  int32_t SelectedColumn = -1, AddRowMark = -1, AddColMark = -1;
  TElement* THead = nullptr;
  TElement* TFoot = nullptr;
  TElement* Caption = nullptr;
  // Paging: the body rows (indexes into Body) and header rows (into Header)
  // of the current page; the next page starts after PrevPageLastRow and
  // PrevPageLastHeaderRow. PageRowsComplete is false when the page's last row
  // was split and is drawn again on the next page.
  int32_t PageFirstRow = 0, PageLastRow = -1, PrevPageLastRow = -1;
  int32_t PageFirstHeaderRow = 0, PageLastHeaderRow = -1, PrevPageLastHeaderRow = -1;
  bool PageRowsComplete = true, PageHeaderComplete = true;
  bool HeaderFit = true, HeaderRepeat = true;
  // True when the row (header-then-body numbering) avoids breaks inside or is
  // lower than a tenth of a page, and never when it is higher than the page.
  bool CanKeepRowTogether(int32_t Index) const;
  void PageDone() override;

 private:
  // Set while an edit of the table frees elements of its own.
  bool FOwnEdit = false;
  void ResetStructure();
  void AppendRow(std::vector<TTableRow*>& List, TElement* E);
  void AddColDesc(TElement* Col);
  void DrawTableLayer(const THtDrawInfo& ChildDI, bool LayerMatches);
  // Collapsed borders: the cells' and the table's border widths on the grid lines.
  void ResolveCollapsedBorders();
  // The table's own border (collapsed: each outer border whole).
  void DrawFrame(const THtDrawInfo& DI);
  void FillGroupBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI);
  void FillRowBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI);
  void DrawPagedTable(const THtDrawInfo& ChildDI, const THtDrawInfo& DI);
  // The caption and the rows of the page in one layer (ChildDI.ZIndex); LayerMatches: the
  // table's own layer, whose pass paints the row and cell backgrounds.
  void DrawPagedRows(const THtDrawInfo& ChildDI, bool LayerMatches);
  void DrawSpanningCellFromAbove(int32_t Col, const THtDrawInfo& ChildDI);
  void DrawRowGroupBorders(const THtDrawInfo& ChildDI, int32_t First, int32_t Last);
  // Places the rows of the current page; false when the table starts on the
  // next page.
  bool CalcPagedRows(float CaptionHeight);
  // The last row laid out (header-then-body numbering): spanning cells end there.
  int32_t FLastLaidRow = -1;
  // A body row higher than a page, split at the end of one, goes on on the next: the part of
  // it the pages before showed (FContinuedShown) lies above the next page's top, and this
  // page shows FSplitShown of it.
  int32_t FContinuedRow = -1;
  float FContinuedShown = 0, FSplitShown = 0;
  // An earlier page showed the table (and its caption); the header placed on
  // this page is higher than a page and is not repeated after it.
  bool FStartedOnEarlierPage = false, FHeaderFillsPage = false;
  bool FPagedLayout = false;  // the last layout placed the rows of one page
  void InsertGroupRow(int32_t Index, StringView V);
  void DeleteElement(TElement* E);
  void AfterEdit();
  float CaptionHeight() const;
  // The height the style gives the table in pixels (less its edges when it
  // sizes its border box), -1 for none: a length, or a percentage of a
  // containing box of definite height.
  float GivenHeight() const;
  int32_t FColCount = 0;
  int32_t FRowCount = 0;
  float FMinWidth = 0, FMaxWidth = 0;
  std::shared_ptr<const TCSSStyleSheet> FCellDefaults;
  int32_t FCellDefaultsPadding = 0, FCellDefaultsBorder = 0;
  friend class TTableColumns;
  friend class TTableRow;
  friend class TTableCell;
};

class TTableRow : public TElement {
  HT_NODE_CLASS(TTableRow);

 public:
  TTableRow() noexcept;
  bool IsTableRowElement() const override { return true; }
  // The child cell covering column Index, or null.
  TTableCell* Cells(int32_t Index) const;
  TTableCell* AddCell(StringView CellHTML);
  void MoveCell(int32_t Index, int32_t NewIndex);
  int32_t MaxRowSpan() const { return int32_t(SpanHeights.size()) + 1; }
  float MaxSpanHeight() const;
  float GetSpanHeight(int32_t Span) const;
  void SetSpanHeight(int32_t Span, float Value);
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  bool CalcLayout() override;
  void UpdateHeight(float NewHeight);
  // While the document copies a range of cells: a row from the start cell's
  // row to the end cell's row writes its own tags around its cells.
  void FastInnerHTML(TFastString& FS) override;

  std::vector<float> SpanHeights;
  bool HasHeight = false;
  bool HeightIsRelative = false;
  int32_t RowIndex = 0;  // index of the row in the table, header rows first
  float MaxTopBorder = 0, MaxBottomBorder = 0;
  // The row's height when the table was last laid out in one piece (-1 before): in pages, a row
  // whose lines the page's bottom cuts goes to the next page whole when it is no higher than that.
  float WholeHeight = -1;
  TTableElement* Table = nullptr;

 private:
  bool FStyled = false;
};

class TTableCell : public TElement {
  HT_NODE_CLASS(TTableCell);

 public:
  TTableCell() noexcept;
  bool IsTableCellElement() const override { return true; }
  bool UngroupByChip(StringView Field) override;
  String ResizeHintText() const override;
  TTableElement* Table() const;
  TTableRow* ParentRow() const;
  int32_t Row() const;
  int32_t RowSpan() const { return RowSpanIn(ParentRow()); }
  // The row span within Row, the cell's parent row (null outside a table's rows):
  // the "rowspan" attribute, at most to the table's last row.
  int32_t RowSpanIn(const TTableRow* Row) const;
  // Merge (larger) or split (smaller) across rows and columns.
  void SetRowSpan(int32_t Value);
  void SetColSpan(int32_t Value);
  TTableCell* NextRowCell() const;
  TTableCell* PreviousRowCell() const;
  TTableCell* NextCell() const;
  TTableCell* PreviousCell() const;
  void ParseAttribute(StringView Name, StringView Value) override;
  THAlign DefaultTextAlign() const override;
  uint32_t DefaultBorderColor() const override;
  // Collapsed, each border whole, centred on its grid line (the cell's box
  // holds half of it), so that the two cells beside a line draw it once.
  void DrawBorder(const THtDrawInfo& DI) override;
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  // The table's cell padding and border attribute, for each side that no rule
  // of the cell sets.
  void AddMarkupDefaults(TCSSWeightList& Rules) override;
  // User column sizing: the column gets the width; tables of the same id follow.
  void SetUserWidth(int32_t Value) override;
  void ApplyColumnWidth(float Width);
  void ApplyUserSize() override;
  // End of a drag of a header cell that moved: a drop on another header cell
  // of the same table moves the column, a drop on a "table-group-box" groups
  // by it.
  void EndDrag(float X, float Y) override;

  uint16_t Col = 0;
  uint16_t ColSpan = 1;
  // The content's height before the cell was stretched to its row.
  float ContentHeightUsed = 0;

 private:
  // The table's defaults the cell's declarations point into, kept alive with them.
  std::shared_ptr<const TCSSStyleSheet> FDefaults;
};


}  // namespace ht
