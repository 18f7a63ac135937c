// The document's selection: a range of text (and inline objects) from a start
// element and position to an end element and position. Positions in a text
// element are 1-based character indexes of its text, from FirstChar to LastChar + 1;
// in any other element 0 stands before it and 1 after it. The end may come before
// the start (an inverted selection); the real start and end are the two ends in
// document order (element Index).
//
// In cell mode the selection is a rectangular range of table cells: both ends
// are cells (td or th) at positions 0 and 1. Writing either end derives the mode
// again from the cells holding the two ends. The cell mode is defined with the
// tables (table_selection.cpp), which know their cells' rows and columns.
#pragma once

#include <cstdint>

#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class TElement;
class THtDocument;

// How the touch selection handles are drawn (shPlatform as shWindows).
enum class THtSelectHandleStyle : uint8_t { shPlatform, shiOS, shWindows };
// Which touch marker of the selection is being dragged.
enum class THtTouchMarkerTracking : uint8_t { tmNone, tmLeft, tmRight };

// E when it is a td or th, else its nearest td or th ancestor; null when none.
TElement* CellAround(TElement* E);

// E is A or lies inside it.
bool InsideElement(const TElement* E, const TElement* A);

// The element a saved cell selection keeps a cell by: its first line element,
// or the cell itself when it has none.
TElement* CellKeptBy(TElement* Cell);

class TDocSelection {
 public:
  explicit TDocSelection(THtDocument* ADocument) : Document(ADocument) {}

  TElement* StartElement() const noexcept { return FStartElement; }
  TElement* EndElement() const noexcept { return FEndElement; }
  void SetStartElement(TElement* Value);
  void SetEndElement(TElement* Value);

  // No start or no end, or both at the same place.
  bool Empty() const;
  // Both ends go; a selection that was not empty asks for a repaint.
  void Clear();
  // The end comes before the start.
  bool Inverted() const;
  // Exchanges the two ends.
  void Invert();
  TElement* RealStartElement() const;
  TElement* RealEndElement() const;
  int32_t RealStartPos() const;
  int32_t RealEndPos() const;
  // From the first visible element after the body to the body's last node.
  void SelectAll();

  // E lies within the selection (its Index between the real ends').
  bool InSelection(const TElement* E) const;
  // E lies within it, or holds one of its ends.
  bool PartiallyInSelection(const TElement* E) const;
  // E and its whole subtree lie within it.
  bool FullSelected(const TElement* E) const;
  // The whole body is selected.
  bool AllSelected() const;

  // The point is on a selection handle that the last paint showed (within
  // Round(30 / sqrt(scale factor)) pixels of LeftPoint or RightPoint); Left
  // tells which.
  bool AtPoint(int32_t x, int32_t y, bool& Left) const;

  // The ends as positions in the document's running text (AbsoluteLinePosition
  // plus the visible character index); 0 when empty. Written, the ends are
  // found again by walking the tree from the document (every call).
  int32_t AbsoluteStart() const;
  int32_t AbsoluteEnd() const;
  void SetAbsoluteStart(int32_t Value);
  void SetAbsoluteEnd(int32_t Value);
  // Keeps the selection as absolute positions (cells by their first text) and
  // brings it back after the tree was rebuilt; an empty one restores as empty.
  void SaveSelection();
  void RestoreSelection();
  // Narrows a text selection to the elements that carry lines.
  void ShrinktoText();

  // The document's GetSelectedText.
  String Text() const;
  // Replaces the selected characters when both ends lie in one text element
  // (not in cell mode); a selection over several elements is left as it is.
  void SetText(StringView Value);

  // --- queries
  // The smallest element holding both ends (above inline wrappers, rows and
  // row groups); the document when none.
  TElement* TopElement() const;
  // The cell holding both ends, or null.
  TElement* TopCell() const;
  // In single-table cell mode: the table, the row and column counts.
  TElement* SelectedTable() const;
  int32_t SelectedRows() const;
  int32_t SelectedCols() const;
  TElement* FirstCell() const;
  TElement* LastCell() const;
  // The real end, or the line element before it when the end is at the start
  // of a text.
  TElement* LastSelected() const;
  bool IsTopSelectedCell(const TElement* E) const;
  // Distinct font families (without case) of the selected text elements.
  int32_t SelectedFontCount() const;
  // Visible characters selected (a picture counts 1).
  int32_t VisibleLength() const;

  THtDocument* const Document;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  bool CellMode = false;
  bool SingleTable = false;
  // Where the touch handles of the start and the end were last drawn (for
  // dragging them), and whether the last paint showed them (a paint starts
  // without them; clearing the selection takes them away).
  TPointF LeftPoint, RightPoint;
  bool LeftShown = false, RightShown = false;

 private:
  void DeriveCellMode();
  // In single-table cell mode: E lies in the rectangle of the two end cells.
  bool InCellRectangle(const TElement* E) const;
  // One end is a cell of the table T.
  bool EndInTable(const TElement* T) const;
  // E is a table whose every cell the selection holds (from its first cell).
  bool TableFullSelected(const TElement* E) const;
  // After a rebuild in cell mode: both ends go up to their cells, or neither.
  void RestoreCellEnds();
  // Both ends become the cells whose kept element (CellKeptBy) stands at the
  // positions saved; false, nothing changed, when one is not found.
  bool RestoreCells(int32_t Start, int32_t End);
  // The cell whose kept element stands at absolute position P, or null.
  TElement* CellAtPosition(int32_t P) const;
  // The element holding absolute position Value and the position in it
  // (AtEnd: an end, which may stand right after an element).
  bool FindAbsolute(int32_t Value, bool AtEnd, TElement*& E, int32_t& Pos) const;
  int32_t SavedStart = -1, SavedEnd = -1;
  bool SavedCellMode = false;
  TElement* FStartElement = nullptr;
  TElement* FEndElement = nullptr;
};

}  // namespace ht
