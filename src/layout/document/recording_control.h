// THtRecordingControl: the hosted control of the headless binding. It keeps
// everything the engine tells it (bounds, visibility, text, items, font,
// border, colours, number and date settings, owner drawing), counts its moves,
// and plays the user by firing its notifications, so that tests and tools see
// what the engine asked of a framework widget.
//
// A recording control may have named children (a panel's edits): the headless
// binding's owner tree, which stands for the host window's owner (the form)
// when controls are found by name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/document/binding.h"

namespace ht {

class THtRecordingControl : public IHtHostedControl {
 public:
  // Kind: a form widget kind ("edit", "listbox", ...), a registered class's
  // name, or "panel" for a container of the owner tree.
  THtRecordingControl(StringView AKind, StringView AName, const THtControlClass* AClass = nullptr);
  ~THtRecordingControl() override;

  void SetBounds(const TRectF& R) override;
  TRectF Bounds() const override { return FBounds; }
  void SetScale(float Value) override { Scale = Value; }
  void SetVisible(bool Value) override { FVisible = Value; }
  bool Visible() const override { return FVisible; }
  void SetEnabled(bool Value) override { FEnabled = Value; }
  bool Enabled() const override { return FEnabled; }
  void SetReadOnly(bool Value) override { ReadOnly = Value; }
  void SetFocus() override { FFocused = true; }
  bool Focused() const override { return FFocused; }
  String Name() const override { return FName; }
  void SetFont(StringView Family, float SizePx, bool Bold, bool Italic) override;
  int32_t FontPoints() const override { return FFontPoints; }
  void SetFontPoints(int32_t Value) override { FFontPoints = Value; }
  // An edit's or memo's text, a combo's selected item, a date or time in the
  // format settings' short date or long time format.
  String GetValue() const override;
  void SetValue(StringView Value) override;
  void SetMaxLength(int32_t Value) override { MaxLength = Value; }
  void SetPlaceholder(StringView Value) override { Hint = String(Value); }
  void SetPassword(bool Value) override { Password = Value; }
  void SetTransparent(bool Value) override { Transparent = Value; }
  void SetScrollBars(bool Value) override { ScrollBars = Value; }
  void SetRange(double AMin, double AMax, double AStep, int32_t ADigits) override;
  double Number() const override { return FNumber; }
  void SetNumber(double Value) override { FNumber = Value; }
  double DateTime() const override { return FDateTime; }
  void SetDateTime(double Value) override { FDateTime = Value; }
  void SetItems(const std::vector<String>& AItems) override;
  int32_t ItemIndex() const override { return FItemIndex; }
  void SetItemIndex(int32_t Value) override;
  void SetMultiSelect(bool Value) override { MultiSelect = Value; }
  bool ItemSelected(int32_t Index) const override;
  void SetItemSelected(int32_t Index, bool Value) override;
  std::vector<String> PropertyNames() const override;
  bool SetProperty(StringView Name, StringView Value) override;
  String Property(StringView Name) const override;

  void SetBorder(bool Value) override { FBorder = Value; }
  bool Border() const override { return FBorder; }
  void SetPasswordChar(Char Value) override { PasswordChar = Value; }
  void SetAlignment(THtControlAlignment Value) override { Alignment = Value; }
  void SetColor(uint32_t Value) override { FColor = Value; }
  uint32_t Color() const override { return FColor; }
  void SetFontColor(uint32_t Value) override { FontColor = Value; }
  void SetNumberSettings(bool AFloatMode, int32_t ADecimals, double AMin, double AMax) override;
  void SetDateKind(THtDateKind Value) override { DateKind = Value; }
  void SetOwnerDraw(bool Value) override { FOwnerDraw = Value; }
  bool OwnerDraw() const override { return FOwnerDraw; }
  void SetItemHeight(int32_t Value) override;
  int32_t ItemHeight() const override { return FItemHeight; }

  // --- the user
  void Type(StringView Value);
  void Pick(int32_t Index);
  // Toggles an item of a multiple-selection list and reports the change.
  void Toggle(int32_t Index);
  void Enter();
  void Exit();
  void KeyDown(uint16_t Key, uint32_t Shift);
  void MouseMove(float X, float Y);
  // An owner-drawn list measures its items (ItemHeights; an item measured at
  // 0 or less takes ItemHeight) and draws them one under the other onto
  // Canvas, from the client area's top left, the selected ones selected.
  void MeasureItems();
  void DrawItems(THtCanvas& Canvas);

  // --- the owner tree: named children, in order; a found child is re-parented
  // (Parent) but stays its owner's.
  std::shared_ptr<THtRecordingControl> AddChild(StringView AKind, StringView AName);
  // Frees the child of that name (any depth); false when there is none.
  bool FreeChild(StringView AName);
  // The first control of that name, depth first, children in order, names
  // without case; null when there is none. This one itself does not count.
  std::shared_ptr<THtRecordingControl> FindByName(StringView AName);
  std::vector<std::shared_ptr<THtRecordingControl>> Children;

  const String Kind;
  const THtControlClass* const Class;
  // The binding that made it (it leaves the binding's Made list when freed).
  THtHeadlessBinding* Binding = nullptr;
  // The window the control was placed in (the host, once re-parented), and
  // its owner in the owner tree (null: none).
  void* Parent = nullptr;
  THtRecordingControl* Owner = nullptr;
  float Scale = 0;
  bool ReadOnly = false, Password = false, ScrollBars = false, MultiSelect = false;
  bool Transparent = false, FloatMode = false;
  String FontFamily;
  float FontSizePx = 0;
  bool Bold = false, Italic = false;
  String Text, Hint;
  int32_t MaxLength = -1;
  Char PasswordChar = 0;
  THtControlAlignment Alignment = THtControlAlignment::caLeft;
  uint32_t FontColor = kNoControlColor;
  double Min = 0, Max = 0, Step = 0;
  int32_t Decimals = -1;
  THtDateKind DateKind = THtDateKind::dkDate;
  std::vector<String> Items;
  std::vector<bool> Selected;
  std::vector<int32_t> ItemHeights;
  // SetBounds calls that changed the bounds.
  int32_t Moves = 0;
  // Times the items were measured again for a new item height.
  int32_t ItemHeightChanges = 0;

 private:
  static void Fire(const std::function<void()>& F) {
    if (auto f = F) f();
  }
  const THtControlProperty* FindProperty(StringView Name) const;
  String FName;
  TRectF FBounds{0, 0, 100, 21};
  bool FVisible = true, FEnabled = true, FFocused = false, FBorder = true, FOwnerDraw = false;
  int32_t FFontPoints = 0;
  int32_t FItemHeight = 0;
  uint32_t FColor = kNoControlColor;
  double FNumber = 0, FDateTime = 0;
  int32_t FItemIndex = -1;
  // Registered-class properties that are not the bounds.
  std::vector<std::pair<String, String>> FValues;
};

}  // namespace ht
