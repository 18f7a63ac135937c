// The toolbar items of the HTML editor (items of THtEditContextPanel,
// controls/toolbars/edit_context.h, whose editor object is a THtmlEditor).
//
// THtEditContextHTMLItem is an item bound to the editor; it hides while an
// image or SVG picture is the current element and nothing is selected.
// THtEditContextLiveItem opens a submenu whose entries preview their value in
// the document while the pointer is over them: the document is saved when the
// submenu opens, previews record no undo steps, a committed choice turns the
// saved state into one undo step, and a submenu closed without a choice puts
// the document back as it was.
//
// The character format items (bold, italic, underline, strike, text and
// background colour, font size and name), the separator and the line break
// live here; the paragraph format items in edit_items_para.h.
#pragma once

#include <memory>
#include <vector>

#include "controls/toolbars/edit_context.h"
#include "core/base/string.h"

namespace ht {

class THtmlEditor;
class THtEditorState;

class THtEditContextHTMLItem : public THtEditContextItem {
  HT_CONTEXT_ITEM(THtEditContextHTMLItem)
 public:
  using THtEditContextItem::THtEditContextItem;
  // Shown unless nothing is selected and the current element is a picture
  // ("img", "image", "svg").
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);
  // The panel's editor (EInvalidCast when it is not a THtmlEditor).
  THtmlEditor* Editor() const;
  // Repaints the editor's view.
  void RepaintEditor() const;
};

class THtEditContextLiveItem : public THtEditContextHTMLItem {
  HT_CONTEXT_ITEM(THtEditContextLiveItem)
 public:
  using THtEditContextHTMLItem::THtEditContextHTMLItem;
  ~THtEditContextLiveItem() override;

  // Opens the submenu (FSubmenuClass, FDefaultSubmenuWidth) under Sender and
  // starts previewing, or closes it when it is open.
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void ShowSubmenuAt(TPoint P, CHtEditContextItem SubmenuClass, int32_t DefaultWidth) override;
  // A commit element keeps the previewed document as one undo step.
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  // Ends previewing; an uncommitted preview is reverted.
  void HideSubmenu() override;
  // Saves the document around the selection, or the caret's block, or the
  // whole document, in FLastState.
  virtual THtEditorState* SaveState();
  // Sender has a non-empty id.
  virtual bool IsCommitElement(TElement* Sender);

  std::unique_ptr<THtEditorState> FLastState;
  CHtEditContextItem FSubmenuClass = nullptr;
  bool FDocumentChanged = false;

 protected:
  // Puts FLastState on the undo stack as the newest step (redo is emptied).
  void Commit();
  // Puts the document back from FLastState (without saving the replaced state).
  void RestoreLastState();
  // Frees FLastState, reverting the preview when the document changed.
  void EndPreview();
  void StartPreview();
};

// --- layout items

class THtEditContextSpace : public THtEditContextHTMLItem {
  HT_CONTEXT_ITEM(THtEditContextSpace)
 public:
  using THtEditContextHTMLItem::THtEditContextHTMLItem;
  static constexpr bool kIsSpace = true;
  static bool IsApplicable(const THtEditorRef&, bool) { return true; }
  String Render() override;
};

class THtEditContextLineBreak : public THtEditContextSpace {
  HT_CONTEXT_ITEM(THtEditContextLineBreak)
 public:
  using THtEditContextSpace::THtEditContextSpace;
  static constexpr bool kIsSpace = false;
  static constexpr bool kIsLineBreak = true;
  String Render() override;
};

// --- style toggles

#define HT_EDITOR_ITEM(T, Base) \
  HT_CONTEXT_ITEM(T)            \
 public:                        \
  using Base::Base;

class THtEditContexBold : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexBold, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextItalic : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextItalic, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextUnderline : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextUnderline, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContexStrike : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContexStrike, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

// --- colours

// The palette: "auto", six rows of theme colours, one of standard colours
// (swatches with id "c"), "other".
class THtEditContextColor : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextColor, THtEditContextHTMLItem)
  String Render() override;
};
// The palette's markup with the captions translated by Item.
String ColorPaletteHTML(THtEditContextItem& Item);
// The other-colours dialog (through the dialog service).
bool ChooseColor(uint32_t& Color);

class THtEditContextTextColor : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextTextColor, THtEditContextLiveItem)
  String Render() override;
  void UpdateState() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

 protected:
  // Gives the selection (or the pending format) the colour.
  virtual void ApplyColor(uint32_t Color);
  // The indicator's declaration last written.
  String FShownColor;
};

class THtEditContextBGColor : public THtEditContextTextColor {
  HT_EDITOR_ITEM(THtEditContextBGColor, THtEditContextTextColor)
  String Render() override;

 protected:
  void ApplyColor(uint32_t Color) override;
};

// --- font size and name

class THtEditContextFontSize : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextFontSize, THtEditContextLiveItem)
  String Render() override;
  void UpdateState() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtEditContextFontSizeList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextFontSizeList, THtEditContextHTMLItem)
  String Render() override;
};

class THtEditContextFont : public THtEditContextLiveItem {
  HT_EDITOR_ITEM(THtEditContextFont, THtEditContextLiveItem)
  String Render() override;
  void UpdateState() override;
  void OnSubmenuElementEnter(TElement* Sender) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

 protected:
  // The button's markup with the button's own style declarations.
  String RenderButton(StringView Style);
};

// The font button of the docked toolbar: narrower in a narrow editor.
class THtEditContextFontFlex : public THtEditContextFont {
  HT_EDITOR_ITEM(THtEditContextFontFlex, THtEditContextFont)
  String Render() override;
};

class THtEditContextFontList : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextFontList, THtEditContextHTMLItem)
  String Render() override;
  // The families the list shows, sorted: every installed one when Expanded.
  std::vector<String> Families() const;
  bool Expanded = false;
};

// The client width above which a docked toolbar shows the wide items: 1000
// pixels at 96 dots per inch, proportionally more at higher resolutions.
bool EditorIsWide(const THtmlEditor& E);

}  // namespace ht
