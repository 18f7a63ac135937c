// The border button of the editor's toolbars and its drop-down, the border
// editor: two presets (all sides, no side), four side toggles, seven line
// samples, padding and corner-radius presets with a "+" step each, and the
// colour palette. Every click in the editor changes the border state kept by
// the button and writes the resulting CSS at once on the target: the table
// cell around the caret, the image under it, or its block; every selected cell
// when cells are selected as a block. Each click is one undo step.
#pragma once

#include <cstdint>

#include "editor/items/edit_items.h"

namespace ht {

class TElement;

// The border state and the button that opens the border editor.
class THtEditContextBorder : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextBorder, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef&, bool) { return true; }
  String Render() override;
  // Finds the target and reads its width, style, colour, padding and radius
  // (the set of sides stays: it is the user's choice).
  void UpdateState() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  // The element the border goes to for the editor's caret and selection, or
  // null (the body is no target).
  TElement* FindTarget() const;
  // The side declarations of the preview square.
  String BorderBoxCSS() const;
  // ": ", the line style, the colour, " ", the width and "px;": the tail of a
  // side's declaration.
  String BorderSuffix() const;

  // Sides: bit 0 top, 1 right, 2 bottom, 3 left.
  uint8_t CurrentBorder = 0;
  // The CSS engine's line-style ordinal (2 solid, 3 dotted, else dashed).
  uint8_t CurrentLinerStyle = 0;
  int32_t CurrentLineWidth = 0;
  // -1: not uniform, not written.
  int32_t CurrentPadding = 0;
  // -1: not written.
  int32_t CurrentRadius = 0;
  uint32_t CurrentColor = 0;
  uint32_t SelectedColor = 0;
  // The target found by the last UpdateState; not owned.
  TElement* EditorElement = nullptr;
};

// The border editor: the single item of the border button's drop-down.
class THtEditContextBorderPanel : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextBorderPanel, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef&, bool) { return true; }
  // The editor page; the panel's parent item must be a THtEditContextBorder
  // (EInvalidCast otherwise).
  String Render() override;
  void UpdateState() override;
  void OnAnyClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  // A palette click into SelectedColor; false when the dialog was cancelled or
  // Sender is no colour.
  bool BorderPanelColor(TElement* Sender);
  // The declarations written on the target.
  String BorderPanelCSS() const;
  // Writes BorderPanelCSS on the target (one undo step).
  void BorderPanelApply();
  // Marks the controls that show the current state (:checked).
  void BorderPanelMarkChecked();

  THtEditContextBorder* BorderItem = nullptr;
};

// The :checked state of an element of a toolbar page.
bool IsChecked(const TElement* E);
void SetChecked(TElement* E, bool Value);
// The system colour btnface made lighter (Percent > 0) or darker, as "#rrggbb".
String ShadeOfBtnFace(int32_t Percent);

}  // namespace ht
