// The hosted control of the headless binding.
#include "layout/document/recording_control.h"

#include <algorithm>
#include <cmath>

#include "core/base/string.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"

namespace ht {

namespace {

// Property names compare ignoring case and "-".
String NameKey(StringView Name) {
  String k;
  k.reserve(Name.size());
  // "Item-Height" and "itemheight" both give "itemheight". Only ASCII letters are folded.
  for (Char c : Name)
    if (c != u'-') k += AsciiLowerChar(c);
  return k;
}

// Key must already have gone through NameKey: "Left" as written would not match.
bool IsBoundsProperty(StringView Key) {
  return Key == u"left" || Key == u"top" || Key == u"width" || Key == u"height";
}

}  // namespace

// Kind is stored in lower case because GetValue and SetValue compare it with lower-case literals.
THtRecordingControl::THtRecordingControl(StringView AKind, StringView AName,
                                         const THtControlClass* AClass)
    : Kind(AsciiLower(AKind)), Class(AClass), FName(AName) {}

THtRecordingControl::~THtRecordingControl() {
  // Made holds raw pointers, so a control takes itself out before it dies. Controls from AddChild
  // have no Binding and were never listed. The binding must still exist at this point.
  if (Binding) {
    auto& m = Binding->Made;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
  }
}

// The edges are compared exactly, so setting the same rectangle again leaves Moves as it was.
void THtRecordingControl::SetBounds(const TRectF& R) {
  if (R.Left != FBounds.Left || R.Top != FBounds.Top || R.Right != FBounds.Right ||
      R.Bottom != FBounds.Bottom)
    ++Moves;
  FBounds = R;
}

void THtRecordingControl::SetFont(StringView Family, float SizePx, bool ABold, bool AItalic) {
  FontFamily = String(Family);
  FontSizePx = SizePx;
  Bold = ABold;
  Italic = AItalic;
}

String THtRecordingControl::GetValue() const {
  // For lists the value comes from the item index, not from Text; an index of -1 or past the end
  // gives an empty string.
  if (Kind == u"combobox" || Kind == u"listbox")
    return FItemIndex >= 0 && size_t(FItemIndex) < Items.size() ? Items[size_t(FItemIndex)]
                                                                : String();
  // A date of 0 counts as unset and reads as empty, whereas a time of 0 is still formatted, since
  // it is midnight.
  if (Kind == u"date") return FDateTime == 0 ? String() : DateToStr(FDateTime);
  if (Kind == u"time") return TimeToStr(FDateTime);
  return Text;
}

void THtRecordingControl::SetValue(StringView Value) {
  if (Kind == u"date" || Kind == u"time") {
    TDateTime t = 0;
    // Text that does not parse leaves the previous date or time in place.
    if (Kind == u"time" ? TryStrToTime(Value, t) : TryStrToDate(Value, t)) FDateTime = t;
    return;
  }
  Text = String(Value);
}

void THtRecordingControl::SetRange(double AMin, double AMax, double AStep, int32_t ADigits) {
  Min = AMin;
  Max = AMax;
  Step = AStep;
  Decimals = ADigits;
}

// Shares Min, Max and Decimals with SetRange, so the later of the two calls wins; Step is left
// alone here.
void THtRecordingControl::SetNumberSettings(bool AFloatMode, int32_t ADecimals, double AMin,
                                            double AMax) {
  FloatMode = AFloatMode;
  Decimals = ADecimals;
  Min = AMin;
  Max = AMax;
}

void THtRecordingControl::SetItems(const std::vector<String>& AItems) {
  Items = AItems;
  // Selected runs parallel to Items, so it is resized with them. Emptying ItemHeights makes
  // DrawItems measure the new items.
  Selected.assign(Items.size(), false);
  ItemHeights.clear();
  // An index that still fits is kept: index 2 survives a new list of three items but becomes -1
  // with two.
  if (FItemIndex >= int32_t(Items.size())) FItemIndex = -1;
}

void THtRecordingControl::SetItemIndex(int32_t Value) {
  FItemIndex = Value >= 0 && size_t(Value) < Items.size() ? Value : -1;
  // With multiple selection the earlier flags stay and the new index is added to them; otherwise
  // at most one flag remains set.
  if (!MultiSelect) std::fill(Selected.begin(), Selected.end(), false);
  if (FItemIndex >= 0) Selected[size_t(FItemIndex)] = true;
}

bool THtRecordingControl::ItemSelected(int32_t Index) const {
  return Index >= 0 && size_t(Index) < Selected.size() && Selected[size_t(Index)];
}

void THtRecordingControl::SetItemSelected(int32_t Index, bool Value) {
  if (Index >= 0 && size_t(Index) < Selected.size()) Selected[size_t(Index)] = Value;
}

// ---------------------------------------------------------------------------------
// Properties of a registered class

const THtControlProperty* THtRecordingControl::FindProperty(StringView Name) const {
  // Form widget kinds and children of the owner tree have no class, so every property lookup on
  // them fails.
  if (!Class) return nullptr;
  const String key = NameKey(Name);
  for (const THtControlProperty& p : Class->Properties)
    if (NameKey(p.Name) == key) return &p;
  return nullptr;
}

std::vector<String> THtRecordingControl::PropertyNames() const {
  std::vector<String> r;
  if (Class)
    for (const THtControlProperty& p : Class->Properties) r.push_back(p.Name);
  return r;
}

// The value is first checked and normalised according to the property's kind, then goes to the
// bounds or to FValues. A value that fails its check returns false and changes nothing.
bool THtRecordingControl::SetProperty(StringView Name, StringView Value) {
  const THtControlProperty* p = FindProperty(Name);
  if (!p) return false;
  String text(Value);
  switch (p->Kind) {
    case THtControlPropertyKind::pkInteger:
    case THtControlPropertyKind::pkInt64: {
      // 64-bit properties take the value as a 32-bit integer, as the framework
      // reads it.
      int32_t v = 0;
      if (!TryStrToInt(Trim(Value), v)) return false;
      text = IntToStr(v);
      break;
    }
    case THtControlPropertyKind::pkEnumeration: {
      // Hyphens are dropped and case is ignored, so "al-client" matches a member "alClient"; the
      // member's own spelling is what gets stored.
      String bare;
      for (Char c : Value)
        if (c != u'-') bare += c;
      const auto it = std::find_if(p->Members.begin(), p->Members.end(),
                                   [&](const String& M) { return SameTextAscii(M, bare); });
      if (it == p->Members.end()) return false;
      text = *it;
      break;
    }
    case THtControlPropertyKind::pkFloat: {
      double v = 0;
      // Invariant settings keep the decimal separator independent of the user's locale, both in
      // parsing and in the stored text.
      if (!TryStrToFloat(Trim(Value), v, FormatSettings::Invariant())) return false;
      text = FloatToStr(v, FormatSettings::Invariant());
      break;
    }
    case THtControlPropertyKind::pkText:
      break;
  }
  const String key = NameKey(p->Name);
  if (IsBoundsProperty(key)) {
    int32_t v = 0;
    // Bounds take whole numbers whatever kind the property is declared as, so a float property's
    // "12.5" is refused here.
    if (!TryStrToInt(text, v)) return false;
    TRectF b = FBounds;
    // Left and top move the box and keep its size, while width and height move only the far edge.
    // From 0..100 across, left 10 gives 10..110, and width 50 then gives 10..60.
    if (key == u"left") b = TRectF{float(v), b.Top, float(v) + b.Width(), b.Bottom};
    if (key == u"top") b = TRectF{b.Left, float(v), b.Right, float(v) + b.Height()};
    if (key == u"width") b.Right = b.Left + float(v);
    if (key == u"height") b.Bottom = b.Top + float(v);
    SetBounds(b);
    return true;
  }
  // Replacing an existing entry keeps one value per key, which Property relies on when it returns
  // the first match.
  for (auto& [n, v] : FValues)
    if (n == key) {
      v = text;
      return true;
    }
  FValues.emplace_back(key, text);
  return true;
}

String THtRecordingControl::Property(StringView Name) const {
  const THtControlProperty* p = FindProperty(Name);
  if (!p) return String();
  const String key = NameKey(p->Name);
  // Bounds are read from FBounds, so they also reflect SetBounds calls; fractions round to the
  // nearest integer, 12.5 to 13.
  if (key == u"left") return IntToStr(int32_t(std::lround(FBounds.Left)));
  if (key == u"top") return IntToStr(int32_t(std::lround(FBounds.Top)));
  if (key == u"width") return IntToStr(int32_t(std::lround(FBounds.Width())));
  if (key == u"height") return IntToStr(int32_t(std::lround(FBounds.Height())));
  for (const auto& [n, v] : FValues)
    if (n == key) return v;
  // A property never set reads as a default: the first member for an enumeration, "0" for other
  // non-text kinds, and empty for text. An unknown name also reads as empty.
  if (p->Kind == THtControlPropertyKind::pkEnumeration && !p->Members.empty())
    return p->Members.front();
  if (p->Kind != THtControlPropertyKind::pkText) return u"0";
  return String();
}

// ---------------------------------------------------------------------------------
// The user

void THtRecordingControl::Type(StringView Value) {
  // Only the simulated user actions fire OnChange; SetValue and SetItemIndex stay silent.
  Text = String(Value);
  Fire(OnChange);
}

void THtRecordingControl::Pick(int32_t Index) {
  SetItemIndex(Index);
  Fire(OnChange);
}

void THtRecordingControl::Toggle(int32_t Index) {
  if (Index < 0 || size_t(Index) >= Selected.size()) return;
  Selected[size_t(Index)] = !Selected[size_t(Index)];
  // The index follows the toggled item even when it was just deselected. Going through
  // SetItemIndex instead would set the flag again.
  FItemIndex = Index;
  Fire(OnChange);
}

void THtRecordingControl::Enter() {
  // The focus state changes before the notification, so a handler already sees Focused as true.
  // SetFocus sets the same state without firing OnEnter.
  FFocused = true;
  Fire(OnEnter);
}

void THtRecordingControl::Exit() {
  FFocused = false;
  Fire(OnExit);
}

void THtRecordingControl::KeyDown(uint16_t Key, uint32_t Shift) {
  // The handler is copied before the call, so it may replace or clear OnKeyDown while it is
  // running.
  if (auto f = OnKeyDown) f(Key, Shift);
}

void THtRecordingControl::MouseMove(float X, float Y) {
  if (auto f = OnMouseMove) f(X, Y);
}

void THtRecordingControl::MeasureItems() {
  // Every item starts at the default height, so ItemHeights matches Items in length even without a
  // measuring callback.
  ItemHeights.assign(Items.size(), FItemHeight);
  const auto measure = OnMeasureItem;
  if (!measure) return;
  for (size_t i = 0; i < Items.size(); ++i) {
    const int32_t h = measure(int32_t(i));
    if (h > 0) ItemHeights[i] = h;
  }
}

void THtRecordingControl::SetItemHeight(int32_t Value) {
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  ++ItemHeightChanges;
  // An empty list no longer matches the item count, which makes the next DrawItems measure again.
  ItemHeights.clear();
}

void THtRecordingControl::DrawItems(THtCanvas& Canvas) {
  if (ItemHeights.size() != Items.size()) MeasureItems();
  const auto draw = OnDrawItem;
  if (!draw) return;
  float y = 0;
  for (size_t i = 0; i < Items.size(); ++i) {
    // Each row starts where the last one ended: heights 20 and 30 give rows 0..20 and 20..50.
    const TRectF r{0, y, FBounds.Width(), y + float(ItemHeights[i])};
    draw(int32_t(i), Canvas, r, ItemSelected(int32_t(i)));
    y = r.Bottom;
  }
}

// ---------------------------------------------------------------------------------
// The owner tree

std::shared_ptr<THtRecordingControl> THtRecordingControl::AddChild(StringView AKind,
                                                                   StringView AName) {
  // Children holds the owning reference, while Owner is a plain back pointer. Binding stays null,
  // so the child never enters a Made list.
  auto c = std::make_shared<THtRecordingControl>(AKind, AName);
  c->Owner = this;
  c->Parent = this;
  Children.push_back(c);
  return c;
}

bool THtRecordingControl::FreeChild(StringView AName) {
  for (auto it = Children.begin(); it != Children.end(); ++it) {
    if (SameTextAscii((*it)->Name(), AName)) {
      // Erasing invalidates the iterator, hence the immediate return. The child's own subtree goes
      // with it unless a shared reference is held elsewhere.
      Children.erase(it);
      return true;
    }
    if ((*it)->FreeChild(AName)) return true;
  }
  return false;
}

std::shared_ptr<THtRecordingControl> THtRecordingControl::FindByName(StringView AName) {
  for (const auto& c : Children) {
    if (SameTextAscii(c->Name(), AName)) return c;
    if (auto f = c->FindByName(AName)) return f;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------
// The headless binding's controls

std::unique_ptr<IHtHostedControl> THtHeadlessBinding::CreateControl(void* Host, StringView Kind) {
  if (!RecordControls || !Host) return nullptr;
  const THtControlClass* cls = nullptr;
  if (!IsFormControlKind(Kind)) {
    // The loop runs to the end, so when several classes share a name the last one is used.
    for (const THtControlClass& c : Classes)
      if (SameTextAscii(c.Name, Kind)) cls = &c;
    if (!cls) return nullptr;
  }
  auto c = std::make_unique<THtRecordingControl>(Kind, StringView(), cls);
  c->Parent = Host;
  c->Binding = this;
  // Recording controls are visible by default; one made for a host starts hidden until it is
  // shown.
  c->SetVisible(false);
  // The caller owns the control; Made only observes it, and the destructor removes the entry.
  Made.push_back(c.get());
  return c;
}

std::unique_ptr<IHtHostedControl> THtHeadlessBinding::FindControl(void* Host, StringView Name) {
  if (!RecordControls || !Host || !Owner || Name.empty()) return nullptr;
  std::shared_ptr<THtRecordingControl> found;
  // The order matters for duplicate names. If the first child contains an "x" and the second child
  // is itself "x", the owner search finds the nested one and the level search finds the second
  // child.
  if (Traits().FindControlsViaOwner) {
    found = Owner->FindByName(Name);
  } else {
    // Level by level: the children first, then theirs.
    std::vector<std::shared_ptr<THtRecordingControl>> level = Owner->Children;
    while (!found && !level.empty()) {
      std::vector<std::shared_ptr<THtRecordingControl>> next;
      for (const auto& c : level) {
        if (SameTextAscii(c->Name(), Name)) {
          found = c;
          break;
        }
        next.insert(next.end(), c->Children.begin(), c->Children.end());
      }
      level = std::move(next);
    }
  }
  if (!found) return nullptr;
  found->Parent = Host;
  // The owner tree keeps ownership, so the caller gets a wrapper with a weak reference, and
  // FreeChild can still free the control while the wrapper exists.
  return std::make_unique<THtWeakHostedControl>(std::weak_ptr<IHtHostedControl>(found));
}

}  // namespace ht
