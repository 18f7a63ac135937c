// The paragraph format items of the editor's toolbars: alignment, list style
// with its samples, indentation, the text-style gallery of the style book
// (with the creation of a style from the current text), line spacing and the
// clearing of formatting.
#pragma once

#include <memory>
#include <vector>

#include "editor/items/edit_items.h"

namespace ht {

class TElement;

// One named style of the gallery: a tag (empty: the text keeps its tag) with
// attributes and CSS.
struct THtStyleBookItem {
  String Name, Tag, Attr, Style;
  bool IsBlock = false;
};

// The process-wide style book, made with its ten default styles.
class THtStyleBook {
 public:
  THtStyleBook();
  THtStyleBookItem& Add(StringView AName, StringView ATag, StringView AAttr, StringView AStyle,
                        bool AIsBlock);
  THtStyleBookItem& GetItem(int32_t Index) { return *FItems[size_t(Index)]; }
  int32_t Count() const { return int32_t(FItems.size()); }

 private:
  std::vector<std::unique_ptr<THtStyleBookItem>> FItems;
};
THtStyleBook& StyleBook();

// --- alignment

class THtEditContexAlignLeft : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignLeft, THtEditContextHTMLItem)
  // Hidden with a picture current, and in a docked toolbar of a narrow editor.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexAlignCenter : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignCenter, THtEditContextHTMLItem)
  // Hidden in a docked toolbar of a narrow editor.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexAlignRight : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignRight, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexAlignFull : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexAlignFull, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

// The four alignments behind one button, for a docked toolbar of a narrow
// editor: the button shows the current paragraph alignment's icon and its
// submenu the four choices.
class THtEditContextAlign : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextAlign, THtEditContextLiveItem)
  // Only in a docked toolbar (AllowCollapse) of an editor too narrow for the
  // four buttons.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void UpdateState() override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  // The alignment whose icon the button shows.
  THAlign FLastAlign = THAlign::thInherit;
};

class THtEditContextAlignList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextAlignList, THtEditContextHTMLItem)
  String Render() override;
};

// --- lists and indentation

class THtEditContextListStyle : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextListStyle, THtEditContextLiveItem)
  // Hidden while table cells are selected as a block.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  // The list around the caret, else the live item's scope.
  THtEditorState* SaveState() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

 private:
  void ApplyListType(bool Ordered, StringView ListType);
};

class THtEditContextList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextList, THtEditContextHTMLItem)
  String Render() override;
};

class THtEditContextIncreaseIndent : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextIncreaseIndent, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtEditContextDecreaseIndent : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextDecreaseIndent, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// --- text styles

class THtEditContextTextStyle : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextTextStyle, THtEditContextLiveItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  // An inline style preview is applied / a block style preview is applied.
  bool NeedRestore = false;
  bool Changed = false;

 private:
  void RestorePreview();
  void CreateStyle(TElement* Sender);
};

class THtEditContextStyleList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextStyleList, THtEditContextHTMLItem)
  String Render() override;
  // Shows the sample of a new style in front of Sender (the create entry).
  void AddItem(const THtStyleBookItem& AItem, TElement* Sender);
};

// --- line spacing and clearing

class THtEditContextLineHeight : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextLineHeight, THtEditContextLiveItem)
  String Render() override;
  void UpdateState() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
};

class THtEditContextLineHeightList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextLineHeightList, THtEditContextHTMLItem)
  String Render() override;
};

class THtEditContextClearFormat : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextClearFormat, THtEditContextHTMLItem)
  // Also needs a selection.
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

}  // namespace ht
