// Editor toolbar items that insert or toggle at the caret, and the cell and
// spelling buttons of the docked toolbar: superscript and subscript, the
// format painter, the vertical alignment of selected cells and the next
// misspelled word (the print and copy buttons: edit_items_print.h).
#pragma once

#include <vector>

#include "editor/items/edit_items.h"

namespace ht {

class THtEditContexSup : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexSup, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexSub : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexSub, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

// Captures the format at the selection's start; the next selection made with
// the mouse takes it.
class THtEditContexFormatPainter : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexFormatPainter, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// Vertical alignment of selected table cells (shown only for a cell selection).
class THtEditContexAlignTop : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignTop, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexAlignMiddle : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignMiddle, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexAlignBottom : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignBottom, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextSpellNext : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextSpellNext, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// The item classes of the docked context toolbar, in order.
std::vector<CHtEditContextItem> DefaultContextToolbarItems();

}  // namespace ht
