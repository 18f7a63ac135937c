// Editor toolbar items that insert things at the caret or change the text
// around it: emoji (the 42 pictures of the program's resources "X62976" to
// "X63017", type PNG), multi-column layout and its rule, letter case (both
// live: the hovered choice is previewed), footnote and link. Superscript,
// subscript and the format painter are in edit_items_insert.h, the style book
// with the paragraph items in edit_items_para.h.
#pragma once

#include "editor/items/edit_items.h"
#include "editor/items/editor_resources.h"

namespace ht {

// The emoji button: hidden with a selection or a cell selection and while a
// replaced element (an image, a formula) is the current element.
class THtEditContextSmiles : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextSmiles, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  // A click on an emoji embeds its picture at the caret ("width: 1em",
  // "resize: none").
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// The emoji list: 42 pictures of 30 pixels.
class THtEditContextSmileList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextSmileList, THtEditContextHTMLItem)
  String Render() override;
};

// Columns of the caret's block (column-count) and the rule between them
// (column-rule), previewed while hovered; each click one undo step.
class THtEditContextColumns : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextColumns, THtEditContextLiveItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// The column choices ("colitem", columns 1 to 4) and rule choices
// ("lineitem", line 0 to 3), the current ones active.
class THtEditContextColumnList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextColumnList, THtEditContextHTMLItem)
  String Render() override;
  void UpdateState() override;
};

// Letter case of the selection, previewed while hovered.
class THtEditContextTextCase : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextTextCase, THtEditContextLiveItem)
  String Render() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
};

// The four case entries (attribute textcase: the TTextCaseAction values 0 to 3).
class THtEditContextTextCaseList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextTextCaseList, THtEditContextHTMLItem)
  String Render() override;
};

// Asks for a footnote's text and inserts it at the caret.
class THtEditContextFootnote : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextFootnote, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// Adds or edits the link around the caret, the selection or the picture under
// the caret (URL, title and target asked in one dialog).
class THtEditContextLink : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextLink, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

}  // namespace ht
