// The box getters of the computed style: sizes, offsets, margins, paddings, the
// flex basis, border spacing and box sizing.
#include <algorithm>

#include "css/css_value.h"
#include "css/element_style.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using P = TCSSProperty;
using T = TCSSTokenType;

// The starting value of margins and paddings: 0 px and explicitly not automatic, so an undeclared
// margin is never taken for auto. Zero adds the mfZero flag, which the callers ask for on
// horizontal sides.
TMeasure FixedZero(TBaseElementStyle* Style, bool Zero) {
  TMeasure m;
  m.FValue = 0;
  m.FMUnit = TMeasureUnit::muPX;
  m.Style = Style;
  m.Flags = TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfInitial};
  if (Zero) m.Flags.include(TMeasureFlag::mfZero);
  return m;
}

// Style and Parent are left alone: they belong to the element that reads the value, while From
// belongs to a declaration.
void CopyMeasure(TMeasure& M, const TMeasure& From) {
  M.FValue = From.FValue;
  M.FMUnit = From.FMUnit;
  M.Flags = From.Flags;
  M.Calc = From.Calc;
}

// The value index of a side in a one- to four-value box shorthand.
size_t SideIndex(size_t Count, int Side) {
  switch (Count) {
    case 1:
      return 0;
    case 2:
      return Side % 2;
    case 3:
      // In "1px 2px 3px" the left side has no value of its own and takes the right one, 2px.
      return Side == 3 ? 1 : size_t(Side);
    default:
      return size_t(Side);
  }
}

bool StartsWithVar(const TCSSValue& V) {
  return !V.Tokens.empty() && V.Tokens[0].Is(T::ctFunction) && SameTextAscii(V.Tokens[0].Name, u"var");
}

// Looks at the whole list, where StartsWithVar looks only at the first token: in a shorthand the
// reference can stand in any place.
bool HasVar(const TCSSTokens& Tokens) {
  for (const TCSSToken& t : Tokens)
    if (t.Is(T::ctFunction) && SameTextAscii(t.Name, u"var")) return true;
  return false;
}

// The components of a box shorthand with each var() reference replaced by the
// tokens it stands for (white space left out), for shorthands such as
// "0 var(--gap)".
TCSSTokens SubstitutedComponents(TBaseElementStyle* Self, const TCSSTokens& In) {
  TCSSTokens out;
  for (size_t i = 0; i < In.size(); ++i) {
    const TCSSToken& t = In[i];
    if (!(t.Is(T::ctFunction) && SameTextAscii(t.Name, u"var"))) {
      if (!t.Is(T::ctSpace)) out.push_back(t);
      continue;
    }
    const size_t end = CSSGroupEnd(In, i);
    // The end index is that of the group's last token, hence the + 1: the copy holds the reference
    // from its name to its closing token and nothing after it.
    TCSSTokens reference(In.begin() + std::ptrdiff_t(i), In.begin() + std::ptrdiff_t(end + 1));
    TCSSTokenSequence seq(&reference);
    Self->ResolveVariable(seq);
    // The reference adds tokens only when the sequence was moved to another list; one that did not
    // resolve adds nothing. With --gap as "4px 8px", "0 var(--gap)" becomes the three components
    // 0, 4px and 8px. They are copied into the result, so they do not depend on the local
    // reference.
    if (seq.T && seq.FPTokens != &reference)
      for (int32_t k = seq.Index; k < int32_t(seq.FPTokens->size()); ++k)
        if (!(*seq.FPTokens)[size_t(k)].Is(T::ctSpace)) out.push_back((*seq.FPTokens)[size_t(k)]);
    // The loop's own increment then steps past the group.
    i = end;
  }
  return out;
}

// A declared length: its measure, or what the var() reference it starts with
// stands for.
void DeclaredMeasure(const TBaseElementStyle* Self, TMeasure& M, const TCSSValue& V) {
  if (StartsWithVar(V))
    Self->DecodeVariableMeasure(V, M);
  else
    CopyMeasure(M, V.Measure);
}

}  // namespace

// Gives a pointer and not a number, so a measure built before layout converts with the size the
// container has by then. It is null without a container, and the measure must not outlive the
// container.
const float* TBaseElementStyle::ContainerWidth() const {
  return Element && Element->Container ? &Element->Container->InnerWidth : nullptr;
}

const float* TBaseElementStyle::ContainerHeight() const {
  return Element && Element->Container ? &Element->Container->InnerHeight : nullptr;
}

TMeasure TBaseElementStyle::OwnMeasure(P Prop, const float* Parent) const {
  TMeasure m;
  GetMeasureProp(Prop, m, Parent, false, true);
  return m;
}

TMeasure TBaseElementStyle::Width() const {
  TMeasure m = OwnMeasure(P::cspWidth, ContainerWidth());
  // The root has no parent to take its width from, so its declared width refers to the page.
  if (Element && !Element->Parent() && Declares(P::cspWidth)) m.Parent = Element->PageWidthRef();
  return m;
}

TMeasure TBaseElementStyle::Height() const {
  const float* base = ContainerHeight();
  // Container links lead from the cell to its row and on to a row group or the table. If that
  // second step is not a table, one more is taken, so a percentage height refers to the table's
  // inner height and not to the row's.
  if (Element && FDisplay == TDisplayStyle::dsTableCell && Element->Container) {
    const TStyledHTMLNode* up = Element->Container->Container;
    if (up && !(up->BaseStyle() && up->BaseStyle()->FDisplay == TDisplayStyle::dsTable))
      up = up->Container;
    base = up ? &up->InnerHeight : nullptr;
  }
  TMeasure m = OwnMeasure(P::cspHeight, base);
  // Fixed elements refer to the page's height as the root does, whatever their container is.
  if (Element && Declares(P::cspHeight) &&
      (!Element->Parent() || FPosition == TElementPosition::epFixed))
    m.Parent = Element->PageHeightRef();
  return m;
}

TMeasure TBaseElementStyle::MinWidth() const {
  const float* base = ContainerWidth();
  // A running element is measured against the root's inner width instead of its container's;
  // MaxWidth does the same.
  if (Element && FPosition == TElementPosition::epRunning)
    if (auto* root = dynamic_cast<TStyledHTMLNode*>(Element->Root())) base = &root->InnerWidth;
  return OwnMeasure(P::cspMinWidth, base);
}

TMeasure TBaseElementStyle::MaxWidth() const {
  const float* base = ContainerWidth();
  if (Element && FPosition == TElementPosition::epRunning)
    if (auto* root = dynamic_cast<TStyledHTMLNode*>(Element->Root())) base = &root->InnerWidth;
  return OwnMeasure(P::cspMaxWidth, base);
}

TMeasure TBaseElementStyle::MinHeight() const {
  TMeasure m = OwnMeasure(P::cspMinHeight, ContainerHeight());
  // The root's: a percentage of the view's (or page's) height.
  if (Element && !Element->Parent())
    if (const float* view = Element->PageHeightRef()) m.Parent = view;
  // A missing page height leaves the container's base in place.
  return m;
}

// Climbs to the nearest container whose height is fixed or definite. If an auto-height box sits in
// a 400 px one, a max-height of 50% gives 200. When none is found the base stays null, because a
// percentage of a height that depends on its content has no fixed meaning.
TMeasure TBaseElementStyle::MaxHeight() const {
  const float* base = nullptr;
  for (const TStyledHTMLNode* c = Element ? Element->Container : nullptr; c;) {
    if (c->SizeFlags.contains(TCSSSizeFlag::sfFixedHeight) ||
        c->SizeFlags.contains(TCSSSizeFlag::sfDefiniteHeight)) {
      base = &c->InnerHeight;
      break;
    }
    // A container may be its own container; without this test the climb would not end.
    if (c->Container == c) break;
    c = c->Container;
  }
  if (Element && !Element->Parent())
    if (const float* view = Element->PageHeightRef()) base = view;
  return OwnMeasure(P::cspMaxHeight, base);
}

TMeasure TBaseElementStyle::Left() const {
  return OwnMeasure(P::cspLeft, ContainerWidth());
}
TMeasure TBaseElementStyle::Right() const {
  return OwnMeasure(P::cspRight, ContainerWidth());
}
TMeasure TBaseElementStyle::Top() const {
  return OwnMeasure(P::cspTop, ContainerHeight());
}
TMeasure TBaseElementStyle::Bottom() const {
  return OwnMeasure(P::cspBottom, ContainerHeight());
}
TMeasure TBaseElementStyle::FlexBasis() const {
  return OwnMeasure(P::cspFlexBasis, ContainerWidth());
}
TMeasure TBaseElementStyle::BorderSpacingX() const {
  return OwnMeasure(P::cspBorderSpacing, Element ? &Element->InnerHeight : nullptr);
}

TMeasure TBaseElementStyle::BorderSpacingY() const {
  TMeasure m;
  m.Style = const_cast<TBaseElementStyle*>(this);
  m.FMUnit = TMeasureUnit::muPX;
  m.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  if (!Declares(P::cspBorderSpacing)) return m;
  m.Parent = Element ? &Element->InnerHeight : nullptr;
  const TCSSValue* v = FindProp(P::cspBorderSpacing, true);
  if (!v || v->Tokens.empty()) return m;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
  // The vertical spacing is the second value if that is a length, and otherwise the first: "2px
  // 4px" gives 4px and "2px" gives 2px.
  if (v->Tokens.size() > 1) {
    const TCSSToken& second = v->Tokens[1];
    if (second.Is(T::ctNumber) || second.Is(T::ctPercentage) || second.Is(T::ctDimension))
      seq.Next();
  }
  m.Decode(seq);
  return m;
}

TMeasure TBaseElementStyle::Margin(P Prop, bool Horizontal) const {
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  TMeasure m = FixedZero(self, Horizontal);
  if (!Declares(Prop)) return m;
  // A transition supplies the whole measure, so neither the declaration nor the container's width
  // is applied to it.
  if (GetTransitionMeasure(Prop, m)) return m;
  if (const TCSSValue* v = OwnProp(Prop)) DeclaredMeasure(this, m, *v);
  // The width is the base for the vertical margins too, as CSS has it: in a container 500 wide and
  // 200 high, a margin of 10% is 50 on any side.
  m.Parent = ContainerWidth();
  return m;
}

TMeasure TBaseElementStyle::MarginLeft() const {
  return Margin(P::cspMarginLeft, true);
}
TMeasure TBaseElementStyle::MarginRight() const {
  return Margin(P::cspMarginRight, true);
}
TMeasure TBaseElementStyle::MarginTop() const {
  return Margin(P::cspMarginTop, false);
}
TMeasure TBaseElementStyle::MarginBottom() const {
  return Margin(P::cspMarginBottom, false);
}

TMeasure TBaseElementStyle::Padding(P Prop, int Side) const {
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  // Sides 1 and 3 are right and left, the horizontal ones.
  TMeasure m = FixedZero(self, Side == 1 || Side == 3);
  if (!Declares(Prop) && !Declares(P::cspPadding)) return m;
  if (GetTransitionMeasure(Prop, m)) return m;
  // Set before the declarations are read, because a calc() from a substituted shorthand is
  // converted to pixels inside the loop and needs its base by then.
  m.Parent = ContainerWidth();
  for (const TCSSValue* v : FProps) {
    if (v->Prop() == Prop && Declares(Prop)) {
      DeclaredMeasure(this, m, *v);
      break;
    }
    if (v->Prop() == P::cspPadding && Declares(P::cspPadding)) {
      if (v->Tokens.empty()) break;
      // A reference can stand for several values, so the side's index can be worked out only after
      // substitution, from the new count.
      if (HasVar(v->Tokens)) {
        TCSSTokens parts = SubstitutedComponents(self, v->Tokens);
        if (parts.empty()) break;
        TCSSTokenSequence seq(&parts);
        seq.Next(int32_t(SideIndex(std::min<size_t>(parts.size(), 4), Side)));
        m.Decode(seq);
        // The components live here only: a calc() among them is worked out now.
        if (m.Calc) {
          // The base is read now, so such a padding does not follow a container that is resized
          // later. The pointer into the local tokens must be gone before the measure is returned.
          const float px = m.ToPixels();
          m.Calc = nullptr;
          m.FMUnit = TMeasureUnit::muPX;
          m.SetValue(px);
        }
        break;
      }
      TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
      // For "1px 2px" the left side steps 3 % 2 = 1 token on and reads 2px.
      seq.Next(int32_t(SideIndex(std::min<size_t>(v->Tokens.size(), 4), Side)));
      m.Decode(seq);
      break;
    }
  }
  return m;
}

TMeasure TBaseElementStyle::PaddingTop() const {
  return Padding(P::cspPaddingTop, 0);
}
TMeasure TBaseElementStyle::PaddingRight() const {
  return Padding(P::cspPaddingRight, 1);
}
TMeasure TBaseElementStyle::PaddingBottom() const {
  return Padding(P::cspPaddingBottom, 2);
}
TMeasure TBaseElementStyle::PaddingLeft() const {
  return Padding(P::cspPaddingLeft, 3);
}

// Converts straight to pixels: calc() and var() take the general way through a measure, while the
// plain units below need only a multiplication.
float TBaseElementStyle::GetBoxPropPx(P Prop) const {
  float f = 0;
  if (GetTransitionFloat(Prop, f)) return f;
  const TCSSValue* v = OwnProp(Prop);
  if (!v) return 0;
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  auto convert = [&](const TMeasure& From) {
    TMeasure m;
    m.Style = self;
    CopyMeasure(m, From);
    // Has to be set by hand, since the copy brings no base along.
    m.Parent = ContainerWidth();
    return m.ToPixels();
  };
  if (v->Measure.Calc) return convert(v->Measure);
  if (!v->Tokens.empty() && v->Tokens[0].Is(T::ctFunction) && v->Tokens[0].Name == u"var") {
    TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
    self->ResolveVariable(seq);
    if (!seq.T) return 0;
    TMeasure m;
    m.Init(self);
    m.Decode(seq);
    m.Parent = ContainerWidth();
    return m.ToPixels();
  }
  const float n = v->Measure.Value();
  switch (v->Measure.MUnit()) {
    case TMeasureUnit::muPX:
    case TMeasureUnit::muNone:
      return n;
    // Absolute units go through 96 pixels to the inch: 12pt is 12 * 96 / 72 = 16, and 1pc is 96 /
    // 6 = 16.
    case TMeasureUnit::muIN:
      return n * 96;
    case TMeasureUnit::muMM:
      return n * 96 / 25.4f;
    case TMeasureUnit::muPt:
      return n * 96 / 72;
    case TMeasureUnit::muCM:
      return n * 96 / 2.54f;
    case TMeasureUnit::muEM:
      return n * IntFontSize;
    case TMeasureUnit::muEX:
      return n * 11;
    case TMeasureUnit::muPC:
      return n * 96 / 6;
    default:
      // The remaining units need a full measure with its base, unless the number is 0, which is 0
      // in any unit.
      return n == 0 ? 0 : convert(v->Measure);
  }
}

float TBaseElementStyle::BoxPx(TCSSGeneralProperty Group, P Prop) const {
  // The group flag rules out elements with no property of that group before the single property is
  // looked up.
  if (!GeneralProps.contains(Group) || !Declares(Prop)) return 0;
  return GetBoxPropPx(Prop);
}

float TBaseElementStyle::MarginLeftPx() const {
  return BoxPx(TCSSGeneralProperty::cgMargin, P::cspMarginLeft);
}
float TBaseElementStyle::MarginTopPx() const {
  return BoxPx(TCSSGeneralProperty::cgMargin, P::cspMarginTop);
}
float TBaseElementStyle::MarginRightPx() const {
  return BoxPx(TCSSGeneralProperty::cgMargin, P::cspMarginRight);
}
float TBaseElementStyle::MarginBottomPx() const {
  return BoxPx(TCSSGeneralProperty::cgMargin, P::cspMarginBottom);
}
float TBaseElementStyle::PaddingLeftPx() const {
  return BoxPx(TCSSGeneralProperty::cgPadding, P::cspPaddingLeft);
}
float TBaseElementStyle::PaddingTopPx() const {
  return BoxPx(TCSSGeneralProperty::cgPadding, P::cspPaddingTop);
}
float TBaseElementStyle::PaddingRightPx() const {
  return BoxPx(TCSSGeneralProperty::cgPadding, P::cspPaddingRight);
}
float TBaseElementStyle::PaddingBottomPx() const {
  return BoxPx(TCSSGeneralProperty::cgPadding, P::cspPaddingBottom);
}

TBoxSizing TBaseElementStyle::BoxSizing() const {
  const TCSSValue* v = Declared(P::cspBoxSizing);
  if (!v || v->Tokens.empty()) return TBoxSizing::bsContentbox;
  const uint32_t c = v->Tokens[0].Color;
  // The inherit marker shares the Color field with the number of the enum value, so it is tested
  // before that number is used. The call climbs parent by parent until a style does not inherit,
  // and ends at content-box when there is no parent.
  if (c == kCSSInheritMarker || v->Inherit) {
    const TBaseElementStyle* ps = ParentStyle();
    return ps ? ps->BoxSizing() : TBoxSizing::bsContentbox;
  }
  return c <= uint32_t(TBoxSizing::bsPaddingbox) ? TBoxSizing(c) : TBoxSizing::bsContentbox;
}

}  // namespace ht
