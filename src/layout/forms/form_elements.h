// The form control elements: "input", "select" and "textarea", replaced inline
// boxes on TBaseInputElement.
//
// In a document shown in a host window (its Control is set) and not laid out
// in pages, text inputs, selects and text areas are edited through hosted
// widgets of the configuration's binding (IHtHostedControl): the element makes
// its widget during the box pass of its first layout, hidden, owns it, places
// it over its content box before every paint and hides it when it is not
// displayed. Check boxes, radio buttons and buttons are drawn by the canvas
// and answer the mouse themselves. Without a host, or in pages, no widget is
// made and the values are painted as text.
//
// The form value lives in the widget while there is one and in the attributes
// otherwise ("value", "checked", "selected"); the change handlers keep the
// attributes in step, so that serialising the document writes what the user
// entered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/document/binding.h"
#include "layout/forms/base_input_element.h"

namespace ht {

enum class TInputType : uint8_t { itText, itCheck, itRadio, itButton };

class TInputElement : public TBaseInputElement {
  HT_NODE_CLASS(TInputElement);

 public:
  TInputElement() noexcept = default;
  ~TInputElement() override;

  // The type from "type" (again on every attribute, in the attribute list's
  // order), then: "checked" makes a check box unless it is a radio and checks
  // it; "disabled" disables; "size" is a width of that many em; "value" is the
  // value (SetValue) and a button's caption.
  void ParseAttribute(StringView Param, StringView Value) override;
  void CreateStyle() override;
  // :valid / :invalid for a required text input; then as for any element, the
  // widget's font following; paged, a text input without border and without
  // border="0" gets "border: solid gray 1px".
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  // Makes the widget of a text input (see the file comment), lays the box out,
  // then sets the baseline of text inputs and check boxes.
  void CalcBoxes(TFlow* Flow) override;
  // As any inline-block's, then the baseline again (the box's own).
  bool CalcLayout() override;
  // Check boxes and radios 14 x 14 (ratio kept); buttons as wide as their
  // caption + 16; others 150; as high as the widget, else the font size + 4.
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // Only buttons, radios drawn as boxes and text inputs with a background of
  // their own fill a background.
  void FillBackground(const THtDrawInfo& DI) override;
  void UpdateControlPositions(bool Shown) override;
  void UpdateHostedControls() override;
  // After the element's own handling, unless "readonly": the release toggles
  // an enabled check box and checks an enabled radio (the document restyles and
  // repaints); other inputs focus their widget.
  void DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) override;
  void StyleChanged(bool ForceRecalc) override;

  // The widget's text (a date or time edit's value in the format settings'
  // short date / long time format); without one "true" or "false" for check
  // boxes and radios, else the "value" attribute.
  String Value() const override;
  // The widget's text, then the "value" attribute.
  void SetValue(StringView AValue) override;
  bool Disabled() const override;
  void SetDisabled(bool AValue) override;

  // Shows the widget when the element is visible, hides it otherwise.
  virtual void UpdateControlVisibility();
  // The widget lost the focus: :focus and :focus-within go off up the chain,
  // "blur" runs.
  virtual void ControlExit();
  // The widget changed: "change" runs at once, the style is recalculated, a
  // text input's "value" attribute takes the widget's value.
  void ControlChanged();
  // The widget got the focus: :focus here and :focus-within on every ancestor,
  // "mouseup", the click, OnControlMouseUp, then "focus".
  void ControlEnter();

  bool Checked() const noexcept { return Flags.contains(TElementFlag::efChecked); }
  // Checks or unchecks ("checked" attribute, :checked); a checked radio
  // unchecks the other checked inputs of the document with its (non-empty)
  // name. Then ControlChanged.
  void SetChecked(bool Value);
  // Gives the widget the focus when it is shown.
  void Focus();
  bool Focused() const;
  IHtHostedControl* Control() const noexcept { return FControl.get(); }
  // A button's caption.
  const String& Caption() const noexcept { return FCaption; }

  TInputType InputType = TInputType::itText;

 private:
  void CreateInputControl();
  void SyncControlFont();
  // An edit's colour from the element's background; with a CSS border the
  // edit has no frame of its own and is as high as the font + 4, else it has
  // its frame (again).
  void UpdateControlStyle();
  // The run's ascent (from its top margin edge): a text input's centred text's
  // baseline, 0.9 of a check box's height, a radio's bottom border edge, a
  // button's centred caption's.
  void PlaceBaseline();
  // :valid / :invalid from "required" and the value; true when they changed.
  bool UpdateValidity(TBaseElementStyle& S);
  void DrawCheck(const TRectF& R);
  void DrawRadio(const TRectF& R);
  // The widget kind of the "type" attribute: "date", "time", "number", "edit".
  String ControlKind() const;

  std::unique_ptr<IHtHostedControl> FControl;
  String FKind;
  String FCaption;
  bool FDisabled = false;
};

class TSelectElement : public TBaseInputElement {
  HT_NODE_CLASS(TSelectElement);

 public:
  TSelectElement() noexcept = default;
  ~TSelectElement() override;

  // The options of the element's "option" children, in order: value (empty
  // when missing) and the option, display text (the option's inner text); the
  // last option marked "selected" is the selected one.
  void AfterParse() override;
  void SetInnerHTML(String Value) override;
  // Appends an option with text AName and the attribute value AKey; the list's
  // value of the option is AKey, or AName when AKey is empty.
  void AddString(StringView AName, StringView AKey);
  // Paged, the print border as for text inputs; then the options are measured.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  void CalcBoxes(TFlow* Flow) override;
  // As any inline-block's, then the baseline again (0.7 of the box less 4, plus 2).
  bool CalcLayout() override;
  // Makes the widget when the document has a host (a combo box without "size",
  // else a list box), the width of the widest option.
  virtual void CreateControl();
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  // Paged: the selected option's text.
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void UpdateControlPositions(bool Shown) override;
  void UpdateHostedControls() override;
  void Focus();

  // The widget's selected value (a combo box: the option's value, else its
  // text; a multiple list box: the values of the selected options joined by
  // ","); empty without a widget.
  String Value() const override;
  void SetValue(StringView AValue) override;
  // The selected option's text.
  String DisplayValue() const override;
  bool Disabled() const override;
  void SetDisabled(bool AValue) override;
  // The widget's selection changed: "change" runs at once, the style is
  // recalculated and the selected options get "selected", the others lose it.
  void SelectChanged();
  // A list box selects its last item (a combo box: nothing).
  void ScrolltoBottom();

  IHtHostedControl* Control() const noexcept { return FControl.get(); }
  // The owner-drawn list's item Index: the height of its text laid out as
  // HTML + 6 x the surface scale (0 when it cannot be laid out); drawn onto
  // Canvas into R, a selected one in the binding's highlight colours.
  int32_t MeasureItem(int32_t Index);
  void DrawItem(int32_t Index, THtCanvas& Canvas, const TRectF& R, bool Selected);
  bool IsComboBox = true;
  // The HTML of each item of the owner-drawn list: an option's text encoded
  // (it shows as it reads), an AddString text as given (its markup renders).
  std::vector<String> ItemHtml;
  std::vector<String> OptionValues;
  std::vector<String> OptionTexts;
  int32_t SelectedIndex = -1;
  // The width of the widest option text, whole pixels.
  int32_t NaturalWidth = 0;

 private:
  void PlaceBaseline();
  // A laid-out document of the item's HTML, Width device pixels wide (less
  // the scroll bar), in the select's configuration and canvas class.
  std::unique_ptr<THtDocument> ItemDocument(int32_t Index, float Width) const;
  void MeasureOptions();
  // A list box of several selected items.
  bool MultiSelect() const;
  void FillControlItems();
  void UpdateControlWidth();
  // The widget's width (device pixels) the element's CSS widths allow.
  float LimitedWidth() const;

  std::unique_ptr<IHtHostedControl> FControl;
};

class TTextAreaElement : public TBaseInputElement {
  HT_NODE_CLASS(TTextAreaElement);

 public:
  TTextAreaElement() noexcept = default;
  ~TTextAreaElement() override;

  void ParseAttribute(StringView Param, StringView Value) override;
  // Makes the memo when the document has a host, then lays the box out.
  void CalcBoxes(TFlow* Flow) override;
  // The memo's size; without one cols x half the font size by rows x the font
  // size (20 and 2 when not given).
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  // Paged: the text.
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  void UpdateControlPositions(bool Shown) override;
  void UpdateHostedControls() override;
  // The element as HTML; with a memo its text stands for the children.
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
  void Focus();

  // The memo's text; empty without one.
  String Value() const override;
  // The memo's text; nothing without one.
  void SetValue(StringView AValue) override;
  bool Disabled() const override;
  void SetDisabled(bool AValue) override;

  IHtHostedControl* Control() const noexcept { return FControl.get(); }
  // "cols" and "rows" when they are integers, else 0.
  int32_t ColsAttr = 0, RowsAttr = 0;

 private:
  void CreateMemo();
  // The text of the element's text children.
  String ChildText() const;

  std::unique_ptr<IHtHostedControl> FControl;
};

}  // namespace ht
