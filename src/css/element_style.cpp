/*
 * Turns the declarations the cascade chose into a style's fields and answers lookups on them.
 * SetProps stores the list, sends each value that has a handler to its Apply function, then lets
 * UpdateGroups note which box features are present. Lookups can prefer a running transition's
 * value to the declared one and can climb the parent styles. SaveLastProps records what was
 * applied, and StyleChanged later compares the current list with that record to tell layout
 * changes from repaints. Snapshots, transitions, animation and background sit in a side record
 * made on first need.
 */
#include "css/element_style.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "css/css_value.h"
#include "css/css_values.h"
#include "css/keyframes.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using P = TCSSProperty;
using T = TCSSTokenType;

// The "name [integer]" pairs of counter-reset (Reset; a missing integer is 0)
// or counter-increment (a missing integer is 1), applied in order. "none" and
// the CSS-wide keywords name no counter; other tokens are passed over.
void ApplyCounters(TStyledHTMLNode& E, TCSSTokenSequence& Tokens, bool Reset) {
  while (Tokens.T) {
    const TCSSToken& t = *Tokens.T;
    // The cursor moves on before any test, so each continue below still makes progress and the
    // loop ends.
    Tokens.Next();
    if (!t.Is(T::ctIdent) || SameTextAscii(t.Name, u"none") || SameTextAscii(t.Name, u"inherit") ||
        SameTextAscii(t.Name, u"initial") || SameTextAscii(t.Name, u"unset"))
      continue;
    int32_t n = Reset ? 0 : 1;
    if (Tokens.T && Tokens.T->Is(T::ctNumber)) {
      // "a 3 b" resets a to 3 and b to 0, or as an increment adds 3 to a and 1 to b.
      n = RoundHalfEvenInt32(Tokens.T->AsFloat());
      Tokens.Next();
    }
    if (Reset)
      E.SetCounter(t.Name, n);
    else
      E.IncrementCounter(t.Name, n);
  }
}

// Upper limit of the durations read from the transition and animation shorthands: 200s is 200000
// ms and is stored as 100000.
constexpr int32_t kMaxTransitionMs = 100000;
constexpr float kMaxZIndex = 100000000.0f;

// Looks at the first token only: a var() further on in the value, say inside a calc(), does not
// count.
bool IsVarFunction(const TCSSValue& V) {
  return !V.Tokens.empty() && V.Tokens[0].Is(T::ctFunction) && V.Tokens[0].Name == u"var";
}

// Milliseconds of a time token: seconds times 1000, anything else as it stands.
double TokenMs(const TCSSToken& Tok) {
  const double v = Tok.AsFloat();
  return Tok.MUnit == TMeasureUnit::muS ? v * 1000 : v;
}

// Margins are the lengths for which SetProps keeps auto as a declared value.
bool IsMarginLength(P Prop) {
  return Prop == P::cspMarginLeft || Prop == P::cspMarginTop || Prop == P::cspMarginRight ||
         Prop == P::cspMarginBottom || Prop == P::cspMargin;
}

// Folds only A to Z, so other letters must match exactly.
bool SameText(StringView A, StringView B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    Char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = Char(a + 32);
    if (b >= 'A' && b <= 'Z') b = Char(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The bits of the float, not its rounded value; TCSSPropValueRec::LastFloat turns them back.
uint32_t FloatBits(float F) {
  return std::bit_cast<uint32_t>(F);
}

}  // namespace

// Hyphens are dropped before the comparison, so "ease-in-out" matches as "easeinout". When the
// keyword is unknown, Timing is left alone: the parsers below rely on that to keep their default,
// and use the false answer to tell a property or animation name from a timing.
bool CSSTimingOf(StringView Keyword, TCSSTiming& Timing) {
  String k;
  for (Char c : Keyword)
    if (c != '-') k += c;
  static constexpr std::pair<StringView, TCSSTiming> kNames[] = {
      {u"ease", TCSSTiming::tmEase},
      {u"easein", TCSSTiming::tmEaseIn},
      {u"easeout", TCSSTiming::tmEaseOut},
      {u"easeinout", TCSSTiming::tmEaseInOut},
      {u"linear", TCSSTiming::tmLinear}};
  for (const auto& [name, t] : kNames)
    if (SameText(k, name)) {
      Timing = t;
      return true;
    }
  return false;
}

bool CSSSameFloat(float A, float B) {
  // The tolerance grows with the smaller value but never falls below 0.0001. Around 500 it is
  // 0.05, so 500 and 500.04 are the same, while 1 and 1.04 differ.
  const float eps = std::max(0.0001f, 0.0001f * std::min(std::fabs(A), std::fabs(B)));
  return std::fabs(A - B) <= eps;
}

float TCSSPropValueRec::LastFloat() const {
  return std::bit_cast<float>(LastValue);
}

// --- life cycle

TBaseElementStyle::TBaseElementStyle() = default;
TBaseElementStyle::~TBaseElementStyle() = default;
TBaseElementStyle::TRare::~TRare() = default;

// The arena comes from the parent; an element without a parent gets null.
THtNodeArena* TBaseElementStyle::ArenaFor(const THtNode& Element) noexcept {
  const THtNode* parent = Element.Parent();
  return parent ? parent->FindArena() : nullptr;
}

// Makes the side record on first use. Keep marks it as holding more than a snapshot, and the mark
// is not taken back: without it ForgetLastProps would throw the transitions, animation and
// background away with the snapshot.
TBaseElementStyle::TRare& TBaseElementStyle::Rare(bool Keep) {
  if (!FRare) FRare = std::make_unique<TRare>();
  if (Keep) FRare->Kept = true;
  return *FRare;
}

// A style without the side record answers with one shared empty vector, so callers can loop over
// the result without a test and without making a record.
const std::vector<TCSSPropValueRec>& TBaseElementStyle::LastProps() const noexcept {
  static const std::vector<TCSSPropValueRec> kNone;
  return FRare ? FRare->LastProps : kNone;
}

// Frees the whole side record if only the snapshot lived there. Otherwise the vector is swapped
// with an empty one, which gives its memory back where clear() would keep it.
void TBaseElementStyle::ForgetLastProps() noexcept {
  if (!FRare) return;
  if (!FRare->Kept)
    FRare.reset();
  else
    std::vector<TCSSPropValueRec>().swap(FRare->LastProps);
}

TCSSTransitionList& TBaseElementStyle::EnsureTransitions() {
  TRare& r = Rare(true);
  if (!r.Transitions) r.Transitions = std::make_unique<TCSSTransitionList>();
  return *r.Transitions;
}

void TBaseElementStyle::ResetAnimation() noexcept {
  if (FRare) FRare->Animation.reset();
}

// Made on first call, so even asking for it allocates; use HasBackgroundObject to test for one.
// The reference lasts until the background or the side record goes.
TElementBackground& TBaseElementStyle::Background() {
  TRare& r = Rare(true);
  if (!r.Background) {
    r.Background = std::make_unique<TElementBackground>();
    TElementBackground& b = *r.Background;
    for (TMeasure* m :
         {&b.SizeX, &b.SizeY, &b.PositionX, &b.PositionY, &b.Gradient.CenterX, &b.Gradient.CenterY})
      m->Style = this;
    if (Element) {
      // These are addresses, not sizes: a percentage follows the element's inner box when layout
      // changes it later. The element must outlive the measures.
      b.SizeX.Parent = b.PositionX.Parent = &Element->InnerWidth;
      b.SizeY.Parent = b.PositionY.Parent = &Element->InnerHeight;
    }
  }
  return *r.Background;
}

namespace {
// Starts at 1: a style's FAlignEpoch of 0 is never current.
std::atomic<uint32_t> gDisplayEpoch{1};
}  // namespace

// One counter serves all styles, so a change in any of them makes every value remembered under an
// earlier epoch out of date.
void TBaseElementStyle::DisplayChanged() noexcept {
  gDisplayEpoch.fetch_add(1, std::memory_order_relaxed);
}

// Relaxed order is enough for the counter's own value; no other data is published through it.
uint32_t TBaseElementStyle::DisplayEpoch() noexcept {
  return gDisplayEpoch.load(std::memory_order_relaxed);
}

// Back to the initial values before a new filling. The snapshot stays unless ClearLastProps is
// set, since StyleChanged needs it to compare the next list with, and the transition list is left
// as it is.
void TBaseElementStyle::Reset(bool ClearLastProps) {
  if (HasBackgroundObject()) FRare->Background->Clear();
  SetDisplay(TDisplayStyle::dsInline);
  FPosition = TElementPosition::epStatic;
  ZIndex = 0;
  Clear = 0;
  CalculatedTextStyle.clear();
  WhiteSpace = TWhiteSpace::wsNormal;
  CalculatedWordBreak = TCSSWordBreak::wbNormal;
  CalculatedDirection = TCSSDirection::cdLTR;
  CalculatedOpacity = 0;
  Visibility = TCSSVisibility::cvVisible;
  Zoom = 1;
  // The animation is only marked as unused. If the new declarations name one again, ParseAnimation
  // or GetAnimation finds this object and marks it in use, with its settings intact.
  if (TCSSAnimation* a = Animation()) a->InUse = false;
  PropertySet.clear();
  FProps.clear();
  ForgetComputed();
  if (ClearLastProps) ForgetLastProps();
}

void TBaseElementStyle::ClearProps() {
  FProps.clear();
  PropertySet.clear();
  ForgetComputed();
}

// Copies the parent's computed fields, so it has to run before SetProps, whose Apply functions
// adjust them.
void TBaseElementStyle::Inherit(const TBaseElementStyle& Parent) {
  ForgetComputed();
  if (Parent.Zoom != 1) Zoom = Parent.Zoom;
  // A quirks-mode table does not take the parent's white space, word breaking or font style, only
  // the direction.
  if (Element && Element->Tag() == u"table" && Element->QuirksMode()) {
    CalculatedDirection = Parent.CalculatedDirection;
    return;
  }
  WhiteSpace = Parent.WhiteSpace;
  CalculatedWordBreak = Parent.CalculatedWordBreak;
  CalculatedTextStyle = Parent.CalculatedTextStyle;
  CalculatedDirection = Parent.CalculatedDirection;
}

bool TBaseElementStyle::SameStyle(TBaseElementStyle& Style, bool Force) {
  if (Force) return true;
  if (FProps.size() != LastProps().size()) return false;
  // Past this test at least one side has a background, and Background() makes an empty one for the
  // other, so comparing can allocate.
  if (!HasBackgroundObject() && !Style.HasBackgroundObject()) return true;
  const TElementBackground& a = Background();
  const TElementBackground& b = Style.Background();
  return a.Gradient.Stops.size() == b.Gradient.Stops.size() &&
         (a.Gradient.Stops.empty() || &a.Gradient.Stops == &b.Gradient.Stops) &&
         a.ImageURL == b.ImageURL;
}

// Leaves the sequence on the declaration's own tokens. Callers read that as unresolved:
// DecodeVariableMeasure then keeps the initial value.
void TBaseElementStyle::ResolveVariable(TCSSTokenSequence&) {}

// Null for the root, for a style without an element, and for a parent that has no style yet; the
// climbing lookups end there.
const TBaseElementStyle* TBaseElementStyle::ParentStyle() const {
  const TStyledHTMLNode* p = Element ? Element->Parent() : nullptr;
  return p ? p->BaseStyle() : nullptr;
}

// --- filling

void TBaseElementStyle::SetProps(const TCSSWeightList& List, bool Append) {
  // Two passes over the same list. The backward pass picks the winning declaration of each
  // property for FProps; the forward pass applies all values in cascade order, so a later one
  // overwrites what an earlier one set.
  const auto& items = List.Items();
  size_t written = 0;
  ForgetComputed();
  if (!Append) {
    PropertySet.clear();
    if (items.empty()) {
      FProps.clear();
      UpdateGroups();
      return;
    }
  }
  // The new list is put together here and then shared or copied into the style.
  thread_local std::vector<const TCSSValue*> tList;
  // The buffer is reused by every call on the thread, and entries past written may be left from an
  // earlier list, hence the spans cut at written. It is used up before the handlers run below.
  tList.resize(items.size());
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const TCSSValue* v = it->FObject;
    const P p = v->Prop();
    // Walking from the back, the first declaration met for a property is the last of the cascade,
    // and the others are dropped. With Append nothing is dropped here.
    if (!Append && PropertySet.contains(p)) continue;
    tList[written++] = v;
    PropertySet.include(p);
  }
  // Appended declarations go in front, and OwnProp takes the first match, so they win over those
  // already held.
  if (Append)
    FProps.Prepend(std::span(tList.data(), written));
  else
    FProps.Assign(std::span(tList.data(), written));

  for (const auto& item : items) {
    const TCSSValue& v = *item.FObject;
    const P p = v.Prop();
    // An auto length counts as not declared, so lookups give the initial value. With "width:
    // 100px" and then "width: auto" the bit is set and then cleared; in the other order it ends up
    // set. Margins keep auto, and a function's result is not known yet.
    const bool autoLength = v.PropRec && v.PropRec->PropType == TCSSPropertyType::cptLength &&
                            !IsMarginLength(p) && v.Measure.GetAuto() &&
                            !(!v.Tokens.empty() && v.Tokens[0].Is(T::ctFunction));
    if (autoLength)
      PropertySet.exclude(p);
    else
      PropertySet.include(p);
    if (v.Handler == TCSSValueHandler::vhNone) continue;
    // The sequence wants a mutable pointer, but the tokens belong to the sheet and are shared by
    // every style using the rule, so they must not be written to.
    TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v.Tokens));
    switch (v.Handler) {
      case TCSSValueHandler::vhGeneric:
        ApplyValue(v, seq);
        break;
      case TCSSValueHandler::vhDisplay:
        ApplyDisplay(*this, v, seq);
        break;
      case TCSSValueHandler::vhFontWeight:
        ApplyFontWeight(*this, v, seq);
        break;
      case TCSSValueHandler::vhWhiteSpace:
        ApplyWhiteSpace(*this, v, seq);
        break;
      case TCSSValueHandler::vhBackground:
        ApplyBackground(*this, v, seq);
        break;
      case TCSSValueHandler::vhNone:
        break;
    }
  }
  // Comes last because it reads both FProps and the final PropertySet.
  UpdateGroups();
}

// Works out the groups anew from the whole list. GeneralProps tells that a style has some margin,
// padding, border or background; RelativeProps tells that a margin or padding is in percent or em,
// or may be once a variable is resolved.
void TBaseElementStyle::UpdateGroups() {
  GeneralProps.clear();
  RelativeProps.clear();
  auto relative = [](const TMeasure& m) {
    return m.MUnit() == TMeasureUnit::muPercent || m.MUnit() == TMeasureUnit::muEM;
  };
  // A var() reference may stand for any length, a percentage among them.
  auto variable = [](const TCSSValue& v) { return IsVarFunction(v); };
  for (const TCSSValue* v : FProps) {
    switch (v->Prop()) {
      case P::cspMarginLeft:
      case P::cspMarginTop:
      case P::cspMarginRight:
      case P::cspMarginBottom:
        // "margin-left: 0" sets nothing, 5px sets the margin group, and 5% sets the relative group
        // too. A calc() counts even when its stored value is 0.
        if (v->Measure.Value() != 0 || v->Measure.Calc || variable(*v)) {
          GeneralProps.include(TCSSGeneralProperty::cgMargin);
          if (relative(v->Measure) || variable(*v))
            RelativeProps.include(TCSSGeneralProperty::cgMargin);
        }
        break;
      case P::cspPaddingLeft:
      case P::cspPaddingTop:
      case P::cspPaddingRight:
      case P::cspPaddingBottom:
        // Any function counts as padding, as its result may differ from 0.
        if ((!v->Measure.GetAuto() && (v->Measure.Value() != 0 || v->Measure.Calc)) ||
            (!v->Tokens.empty() && v->Tokens[0].Is(T::ctFunction))) {
          GeneralProps.include(TCSSGeneralProperty::cgPadding);
          if (relative(v->Measure) || variable(*v))
            RelativeProps.include(TCSSGeneralProperty::cgPadding);
        }
        break;
      case P::cspBorderStyle:
      case P::cspBorderTopStyle:
      case P::cspBorderRightStyle:
      case P::cspBorderBottomStyle:
      case P::cspBorderLeftStyle:
        // Keyword code 0 and the inherit marker do not make a border.
        if (!v->Tokens.empty() && v->Tokens[0].Color != 0 &&
            v->Tokens[0].Color != kCSSInheritMarker)
          GeneralProps.include(TCSSGeneralProperty::cgBorder);
        break;
      // The shorthand is split into the corners when it is parsed.
      case P::cspBorderRadius:
      case P::cspBorderTopLeftradius:
      case P::cspBorderTopRightRadius:
      case P::cspBorderBottomLeftRadius:
      case P::cspBorderBottomRightRadius:
        GeneralProps.include(TCSSGeneralProperty::cgBorder);
        break;
      case P::cspBackgroundColor:
        if (!v->Tokens.empty() &&
            (SameText(v->Tokens[0].Name, u"none") || SameText(v->Tokens[0].Name, u"transparent"))) {
          // No colour: the background is still the picture or gradient, if any.
          if (!Declares(P::cspBackgroundImage) && !Declares(P::cspBackground))
            GeneralProps.exclude(TCSSGeneralProperty::cgBackground);
        } else if (v->Inherit) {
          // An inherited colour is a background only if the parent has one, so the parent's groups
          // must be up to date by now.
          const TBaseElementStyle* ps = ParentStyle();
          if (ps && ps->GeneralProps.contains(TCSSGeneralProperty::cgBackground))
            GeneralProps.include(TCSSGeneralProperty::cgBackground);
        } else {
          GeneralProps.include(TCSSGeneralProperty::cgBackground);
        }
        break;
      case P::cspBackgroundImage:
        GeneralProps.include(TCSSGeneralProperty::cgBackground);
        break;
      default:
        break;
    }
  }
  // The shorthands may set a width of 0, so the resulting widths decide, and one side that is not
  // 0 is enough.
  if (Declares(P::cspBorder) || Declares(P::cspBorderTop) || Declares(P::cspBorderRight) ||
      Declares(P::cspBorderBottom) || Declares(P::cspBorderLeft)) {
    if (BorderTopWidth().ToPixels() != 0 || BorderRightWidth().ToPixels() != 0 ||
        BorderBottomWidth().ToPixels() != 0 || BorderLeftWidth().ToPixels() != 0)
      GeneralProps.include(TCSSGeneralProperty::cgBorder);
  }
}

// EraseIf gives this style a list of its own, so other styles that shared the old one keep their
// declarations. The bits are cleared as well, or the set would claim properties that OwnProp can
// no longer find.
void TBaseElementStyle::DeleteProps(const TCSSproperties& Props) {
  FProps.EraseIf([&](const TCSSValue* v) { return Props.contains(v->Prop()); });
  ForgetComputed();
  for (size_t i = 0; i < kCSSPropertyCount; ++i)
    if (Props.contains(P(i))) PropertySet.exclude(P(i));
}

// Serves the single animation properties: each changes its own field of the one object, which
// starts with a single iteration.
TCSSAnimation& TBaseElementStyle::GetAnimation() {
  TRare& r = Rare(true);
  if (!r.Animation) {
    r.Animation = std::make_unique<TCSSAnimation>();
    r.Animation->Iterations = 1;
  }
  r.Animation->InUse = true;
  return *r.Animation;
}

// Returns false, and tells nobody, when the state is already as asked. Otherwise the parent is
// told before the element.
bool TBaseElementStyle::ApplyPseudoClass(TCSSPseudoClass PClass, bool Add) {
  if (CurrentPC.contains(PClass) == Add) return false;
  if (Add)
    CurrentPC.include(PClass);
  else
    CurrentPC.exclude(PClass);
  if (Element) {
    if (TStyledHTMLNode* p = Element->Parent()) p->StyleChanged(false);
    Element->StyleChanged(false);
  }
  return true;
}

// Inherit takes the parent's display, or inline where there is no parent style. A keyword the
// parser did not know leaves the display as it was.
void ApplyDisplay(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence&) {
  if (Value.Tokens.empty()) return;
  const uint32_t v = Value.Tokens[0].Color;
  if (v == kCSSInheritMarker || Value.Inherit) {
    const TStyledHTMLNode* p = Style.Element ? Style.Element->Parent() : nullptr;
    Style.SetDisplay(p && p->BaseStyle() ? p->BaseStyle()->FDisplay : TDisplayStyle::dsInline);
  } else if (v != kCSSBadKeywordMarker) {
    Style.SetDisplay(TDisplayStyle(v));
  }
}

void ApplyFontWeight(TBaseElementStyle& Style, const TCSSValue&, TCSSTokenSequence& Tokens) {
  THtFontStyles& fs = Style.CalculatedTextStyle;
  const TCSSToken* t = Tokens.T;
  if (!t) return;
  if (t->Is(T::ctIdent)) {
    // The keyword's code was stored in Color when the value was parsed; a code not listed here
    // just takes bold away.
    switch (t->Color) {
      case 1:
      case 3:
        fs.include(THtFontStyle::hfsBold);
        break;
      case 2:
        fs.exclude(THtFontStyle::hfsBold);
        fs.include(THtFontStyle::hfsLight);
        break;
      default:
        fs.exclude(THtFontStyle::hfsBold);
        break;
    }
  } else if (t->Is(T::ctNumber)) {
    int32_t n = 0;
    if (!TryStrToInt(t->Name, n)) return;
    // There are only a few weights to choose from: 700 gives bold, 400 plain, 350 light and 200
    // ultra light.
    if (n > 600) {
      fs.include(THtFontStyle::hfsBold);
    } else {
      fs.exclude(THtFontStyle::hfsBold);
      if (n < 300)
        fs.include(THtFontStyle::hfsUltraLight);
      else if (n < 400)
        fs.include(THtFontStyle::hfsLight);
    }
  } else {
    fs.exclude(THtFontStyle::hfsBold);
  }
}

void ApplyWhiteSpace(TBaseElementStyle& Style, const TCSSValue& Value, TCSSTokenSequence&) {
  if (Value.Tokens.empty()) return;
  const uint32_t v = Value.Tokens[0].Color;
  // A code past the last enumerator is no white-space value and changes nothing.
  if (v <= uint32_t(TWhiteSpace::wsPreWrap)) Style.WhiteSpace = TWhiteSpace(v);
}

void ApplyBackground(TBaseElementStyle& Style, const TCSSValue&, TCSSTokenSequence& Tokens) {
  Style.Background().Parse(Tokens);
}

// Handles the properties that set a field directly; the rest are left to the lookups, which read
// the declaration when asked.
void TBaseElementStyle::ApplyValue(const TCSSValue& Value, TCSSTokenSequence& Tokens) {
  if (Value.Name.size() < 2 || Value.Tokens.empty()) return;
  // May move Tokens to other tokens, so cur is taken only afterwards, and may be null if nothing
  // is left.
  if (IsVarFunction(Value)) ResolveVariable(Tokens);
  const TCSSToken* cur = Tokens.T;
  if (!cur) return;
  // For keyword properties this is the code the parser stored. The range tests below keep a code
  // without an enumerator from being cast to the enum.
  const uint32_t value = Value.Tokens[0].Color;
  const TStyledHTMLNode* parent = Element ? Element->Parent() : nullptr;
  const TBaseElementStyle* ps = parent ? parent->BaseStyle() : nullptr;
  switch (Value.Prop()) {
    case P::cspPosition:
      // Sticky is accepted but laid out as static.
      if (value <= uint32_t(TElementPosition::epSticky))
        FPosition = TElementPosition(value) == TElementPosition::epSticky
                        ? TElementPosition::epStatic
                        : TElementPosition(value);
      break;
    case P::cspTransition:
      ParseTransitions(Tokens);
      break;
    case P::cspTextDecorationLine:
      if (value == kCSSInheritMarker) {
        if (ps) {
          if (ps->CalculatedTextStyle.contains(THtFontStyle::hfsUnderline))
            CalculatedTextStyle.include(THtFontStyle::hfsUnderline);
          else
            CalculatedTextStyle.exclude(THtFontStyle::hfsUnderline);
        }
      } else if (value == 0) {
        CalculatedTextStyle.exclude(THtFontStyle::hfsUnderline);
        CalculatedTextStyle.exclude(THtFontStyle::hfsStrikeOut);
      } else if (value == 1) {
        // Adds the underline and leaves a strike-through in place; only code 0 clears both.
        CalculatedTextStyle.include(THtFontStyle::hfsUnderline);
      } else if (value == 3) {
        CalculatedTextStyle.include(THtFontStyle::hfsStrikeOut);
      }
      break;
    case P::cspTextDecoration:
      // The shorthand replaces both lines, so they are cleared before its bits are read. A value
      // of 12 has bits 4 and 8 and sets underline and strike-through.
      CalculatedTextStyle.exclude(THtFontStyle::hfsUnderline);
      CalculatedTextStyle.exclude(THtFontStyle::hfsStrikeOut);
      if (value == kCSSInheritMarker) {
        if (ps) CalculatedTextStyle = ps->CalculatedTextStyle;
      } else {
        if (value & 4) CalculatedTextStyle.include(THtFontStyle::hfsUnderline);
        if (value & 8) CalculatedTextStyle.include(THtFontStyle::hfsStrikeOut);
      }
      break;
    case P::cspFontStyle:
      if (cur->Name == u"italic")
        CalculatedTextStyle.include(THtFontStyle::hfsItalic);
      else
        CalculatedTextStyle.exclude(THtFontStyle::hfsItalic);
      break;
    // (A background colour leaves the picture or gradient: background-image, or the
    // shorthand through it, is what replaces them.)
    case P::cspBackgroundImage:
      Background().Parse(Tokens);
      // The sheet's own URL is kept with the picture, so that a relative address can be taken from
      // the sheet rather than the document.
      if (Value.Section) Background().BaseURL = Value.Section->URL;
      break;
    case P::cspBackgroundPositionX:
      Background().PositionX.Decode(Tokens);
      break;
    case P::cspbackgroundPositionY:
      Background().PositionY.Decode(Tokens);
      break;
    case P::cspBackgroundPosition: {
      TElementBackground& b = Background();
      // A leading top or bottom swaps the axes: "top left" puts top in PositionY and left in
      // PositionX, while "10px 20px" fills X and then Y. With a single value the other axis is not
      // touched.
      const bool vertical = cur->Name == u"top" || cur->Name == u"bottom";
      (vertical ? b.PositionY : b.PositionX).Decode(Tokens);
      if (Tokens.Next() && Tokens.T) (vertical ? b.PositionX : b.PositionY).Decode(Tokens);
      break;
    }
    case P::cspBackgroundAttachment:
      if (SameText(cur->Name, u"scroll"))
        Background().Attachment = TBackgroundAttachment::baScroll;
      else if (SameText(cur->Name, u"fixed"))
        Background().Attachment = TBackgroundAttachment::baFixed;
      break;
    case P::cspBackgroundSize: {
      TElementBackground& b = Background();
      if (cur->Name == u"cover") {
        b.Size = TBackgroundSize::bsCover;
      } else if (cur->Name == u"contain") {
        b.Size = TBackgroundSize::bsContain;
      } else {
        b.SizeX.Decode(Tokens);
        if (Tokens.Next() && Tokens.T) b.SizeY.Decode(Tokens);
      }
      break;
    }
    case P::cspVisibility:
      if (value <= uint32_t(TCSSVisibility::cvHidden)) Visibility = TCSSVisibility(value);
      break;
    case P::cspZIndex:
      // The cap is applied before rounding, so a huge value such as 3000000000 becomes 100000000
      // instead of overflowing the integer.
      if (cur->Is(T::ctNumber))
        ZIndex = RoundHalfEvenInt32(std::min(double(cur->AsFloat()), double(kMaxZIndex)));
      break;
    case P::cspDirection:
      if (value <= uint32_t(TCSSDirection::cdRTL)) CalculatedDirection = TCSSDirection(value);
      break;
    case P::cspWordWrap:
      if (value == 1) CalculatedWordBreak = TCSSWordBreak::wbBreakWord;
      break;
    case P::cspWordBreak:
      if (value <= uint32_t(TCSSWordBreak::wbHyphens)) CalculatedWordBreak = TCSSWordBreak(value);
      break;
    case P::cspHyphens:
      if (value == 2) CalculatedWordBreak = TCSSWordBreak::wbHyphens;
      break;
    case P::cspZoom:
      // 150% and 1.5 both give 1.5.
      if (cur->Is(T::ctPercentage))
        Zoom = cur->AsFloat() / 100;
      else if (cur->Is(T::ctNumber) || cur->Is(T::ctDimension))
        Zoom = cur->AsFloat();
      break;
    case P::cspAnimation:
      ParseAnimation(Tokens);
      break;
    case P::cspAnimationName:
      GetAnimation().Name = cur->Name;
      break;
    case P::cspAnimationDuration:
      GetAnimation().Duration = RoundHalfEvenInt32(TokenMs(*cur));
      break;
    case P::cspAnimationTimingFunction: {
      TCSSTiming t;
      if (CSSTimingOf(cur->Name, t)) GetAnimation().Timing = t;
      break;
    }
    case P::cspClear:
      if (cur->Name == u"left")
        Clear = 1;
      else if (cur->Name == u"right")
        Clear = 2;
      else if (cur->Name == u"both")
        Clear = 3;
      break;
    case P::cspCounterReset:
    case P::cspCounterIncrement:
      // Counters live on the element, so a style without one has nowhere to count.
      if (Element) ApplyCounters(*Element, Tokens, Value.Prop() == P::cspCounterReset);
      break;
    case P::cspTransitionDuration:
      // Changes the transitions already in the list and makes none, so it has an effect only after
      // a transition value was applied.
      if (TCSSTransitionList* list = Transitions())
        for (auto& [name, tr] : *list) tr->Duration = RoundHalfEvenInt32(TokenMs(*cur));
      break;
    default:
      break;
  }
}

void TBaseElementStyle::ParseTransitions(TCSSTokenSequence& Tokens) {
  // One round for each comma-separated entry. "opacity 0.3s ease-in 100ms" gives the name opacity,
  // a duration of 300, ease-in and a delay of 100.
  while (Tokens.T) {
    String name = u"all";
    TCSSTiming timing = TCSSTiming::tmEase;
    // Stays -1 when the entry names no delay, which keeps it apart from a delay of 0.
    int32_t delay = -1;
    // The first dimension is the duration. Identifiers before it that are not timings give the
    // name, the last one winning; without any the entry stands for all.
    while (Tokens.T && !Tokens.T->Is(T::ctDimension)) {
      TCSSTiming t;
      if (Tokens.T->Is(T::ctIdent) && !CSSTimingOf(Tokens.T->Name, t)) name = Tokens.T->Name;
      Tokens.Next();
    }
    // An entry without a duration ends the parsing, and the entries before it stay.
    if (!Tokens.T) return;
    const int32_t duration = std::min(RoundHalfEvenInt32(TokenMs(*Tokens.T)), kMaxTransitionMs);
    Tokens.Next();
    if (Tokens.T && Tokens.T->Is(T::ctIdent) && CSSTimingOf(Tokens.T->Name, timing)) Tokens.Next();
    if (Tokens.T && Tokens.T->Is(T::ctDimension)) {
      delay = RoundHalfEvenInt32(TokenMs(*Tokens.T));
      Tokens.Next();
    }
    TCSSTransitionList& list = EnsureTransitions();
    // An entry already stored under this name is left as it is, so a running transition is not
    // lost when the style is filled again.
    if (!list.contains(name)) {
      auto make = [&](TCSSPropRec* Prop) {
        auto tr = std::make_unique<TCSSTransition>();
        tr->Duration = duration;
        tr->Timing = timing;
        tr->Delay = delay;
        tr->Prop = Prop;
        return tr;
      };
      if (name != u"background") {
        // "all" has no property of its own, and FindTransition passes over entries whose Prop is
        // null.
        list[name] = make(name == u"all" ? nullptr : FindCSSProp(name));
      } else {
        list[u"background-color"] = make(FindCSSProp(u"background"));
        list[u"background-image"] = make(nullptr);
      }
    }
    if (Tokens.T && Tokens.T->Is(T::ctComma))
      Tokens.Next();
    else
      return;
  }
}

void TBaseElementStyle::ParseAnimation(TCSSTokenSequence& Tokens) {
  String name;
  TCSSTiming timing = TCSSTiming::tmEase;
  int32_t delay = 0;
  // As in ParseTransitions, the first dimension is the duration and the name has to come before
  // it.
  while (Tokens.T && !Tokens.T->Is(T::ctDimension)) {
    TCSSTiming t;
    if (Tokens.T->Is(T::ctIdent) && !CSSTimingOf(Tokens.T->Name, t)) name = Tokens.T->Name;
    Tokens.Next();
  }
  if (!Tokens.T) return;
  const int32_t duration = std::min(RoundHalfEvenInt32(TokenMs(*Tokens.T)), kMaxTransitionMs);
  Tokens.Next();
  if (Tokens.T && Tokens.T->Is(T::ctIdent) && CSSTimingOf(Tokens.T->Name, timing)) Tokens.Next();
  // Iterations are either endless, stored as -1, or 1.
  const bool infinite = Tokens.T && Tokens.T->Name == u"infinite";
  if (Tokens.T && Tokens.T->Is(T::ctDimension)) delay = RoundHalfEvenInt32(TokenMs(*Tokens.T));
  TRare& r = Rare(true);
  // An existing animation keeps its settings and is only marked in use again, so filling the same
  // style anew does not start it over.
  if (!r.Animation) {
    r.Animation = std::make_unique<TCSSAnimation>();
    r.Animation->Name = name;
    r.Animation->Duration = duration;
    r.Animation->Delay = delay;
    r.Animation->Timing = timing;
    r.Animation->Iterations = infinite ? -1 : 1;
  }
  r.Animation->InUse = true;
}

// --- lookups

const TCSSValue* TBaseElementStyle::OwnProp(P Prop) const {
  // The first match wins. This matters after an Append, when the list can hold two declarations of
  // one property and the newer stands in front.
  for (const TCSSValue* v : FProps)
    if (v->Prop() == Prop) return v;
  return nullptr;
}

// The nearest style that declares the property answers, even when its value is itself inherit;
// following that is left to the caller.
const TCSSValue* TBaseElementStyle::FindProp(P Prop, bool AInherited) const {
  for (const TBaseElementStyle* s = this; s;) {
    if (s->Declares(Prop)) return s->OwnProp(Prop);
    if (!AInherited) return nullptr;
    s = s->ParentStyle();
  }
  return nullptr;
}

// Gives the address of the size a percentage refers to, so the measure sees later changes. Without
// an element only the font size is known, and an element without a container has no container
// size.
const float* TBaseElementStyle::GetPropParent(const TCSSPropRec& Prop) const {
  if (!Element) return Prop.PropParent == kParentFontSize ? &IntFontSize : nullptr;
  switch (Prop.PropParent) {
    case kParentInnerWidth:
      return &Element->InnerWidth;
    case kParentInnerHeight:
      return &Element->InnerHeight;
    case kParentFontSize:
      return &IntFontSize;
    case kParentContainerWidth:
      return Element->Container ? &Element->Container->InnerWidth : nullptr;
    case kParentContainerHeight:
      return Element->Container ? &Element->Container->InnerHeight : nullptr;
    default:
      return nullptr;
  }
}

// Fills M completely, whatever it held before. Parent is the size percentages refer to and may be
// null.
void TBaseElementStyle::GetMeasureProp(P Prop, TMeasure& M, const float* Parent, bool AInherited,
                                       bool UseTransitions) const {
  M.FValue = 0;
  M.FMUnit = TMeasureUnit::muPX;
  M.Calc = nullptr;
  M.Style = const_cast<TBaseElementStyle*>(this);
  // What a caller gets when nothing is declared: 0 px, marked as initial so it can be told from a
  // declared 0.
  M.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  M.Parent = nullptr;
  if (!AInherited && !Declares(Prop)) return;
  M.Parent = Parent;
  // A running transition replaces the declared value, so it is asked first.
  if (UseTransitions && GetTransitionMeasure(Prop, M)) return;
  const TCSSValue* v = AInherited ? FindProp(Prop, true) : OwnProp(Prop);
  if (!v) return;
  if (IsVarFunction(*v)) {
    DecodeVariableMeasure(*v, M);
    return;
  }
  M.FValue = v->Measure.FValue;
  M.FMUnit = v->Measure.FMUnit;
  M.Flags = v->Measure.Flags;
  // The pointer still belongs to the declaration, so M must not outlive the sheet.
  M.Calc = v->Measure.Calc;
}

void TBaseElementStyle::DecodeVariableMeasure(const TCSSValue& V, TMeasure& M) const {
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&V.Tokens));
  const_cast<TBaseElementStyle*>(this)->ResolveVariable(seq);
  // Unresolved (no variable, no fallback): the initial value.
  if (!seq.T || seq.FPTokens == &V.Tokens) return;
  M.Decode(seq);
  // A calc() of a fallback lives only as long as the sequence: its value now.
  if (M.Calc && seq.FOwnTokens) {
    // The pixels are taken while the calc() still exists; only then is the pointer dropped, and M
    // becomes a plain px value.
    const float px = M.ToPixels();
    M.Calc = nullptr;
    M.FMUnit = TMeasureUnit::muPX;
    M.SetValue(px);
  }
}

// Climbs from this style to the root until a colour is found. Res has a meaning only when the
// answer is true.
bool TBaseElementStyle::GetColorProp(P Prop, uint32_t& Res, bool AInherit,
                                     bool ATransitions) const {
  if (!AInherit && !Declares(Prop)) return false;
  bool inheriting = AInherit;
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    // Asked at every level, so a child that inherits a colour follows the parent's transition
    // while it runs.
    if (ATransitions && s->GetTransitionColor(Prop, Res)) return true;
    if (s->Declares(Prop)) {
      const TCSSValue* v = s->OwnProp(Prop);
      // A declared inherit makes the search go on even when AInherit is false: "background-color:
      // inherit" under a red parent gives red.
      inheriting = true;
      if (!v || v->Inherit || v->Tokens.empty()) continue;
      if (IsVarFunction(*v)) {
        TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
        const_cast<TBaseElementStyle*>(this)->ResolveVariable(seq);
        if (seq.T) {
          // Still at var(): nothing resolved it.
          if (seq.FPTokens == &v->Tokens && seq.Index == 0)
            Res = v->Tokens[0].Color;
          else
            seq.ReadColor(Res);
        }
        return true;
      }
      Res = v->Tokens[0].Color;
      return true;
    }
    // Nothing declared here and nothing asks for the parent's value.
    if (!inheriting) return false;
  }
  // Text always has a colour: the element's default, or opaque black without an element.
  if (Prop == P::cspColor) {
    Res = Element ? Element->DefaultTextColor() : 0xFF000000u;
    return true;
  }
  return false;
}

// At each level a running transition comes before the declaration. Res is left alone when false is
// returned, so a caller can put its default there first.
bool TBaseElementStyle::GetNumberProp(P Prop, float& Res, bool AInherit, bool ATransitions) const {
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    if (ATransitions && s->GetTransitionFloat(Prop, Res)) return true;
    if (s->Declares(Prop)) {
      const TCSSValue* v = s->OwnProp(Prop);
      if (v && !v->Tokens.empty()) {
        Res = v->Tokens[0].AsFloat();
        return true;
      }
    }
    if (!AInherit) return false;
  }
  return false;
}

// --- change detection

void TBaseElementStyle::SaveLastProps() {
  // (No record for nothing to keep.)
  if (FProps.empty() && !FRare) return;
  // Rare(false) does not mark the record as kept, so ForgetLastProps can free it if nothing else
  // moves in.
  std::vector<TCSSPropValueRec>& last = Rare(false).LastProps;
  // One fresh record for each declaration, in the order of FProps; values of an earlier snapshot
  // do not survive.
  last.assign(FProps.size(), TCSSPropValueRec{});
  for (size_t i = 0; i < FProps.size(); ++i) {
    const TCSSValue& v = *FProps[i];
    TCSSPropValueRec& e = last[i];
    e.Decl = &v;
    e.PropRec = v.PropRec;
    if (!v.PropRec || v.Prop() == P::cspUnknown) continue;
    switch (v.PropRec->PropType) {
      case TCSSPropertyType::cptLength: {
        TMeasure m;
        m.Init(this);
        m.Parent = GetPropParent(*v.PropRec);
        if (!v.Tokens.empty()) {
          TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v.Tokens));
          m.Decode(seq);
        }
        // Two forms of the same length: the pixels are for reading a former value, the raw number
        // for comparing declarations. 50% of 400 is kept as 200 and as 50.
        e.LastValue = FloatBits(m.ToPixels());
        e.LastRaw = m.Value();
        if (IsVarFunction(v)) {
          // A variable's value is not in the declaration, so StyleChanged compares the reference
          // itself: the token count and the name.
          e.VarTokenCount = int32_t(v.Tokens.size());
          if (v.Tokens.size() > 2) e.VarName = v.Tokens[2].Name;
        }
        break;
      }
      case TCSSPropertyType::cptNumber:
        // The field holds the bits of a float; StyleChanged and LastFloat turn them back.
        if (!v.Tokens.empty()) e.LastValue = v.Tokens[0].Color;
        break;
      case TCSSPropertyType::cptColor:
      case TCSSPropertyType::cptEnum:
        if (!v.Tokens.empty()) e.LastValue = v.Tokens[0].Color;
        break;
      case TCSSPropertyType::cptComplex:
        e.LastValue = uint32_t(v.ValueHash());
        // The transform's tokens are copied whole, as a hash cannot give the former value back.
        if (v.Prop() == P::cspTransform) e.LastTokens = v.Tokens;
        break;
      case TCSSPropertyType::cptString:
        break;
    }
  }
}

// Only raises the two flags and never lowers them, so the caller has to set them to false first.
// It stops at the first change that needs layout, since both flags are set by then.
bool TBaseElementStyle::StyleChanged(bool& NeedRecalc, bool& NeedRepaint) const {
  const std::vector<TCSSPropValueRec>& last = LastProps();
  if (FProps.empty()) {
    if (last.empty()) return false;
    NeedRepaint = true;
    for (const auto& e : last)
      if (e.PropRec && e.PropRec->NeedRecalc) {
        NeedRecalc = true;
        return true;
      }
    return false;
  }
  bool result = false;
  TCSSproperties seen;
  auto changed = [&](const TCSSPropRec* rec) {
    NeedRepaint = true;
    result = true;
    if (rec && rec->NeedRecalc) {
      NeedRecalc = true;
      return true;
    }
    return false;
  };
  for (const TCSSValue* v : FProps) {
    const P p = v->Prop();
    // A property can stand in the list twice after an Append; the first one is in effect, so the
    // others are not compared.
    if (p == P::cspUnknown || seen.contains(p)) continue;
    seen.include(p);
    const TCSSPropValueRec* e = nullptr;
    for (const auto& r : last)
      if (r.PropRec == v->PropRec) {
        e = &r;
        break;
      }
    // A property the snapshot does not have counts as changed.
    bool diff = true;
    if (e) {
      const uint32_t first = v->Tokens.empty() ? 0 : v->Tokens[0].Color;
      switch (v->PropRec->PropType) {
        case TCSSPropertyType::cptLength:
          // Compares the name and token count saved by SaveLastProps, not the resolved length.
          if (IsVarFunction(*v) && v->Tokens.size() > 2)
            diff = !e->Decl || e->VarTokenCount != int32_t(v->Tokens.size()) ||
                   e->VarName != v->Tokens[2].Name;
          else if (v->Measure.Calc)
            diff = false;
          else
            diff = !CSSSameFloat(v->Measure.Value(), e->LastRaw);
          break;
        case TCSSPropertyType::cptNumber:
          // Compared as floats with a tolerance, so a tiny difference in the last digits does not
          // cause a repaint.
          diff = !CSSSameFloat(std::bit_cast<float>(first), e->LastFloat());
          break;
        case TCSSPropertyType::cptColor:
        case TCSSPropertyType::cptEnum:
          diff = first != e->LastValue;
          break;
        case TCSSPropertyType::cptComplex:
          // The same declaration object with the same hash is unchanged; an equal value from
          // another rule counts as a change.
          diff = e->Decl != v || uint32_t(v->ValueHash()) != e->LastValue;
          break;
        case TCSSPropertyType::cptString:
          diff = false;
          break;
      }
    }
    if (diff && changed(v->PropRec)) return true;
  }
  // What is still unseen was in the snapshot but is no longer declared, and losing a property is a
  // change too.
  for (const auto& e : last) {
    const P p = e.PropRec ? e.PropRec->Prop : P::cspUnknown;
    if (seen.contains(p)) continue;
    seen.include(p);
    if (changed(e.PropRec)) return true;
  }
  return result;
}

// Overwrites one value of the snapshot, so the next reading of the last value starts from AValue.
// An unknown name is ignored.
void TBaseElementStyle::SetLastPropValue(StringView PropName, double AValue) {
  const TCSSPropRec* rec = FindCSSProp(PropName);
  if (!rec) return;
  auto set = [&](TCSSPropValueRec& e) {
    if (rec->PropType == TCSSPropertyType::cptLength) {
      e.LastValue = FloatBits(float(AValue));
      e.LastRaw = float(AValue);
    } else if (rec->PropType == TCSSPropertyType::cptNumber) {
      // Numbers are kept as floats in the snapshot (an integer here would be read
      // back as the bits of a float).
      e.LastValue = FloatBits(float(AValue));
    } else {
      // Goes through 64 bits because a colour such as 0xFF000000 does not fit a signed 32-bit
      // integer.
      e.LastValue = uint32_t(int64_t(std::llround(AValue)));
    }
  };
  std::vector<TCSSPropValueRec>& last = Rare(false).LastProps;
  for (auto& e : last)
    if (e.PropRec == rec) return set(e);
  // Without a record one is added, but only for a property this style declares; otherwise the call
  // changes nothing.
  for (const TCSSValue* v : FProps)
    if (v->PropRec == rec) {
      TCSSPropValueRec e;
      e.Decl = v;
      e.PropRec = rec;
      set(e);
      last.push_back(std::move(e));
      return;
    }
}

// Reads the snapshots rather than the current declarations, so it tells the colour before the
// change. The default text colour is used only when the climb reached the root; in other cases 0
// stands for not found.
uint32_t TBaseElementStyle::GetLastColorProp(P Prop, bool AInherit) const {
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    for (const auto& e : s->LastProps())
      if (e.PropRec && e.PropRec->Prop == Prop) return e.LastValue;
    if (!AInherit) return 0;
  }
  if (Prop == P::cspColor) return Element ? Element->DefaultTextColor() : 0xFF000000u;
  return 0;
}

// Meant for lengths and numbers, whose LastValue holds float bits; a length comes back in pixels.
bool TBaseElementStyle::GetLastNumberProp(P Prop, float& Res, bool AInherit) const {
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    for (const auto& e : s->LastProps())
      if (e.PropRec && e.PropRec->Prop == Prop) {
        Res = e.LastFloat();
        return true;
      }
    if (!AInherit) return false;
  }
  return false;
}

// --- running transitions

const TCSSTransition* TBaseElementStyle::FindTransition(P Prop) const {
  const TCSSTransitionList* list = Transitions();
  if (!list) return nullptr;
  // Entries are matched by property, not by key, so those without a Prop are never found here.
  for (const auto& [name, tr] : *list)
    if (tr->Prop && tr->Prop->Prop == Prop) return tr.get();
  return nullptr;
}

// False when the transition is absent or not running; Res is then untouched and the caller goes on
// to the declaration.
bool TBaseElementStyle::GetTransitionColor(P Prop, uint32_t& Res) const {
  const TCSSTransition* tr = FindTransition(Prop);
  if (!tr || !tr->Running) return false;
  Res = tr->Color;
  return true;
}

bool TBaseElementStyle::GetTransitionFloat(P Prop, float& Res) const {
  const TCSSTransition* tr = FindTransition(Prop);
  if (!tr || !tr->Running) return false;
  Res = tr->Value;
  return true;
}

bool TBaseElementStyle::GetTransitionMeasure(P Prop, TMeasure& M) const {
  const TCSSTransition* tr = FindTransition(Prop);
  if (!tr || !tr->Running) return false;
  // A length in transition is always in pixels, whatever unit was declared.
  M.SetPx(tr->Value.load());
  return true;
}

// A running transition counts too, since a transform may still be moving after its declaration is
// gone.
bool TBaseElementStyle::HasTransform() const {
  if (Declares(P::cspTransform)) return true;
  if (const TCSSTransitionList* list = Transitions())
    for (const auto& [name, tr] : *list)
      if (tr->Running && tr->Prop && tr->Prop->Prop == P::cspTransform) return true;
  return false;
}

// Starts from the identity, adds the declared transform and origin, and lets running transitions
// replace single parts.
void TBaseElementStyle::GetTransform(TTransform& Tr, bool UseTransitions) const {
  Tr.Style = const_cast<TBaseElementStyle*>(this);
  Tr.Clear();
  // Set after Clear, so the origin is the centre unless transform-origin says otherwise below.
  Tr.OriginX.Flags = TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfCenter};
  Tr.OriginY.Flags = TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfCenter};
  const TCSSTransitionList* list = UseTransitions ? Transitions() : nullptr;
  // With a transition list the work goes on even without a declaration, as a part may still be
  // running.
  if (!Declares(P::cspTransform) && !list) return;
  if (const TCSSValue* v = Declared(P::cspTransform)) {
    TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
    Tr.Parse(seq);
  }
  if (const TCSSValue* v = Declared(P::cspTransformOrigin)) {
    TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
    Tr.ParseOrigin(seq);
  }
  if (!list) return;
  // Each part of a transform runs under its own key, so a rotation can be in transition while the
  // translation stays as declared. Entries with other keys are passed over.
  for (const auto& [key, tr] : *list) {
    if (!tr->Running) continue;
    const float value = tr->Value;
    if (key == u"transform.x")
      Tr.GetTranslateX(true)->SetPx(value);
    else if (key == u"transform.y")
      Tr.GetTranslateY(true)->SetPx(value);
    else if (key == u"transform.r")
      Tr.GetRotate(true)->SetValue(value);
    else if (key == u"transform.sx")
      Tr.GetScaleX(true)->SetValue(value);
    else if (key == u"transform.sy")
      Tr.GetScaleY(true)->SetValue(value);
    else if (key == u"transform.rx")
      Tr.GetRotateX(true)->SetValue(value);
  }
}

int32_t TBaseElementStyle::TransitionDelay() const {
  const TCSSValue* v = Declared(P::cspTransitionDelay);
  if (!v || v->Tokens.empty()) return 0;
  // Reads the first time only, in milliseconds: 0.25s gives 250. No declaration means 0.
  return RoundHalfAwayInt32(TokenMs(v->Tokens[0]));
}

}  // namespace ht
