// A binding whose hosted widgets only record what the engine asks of them, so
// that tests can read bounds, visibility, text, items and font, and play the
// user by firing the widgets' notifications.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "layout/document/binding.h"

namespace ht {

// Stands in for real widgets behind the engine's hosted-control interface. The binding makes a
// control for a host and hands over ownership, while the control enters itself in the binding's
// list and leaves it on destruction. Calls from the engine just store state, which tests read back
// from the fields or getters. The methods that play the user store state the same way and then
// fire the matching notification, so only they reach the engine's handlers. The binding must
// outlive its controls, because each one's destructor still edits the list.
class TFakeBinding;

class TFakeControl : public IHtHostedControl {
 public:
  TFakeControl(TFakeBinding& B, void* AHost, StringView AKind);
  ~TFakeControl() override;

  void SetBounds(const TRectF& R) override { FBounds = R; }
  TRectF Bounds() const override { return FBounds; }
  void SetScale(float Value) override { Scale = Value; }
  void SetVisible(bool Value) override { FVisible = Value; }
  bool Visible() const override { return FVisible; }
  void SetEnabled(bool Value) override { FEnabled = Value; }
  bool Enabled() const override { return FEnabled; }
  void SetReadOnly(bool Value) override { ReadOnly = Value; }
  void SetFocus() override { FFocused = true; }
  bool Focused() const override { return FFocused; }
  String Name() const override { return String(); }
  void SetFont(StringView Family, float SizePx, bool, bool) override {
    FontFamily = String(Family);
    FontSize = SizePx;
  }
  String GetValue() const override {
    // A combobox answers its chosen item: with items "a" and "b", index 1 gives "b", while -1 or 2
    // falls through to Text. Other kinds answer Text whatever the index.
    if (Kind == u"combobox" && FItemIndex >= 0 && size_t(FItemIndex) < Items.size())
      return Items[size_t(FItemIndex)];
    return Text;
  }
  void SetValue(StringView Value) override { Text = String(Value); }
  void SetMaxLength(int32_t Value) override { MaxLength = Value; }
  void SetPlaceholder(StringView Value) override { Placeholder = String(Value); }
  void SetPassword(bool Value) override { Password = Value; }
  void SetScrollBars(bool Value) override { ScrollBars = Value; }
  void SetTransparent(bool Value) override { Transparent = Value; }
  void SetRange(double AMin, double AMax, double, int32_t ADigits) override {
    Min = AMin;
    Max = AMax;
    Digits = ADigits;
  }
  double DateTime() const override { return FDateTime; }
  void SetDateTime(double Value) override { FDateTime = Value; }
  void SetItems(const std::vector<String>& AItems) override {
    Items = AItems;
    // New items start unselected, but FItemIndex keeps its value, so readers check it against the
    // new size.
    Selected.assign(Items.size(), false);
  }
  int32_t ItemIndex() const override { return FItemIndex; }
  void SetItemIndex(int32_t Value) override {
    FItemIndex = Value;
    // Single choice drops the earlier pick: of three items, index 0 then 2 leaves only the last
    // selected, while with MultiSelect both stay. Index -1 in single choice clears all.
    if (!MultiSelect) std::fill(Selected.begin(), Selected.end(), false);
    if (Value >= 0 && size_t(Value) < Selected.size()) Selected[size_t(Value)] = true;
  }
  void SetMultiSelect(bool Value) override { MultiSelect = Value; }
  bool ItemSelected(int32_t Index) const override {
    return Index >= 0 && size_t(Index) < Selected.size() && Selected[size_t(Index)];
  }
  void SetItemSelected(int32_t Index, bool Value) override {
    if (Index >= 0 && size_t(Index) < Selected.size()) Selected[size_t(Index)] = Value;
  }

  // The user: types, picks, enters and leaves.
  void Type(StringView Value) {
    // Stored before firing, so a handler that calls GetValue sees the new text.
    Text = String(Value);
    Fire(OnChange);
  }
  void Pick(int32_t Index) {
    SetItemIndex(Index);
    Fire(OnChange);
  }
  void Changed() { Fire(OnChange); }
  void Enter() {
    FFocused = true;
    Fire(OnEnter);
  }
  void Exit() {
    FFocused = false;
    Fire(OnExit);
  }

  TFakeBinding& Binding;
  void* Host;
  String Kind;
  float Scale = 0;
  bool ReadOnly = false, Password = false, ScrollBars = false, MultiSelect = false;
  String FontFamily;
  float FontSize = 0;
  String Text, Placeholder;
  bool Transparent = false;
  // Stays -1 until SetMaxLength is called, so a test can tell an unset limit from 0.
  int32_t MaxLength = -1;
  double Min = 0, Max = 0;
  int32_t Digits = -1;
  std::vector<String> Items;
  std::vector<bool> Selected;

 private:
  static void Fire(const std::function<void()>& F) {
    // Calls a copy, so a handler may reassign the notification or destroy the control while it
    // runs; an empty one is skipped.
    if (auto f = F) f();
  }
  TRectF FBounds{};
  bool FVisible = true;
  bool FEnabled = true;
  bool FFocused = false;
  double FDateTime = 0;
  int32_t FItemIndex = -1;
};

class TFakeBinding : public THtHeadlessBinding {
 public:
  using THtHeadlessBinding::THtHeadlessBinding;
  std::unique_ptr<IHtHostedControl> CreateControl(void* AHost, StringView Kind) override {
    if (!AHost) return nullptr;
    return std::make_unique<TFakeControl>(*this, AHost, Kind);
  }
  // The widgets alive, in the order they were made.
  std::vector<TFakeControl*> Controls;
  // Counts every control created and never goes down, so a rebuilt widget shows here even when
  // Controls has the same size.
  int32_t Made = 0;
};

inline TFakeControl::TFakeControl(TFakeBinding& B, void* AHost, StringView AKind)
    : Binding(B), Host(AHost), Kind(AKind) {
  ++B.Made;
  B.Controls.push_back(this);
}

inline TFakeControl::~TFakeControl() {
  auto& c = Binding.Controls;
  // Keeps the remaining controls in creation order.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

}  // namespace ht
