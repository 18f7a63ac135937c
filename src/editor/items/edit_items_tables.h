// The table items of the editor's toolbars: the table button, whose drop-down
// offers a 10 x 8 grid for a new table (the table is inserted at the caret
// while the pointer moves over the grid and resized live; a click on the grid
// keeps it as one undo step, closing takes it out again) beside the controls
// for border line, width, cell padding, cell spacing and border colour, which
// edit the table of a cell selection when there is one; and the merge button
// for selected cells. The vertical alignment buttons of selected cells are in
// edit_items_insert.h, the collapsed paragraph alignment in edit_items_para.h.
#pragma once

#include <cstdint>

#include "editor/items/edit_items.h"

namespace ht {

class TElement;
class TTableElement;

class THtEditContextAddTable : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextAddTable, THtEditContextLiveItem)
  String Render() override;
  // The edited table (the cell selection's, else the one inserted live) and
  // its settings.
  void UpdateState() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  // The parent of the selection's top element, else of the caret's block,
  // else the document.
  THtEditorState* SaveState() override;
  // Only a cell of the grid commits.
  bool IsCommitElement(TElement* Sender) override;
  // Over the grid: inserts the live table, or resizes it.
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void HideSubmenu() override;

  // A palette click into CurrentColor; false when Sender is no colour.
  bool AddTableColor(TElement* Sender);
  // Writes the settings on the edited table.
  void AddTableApply();
  // Marks the controls that show the settings (:checked).
  void AddTableMarkChecked();
  // The edited table, when it is still in the editor's document.
  TTableElement* EditedTable() const;

  bool NeedRestore = false;
  int32_t CurrentLineWidth = 0;
  int32_t CurrentPadding = 0;
  int32_t CurrentSpacing = 0;
  // Percent; 0 automatic; -1 a width in another unit, left alone.
  int32_t CurrentWidth = 0;
  uint32_t CurrentColor = 0;
  TElement* EditorElement = nullptr;
  TElement* FAddedTable = nullptr;

 private:
  void InsertLiveTable(int32_t Cols, int32_t Rows);
  // A property of a table selected in the document was changed in this visit.
  bool FPropertiesChanged = false;
};

// The table button's drop-down page: the grid (without an edited table) and
// the controls.
class THtEditContextAddTableList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextAddTableList, THtEditContextHTMLItem)
  String Render() override;
  // Over a grid cell: the title shows the size, the cells up to it are checked.
  void OnElementEnter(TElement* Sender) override;
};

class THtEditContextMergeCells : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextMergeCells, THtEditContextHTMLItem)
  // Only while table cells are selected as a block.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// For a cell of the grid table "main" of the table page: its column and row
// (from 0); false for any other element.
bool TableGridCell(TElement* E, int32_t& Col, int32_t& Row);

}  // namespace ht
