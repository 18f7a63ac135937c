// The border, corner, outline, column rule and shadow getters of the computed
// style. Each searches the element's own declarations for every property that can
// give the value (longhand, property shorthand, side shorthand, "border") and the
// first of them in lookup order decides; nothing here is inherited but the text
// shadow.
#include <algorithm>
#include <cmath>

#include "css/css_value.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "css/keyframes.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using P = TCSSProperty;
using T = TCSSTokenType;

struct TSideIds {
  P Side, Color, Style, Width;
};
// Indexed by side: 0 top, 1 right, 2 bottom, 3 left, the order SideIndex and the FSides cache use
// too. The getters mask the index with 3, so it cannot leave the table.
constexpr TSideIds kSides[4] = {
    {P::cspBorderTop, P::cspBorderTopColor, P::cspBorderTopStyle, P::cspBorderTopWidth},
    {P::cspBorderRight, P::cspBorderRightColor, P::cspBorderRightStyle, P::cspBorderRightWidth},
    {P::cspBorderBottom, P::cspBorderBottomColor, P::cspBorderBottomStyle, P::cspBorderBottomWidth},
    {P::cspBorderLeft, P::cspBorderLeftColor, P::cspBorderLeftStyle, P::cspBorderLeftWidth}};
// The corners run row by row (top left, top right, bottom left, bottom right), not clockwise as
// the border-radius shorthand lists them. A corner index passed to CornerRadius follows this
// order.
constexpr P kCorners[4] = {P::cspBorderTopLeftradius, P::cspBorderTopRightRadius,
                           P::cspBorderBottomLeftRadius, P::cspBorderBottomRightRadius};

// The line style a keyword names ("ls" + keyword without "-", any case).
bool LineStyleOf(StringView Keyword, TLineStyle& Style) {
  int32_t v = 0;
  String k;
  for (Char c : Keyword)
    if (c != '-') k += c;
  // Style is written only on success. Callers pass an uninitialised variable and may read it only
  // after a true result.
  if (!StrToEnumValue(u"ls", k, EnumNames<TLineStyle>(), v)) return false;
  Style = TLineStyle(v);
  return true;
}

// The value index of a side in a one- to four-value box shorthand.
size_t SideIndex(size_t Count, int Side) {
  // Values run clockwise from the top, so with two of them right and left (1 and 3) both give 1,
  // and with three the left side shares value 1 with the right. A Count of 0 would fall to the
  // default and index an empty list, so callers rule it out first.
  switch (Count) {
    case 1:
      return 0;
    case 2:
      return size_t(Side % 2);
    case 3:
      return Side == 3 ? 1 : size_t(Side);
    default:
      return size_t(Side);
  }
}

// The colour of a border-like shorthand: the last colour read before one ends the walk.
uint32_t ShorthandColor(const TCSSValue& V, uint32_t Default) {
  uint32_t result = Default;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&V.Tokens));
  while (seq.T) {
    const TCSSToken& t = *seq.T;
    TLineStyle ls;
    // Line style keywords are passed over; another identifier is tried as a colour. One that reads
    // as 0 does not end the walk, so a later colour can still replace it.
    if (t.Is(T::ctIdent) && !LineStyleOf(t.Name, ls)) {
      uint32_t c = 0;
      const int32_t at = seq.Index;
      seq.ReadColor(c);
      result = c;
      if (c != 0) break;
      // When the reader consumed nothing, the walk has to step on by itself or it would meet the
      // same identifier forever.
      if (seq.Index == at) seq.Next();
      continue;
    }
    // A hash or a function ends the walk whatever it reads as, 0 included.
    if (t.Is(T::ctHash) || t.Is(T::ctFunction)) {
      uint32_t c = 0;
      seq.ReadColor(c);
      result = c;
      break;
    }
    seq.Next();
  }
  return result;
}

// The first identifier that names a line style wins: in "1px solid red" the dimension is skipped
// and "solid" gives lsSolid. A shorthand without such a keyword gives lsNone, which BorderWidth
// then turns into a zero width.
TLineStyle ShorthandStyle(const TCSSValue& V) {
  for (const TCSSToken& t : V.Tokens) {
    TLineStyle ls;
    if (t.Is(T::ctIdent) && LineStyleOf(t.Name, ls)) return ls;
  }
  return TLineStyle::lsNone;
}

// Reads a width from a border-like shorthand; false when it gives none.
bool ShorthandWidth(const TCSSValue& V, TMeasure& M) {
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&V.Tokens));
  while (seq.T) {
    const TCSSToken& t = *seq.T;
    if (t.Is(T::ctIdent)) {
      // "none" ends the search even when a width follows it, and M keeps what the caller put
      // there.
      if (t.Name == u"none") return false;
      if (t.Name == u"thin" || t.Name == u"medium" || t.Name == u"thick") {
        M.SetPx(t.Name == u"thin" ? 1.0f : t.Name == u"medium" ? 3.0f : 5.0f);
        return true;
      }
    } else if (t.Is(T::ctNumber) || t.Is(T::ctDimension)) {
      M.Decode(seq);
      return true;
    } else if (t.Is(T::ctFunction)) {
      uint32_t c = 0;
      const int32_t at = seq.Index;
      // The colour is dropped; reading it only moves the walk past a function such as rgb(), whose
      // numbers could otherwise be taken for the width. Once the position has moved, the step at
      // the end of the loop must be skipped, or a token would be lost.
      seq.ReadColor(c);
      if (seq.Index != at) continue;
    }
    seq.Next();
  }
  return false;
}

}  // namespace

uint32_t TBaseElementStyle::BorderSideColor(int Side) const {
  const TSideIds& s = kSides[Side & 3];
  if (!Declares(P::cspBorderColor) && !Declares(s.Side) && !Declares(s.Color) &&
      !Declares(s.Style) && FDisplay != TDisplayStyle::dsTableCell)
    return 0;
  uint32_t c = 0;
  // A transition's value outranks the declarations, and border-color is asked for before the
  // side's own colour.
  if (Transitions() && (GetTransitionColor(P::cspBorderColor, c) || GetTransitionColor(s.Color, c)))
    return c;
  const uint32_t def = Element ? Element->DefaultBorderColor() : 0xFF808080u;
  for (const TCSSValue* v : FProps) {
    const P p = v->Prop();
    if (!Declares(p)) continue;
    // The longhands hold their colour ready in the first token, while a shorthand has to be
    // searched for one.
    if (p == P::cspBorderColor || p == s.Color) return v->Tokens.empty() ? def : v->Tokens[0].Color;
    if (p == P::cspBorder || p == s.Side) return ShorthandColor(*v, def);
  }
  return def;
}

TLineStyle TBaseElementStyle::ReadSideStyle(int Side) const {
  const TSideIds& s = kSides[Side & 3];
  for (const TCSSValue* v : FProps) {
    const P p = v->Prop();
    if (!Declares(p)) continue;
    if (p == s.Style) {
      // The longhand holds its line style as a number in the token's Color field. Anything above
      // lsOutset becomes lsNone, so the cast cannot give a value past the last style.
      const uint32_t o = v->Tokens.empty() ? 0 : v->Tokens[0].Color;
      return o <= uint32_t(TLineStyle::lsOutset) ? TLineStyle(o) : TLineStyle::lsNone;
    }
    if (p == P::cspBorderStyle) {
      if (v->Tokens.empty()) return TLineStyle::lsNone;
      // With "solid none" the left side (3) gets index 3 % 2 = 1 and so lsNone. The cap of 4 keeps
      // surplus tokens from changing the choice.
      const TCSSToken& t = v->Tokens[SideIndex(std::min<size_t>(v->Tokens.size(), 4), Side)];
      TLineStyle ls;
      return LineStyleOf(t.Name, ls) ? ls : TLineStyle::lsNone;
    }
    if (p == P::cspBorder || p == s.Side) return ShorthandStyle(*v);
  }
  return TLineStyle::lsNone;
}

// M stays as the caller set it when no declaration gives a width, so the caller presets its unit.
void TBaseElementStyle::ReadSideWidth(int Side, TMeasure& M) const {
  const TSideIds& s = kSides[Side & 3];
  for (const TCSSValue* v : FProps) {
    const P p = v->Prop();
    if (!Declares(p)) continue;
    if (p == P::cspBorderWidth || p == s.Width) {
      // The width keywords of borders (the general length reading has others).
      if (!v->Tokens.empty() && v->Tokens[0].Is(T::ctIdent)) {
        const String& k = v->Tokens[0].Name;
        if (k == u"thin" || k == u"medium" || k == u"thick") {
          M.SetPx(k == u"thin" ? 1.0f : k == u"medium" ? 3.0f : 5.0f);
          return;
        }
      }
      // Copied field by field so that the Style and Parent the caller gave M survive.
      M.FValue = v->Measure.FValue;
      M.FMUnit = v->Measure.FMUnit;
      M.Flags = v->Measure.Flags;
      M.Calc = v->Measure.Calc;
      return;
    }
    if (p == P::cspBorder || p == s.Side) {
      ShorthandWidth(*v, M);
      return;
    }
  }
}

// Reads the four sides in one go into FSides, from the declarations alone: transitions are left to
// the getters, because their values would go stale in a cache.
void TBaseElementStyle::ReadDeclaredSides() const {
  uint8_t state = 1;
  for (int side = 0; side < 4; ++side) {
    TMeasure m;
    m.FMUnit = TMeasureUnit::muPX;
    ReadSideWidth(side, m);
    // Bit 0 of the state says the cache is filled; bits 1 to 4 mark the sides whose width is a
    // calc(), so side 2 sets 2 << 2 = 8. The Calc pointer is not put in the cached entry, which is
    // why the side needs marking.
    if (m.Calc) state |= uint8_t(2u << side);
    FSides[side] = {m.FValue, m.FMUnit, ReadSideStyle(side), m.Flags};
  }
  FSidesState = state;
}

TLineStyle TBaseElementStyle::BorderSideStyle(int Side) const {
  const TSideIds& s = kSides[Side & 3];
  if (!Declares(P::cspBorder) && !Declares(P::cspBorderStyle) && !Declares(s.Side) &&
      !Declares(s.Style)) {
    // A table cell that declares no border style can still have used border widths on its element.
    // A side whose used width is not zero then counts as solid.
    if (FDisplay != TDisplayStyle::dsTableCell || !Element) return TLineStyle::lsNone;
    const float used[4] = {Element->BorderTop, Element->BorderRight, Element->BorderBottom,
                           Element->BorderLeft};
    return used[Side & 3] != 0 ? TLineStyle::lsSolid : TLineStyle::lsNone;
  }
  // The cache is filled on first use. Code that changes the declarations has to clear bit 0, or
  // the old sides keep being returned.
  if (!(FSidesState & 1)) ReadDeclaredSides();
  return FSides[Side & 3].Style;
}

// Gives the width without regard to the line style; BorderWidth and BorderWidthPx combine the two.
// With no declaration that could give a width, the measure comes back with only its style and unit
// set.
TMeasure TBaseElementStyle::BorderSideWidth(int Side) const {
  const TSideIds& s = kSides[Side & 3];
  TMeasure m;
  m.Style = const_cast<TBaseElementStyle*>(this);
  m.FMUnit = TMeasureUnit::muPX;
  if (!Declares(P::cspBorder) && !Declares(P::cspBorderWidth) && !Declares(s.Side) &&
      !Declares(s.Width))
    return m;
  if (Transitions()) {
    float f = 0;
    if (GetTransitionFloat(P::cspBorderWidth, f) || GetTransitionFloat(s.Width, f)) {
      m.SetPx(f);
      return m;
    }
  }
  if (!(FSidesState & 1)) ReadDeclaredSides();
  // A calc() width is read again from the declarations, since the cached fields alone would lose
  // its expression.
  if (FSidesState & (2u << (Side & 3))) {
    ReadSideWidth(Side, m);
    return m;
  }
  const TDeclaredSide& d = FSides[Side & 3];
  m.FValue = d.Width;
  m.FMUnit = d.Unit;
  m.Flags = d.Flags;
  return m;
}

TMeasure TBaseElementStyle::BorderWidth(int Side) const {
  TMeasure m = BorderSideWidth(Side);
  const TLineStyle ls = BorderSideStyle(Side);
  // Without a visible line the width is 0 whatever was declared. A width still automatic becomes 3
  // px, the same as "medium".
  if (ls == TLineStyle::lsNone || ls == TLineStyle::lsHidden)
    m.SetPx(0.0f);
  else if (m.GetAuto())
    m.SetPx(3.0f);
  return m;
}

float TBaseElementStyle::BorderWidthPx(int Side) const {
  const TSideIds& s = kSides[Side & 3];
  if (!GeneralProps.contains(TCSSGeneralProperty::cgBorder)) return 0;
  // This test comes before BorderSideStyle, so the solid style that a table cell takes from its
  // used widths does not count here, though it does in BorderWidth.
  if (!Declares(P::cspBorder) && !Declares(P::cspBorderStyle) && !Declares(s.Side) &&
      !Declares(s.Style))
    return 0;
  const TLineStyle ls = BorderSideStyle(Side);
  if (ls == TLineStyle::lsNone || ls == TLineStyle::lsHidden) return 0;
  const TMeasure m = BorderSideWidth(Side);
  return m.GetAuto() ? 3 : m.ToPixels();
}

bool TBaseElementStyle::BorderPresent() const {
  if (!GeneralProps.contains(TCSSGeneralProperty::cgBorder)) return false;
  // A top left radius is enough to count as a border, even when no side has a line style. In the
  // loop below only lsNone means absent, so a hidden side counts as present.
  if (Declares(P::cspBorderTopLeftradius)) return true;
  for (int side = 0; side < 4; ++side)
    if (BorderSideStyle(side) != TLineStyle::lsNone) return true;
  return false;
}

// Compares the other sides with the top one, in style and in exact pixel width. An element without
// border properties is uniform by definition.
bool TBaseElementStyle::BorderOneStyle() const {
  if (!GeneralProps.contains(TCSSGeneralProperty::cgBorder)) return true;
  const TLineStyle st = BorderSideStyle(0);
  const float w = BorderWidthPx(0);
  for (int side = 1; side < 4; ++side)
    if (BorderSideStyle(side) != st || BorderWidthPx(side) != w) return false;
  if (!Declares(P::cspBorderColor) && !Declares(P::cspBorderTopColor) &&
      !Declares(P::cspBorderRightColor) && !Declares(P::cspBorderBottomColor) &&
      !Declares(P::cspBorderLeftColor))
    return true;
  // Three comparisons cover the four sides: top equals right, bottom equals left, and top equals
  // bottom.
  const uint32_t top = BorderSideColor(0), bottom = BorderSideColor(2);
  return top == BorderSideColor(1) && bottom == BorderSideColor(3) && top == bottom;
}

void TBaseElementStyle::ReadRadius(const TCSSValue& V, TMeasure& RX, TMeasure& RY) const {
  if (V.Tokens.empty()) return;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&V.Tokens));
  RX.Decode(seq);
  // Steps past the first radius to look for the slash: "10px / 5px" gives RX 10 and RY 5.
  seq.Next();
  if (seq.T && seq.T->Name == u"/" && seq.Next() && seq.T) {
    RY.Decode(seq);
  } else {
    // The Parent is deliberately not copied, so one percentage can have a different base on each
    // axis. In CornerRadius, 10% on a 200 by 100 border box gives 20 across and 10 down.
    RY.FValue = RX.FValue;
    RY.FMUnit = RX.FMUnit;
    RY.Flags = RX.Flags;
    RY.Calc = RX.Calc;
  }
}

void TBaseElementStyle::CornerRadius(int Corner, TMeasure& RX, TMeasure& RY) const {
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  for (TMeasure* m : {&RX, &RY}) {
    *m = TMeasure();
    m->Style = self;
    m->FMUnit = TMeasureUnit::muPX;
    // Marked as not automatic, so that a corner without a declared radius is not mistaken for an
    // auto value.
    m->Flags = TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfInitial};
  }
  const P corner = kCorners[Corner & 3];
  if (!Declares(P::cspBorderRadius) && !Declares(corner)) return;
  float bw = 0, bh = 0;
  if (Element) {
    // Percentages refer to the border box: an inner width of 200 with paddings of 10 and borders
    // of 1 on both sides makes a base of 222.
    bw = Element->InnerWidth + Element->PaddingLeft() + Element->PaddingRight() +
         Element->BorderLeft + Element->BorderRight;
    bh = Element->InnerHeight + Element->PaddingTop + Element->PaddingBottom + Element->BorderTop +
         Element->BorderBottom;
  }
  // The bases are locals: measure in local copies and settle relative values before
  // handing them out, so no caller ever sees a pointer to them.
  TMeasure lx = RX, ly = RY;
  lx.Parent = &bw;
  ly.Parent = &bh;
  float f = 0;
  if (Transitions() &&
      (GetTransitionFloat(P::cspBorderRadius, f) || GetTransitionFloat(corner, f))) {
    lx.SetPx(f);
    // One animated number serves both axes. The copy also takes the horizontal Parent, which is
    // cleared before the values leave.
    ly = lx;
  } else {
    for (const TCSSValue* v : FProps)
      if ((v->Prop() == P::cspBorderRadius || v->Prop() == corner) && Declares(v->Prop())) {
        ReadRadius(*v, lx, ly);
        break;
      }
  }
  for (TMeasure* m : {&lx, &ly}) {
    // Relative values must become pixels here, while bw and bh still exist and before Parent is
    // cleared.
    if (m->Relative() && !m->GetAuto()) m->SetPx(m->ToPixels());
    m->Parent = nullptr;
  }
  RX = lx;
  RY = ly;
}

// One radius for the whole box, taken from border-radius or the top left corner. Unlike those of
// CornerRadius, these measures may still be relative, and they keep a pointer into the element, so
// they must not outlive it.
void TBaseElementStyle::BorderRadius(TMeasure& RX, TMeasure& RY) const {
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  for (TMeasure* m : {&RX, &RY}) {
    *m = TMeasure();
    m->Style = self;
    m->FMUnit = TMeasureUnit::muPX;
    m->Flags = TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfInitial};
  }
  if (!Declares(P::cspBorderRadius) && !Declares(P::cspBorderTopLeftradius)) return;
  const float* base = nullptr;
  // Both axes share the longer inner side as their base, the width on a tie: in a 300 by 100 box,
  // 10% means 30 for RX and RY alike.
  if (Element)
    base =
        Element->InnerWidth >= Element->InnerHeight ? &Element->InnerWidth : &Element->InnerHeight;
  float f = 0;
  if (Transitions() && (GetTransitionFloat(P::cspBorderRadius, f) ||
                        GetTransitionFloat(P::cspBorderTopLeftradius, f))) {
    RX.SetPx(f);
    RY = RX;
  } else {
    for (const TCSSValue* v : FProps)
      if ((v->Prop() == P::cspBorderRadius || v->Prop() == P::cspBorderTopLeftradius) &&
          Declares(v->Prop())) {
        ReadRadius(*v, RX, RY);
        break;
      }
  }
  RX.Parent = RY.Parent = base;
}

void TBaseElementStyle::MaxBorderRadiusXY(float& RX, float& RY) const {
  RX = RY = 0;
  if (!Declares(P::cspBorderRadius) &&
      std::none_of(std::begin(kCorners), std::end(kCorners), [&](P c) { return Declares(c); }))
    return;
  // The axes are maximised separately, so the result need not belong to one corner: radii of (10,
  // 4) and (6, 8) give (10, 8).
  for (int c = 0; c < 4; ++c) {
    TMeasure x, y;
    CornerRadius(c, x, y);
    RX = std::max(RX, x.ToPixels());
    RY = std::max(RY, y.ToPixels());
  }
}

int32_t TBaseElementStyle::MaxBorderRadius() const {
  float x = 0, y = 0;
  MaxBorderRadiusXY(x, y);
  // The larger axis is chosen first and rounded once.
  return RoundHalfEvenInt32(std::max(x, y));
}

bool TBaseElementStyle::BorderOneRadius(float RX, float RY, float MaxRadius) const {
  const bool any =
      Declares(P::cspBorderRadius) ||
      std::any_of(std::begin(kCorners), std::end(kCorners), [&](P c) { return Declares(c); });
  // Two zero radii and no radius declaration settle the answer without measuring the corners.
  if (RX == 0 && RY == 0 && !any) return true;
  for (int c = 0; c < 4; ++c) {
    TMeasure x, y;
    CornerRadius(c, x, y);
    // Each corner is capped before it is compared, so with a MaxRadius of 50 a corner of 60
    // matches an RX of 50. RX and RY are not capped here, so the caller passes them capped
    // already. Differences up to 0.1 px are ignored.
    if (std::fabs(std::min(x.ToPixels(), MaxRadius) - RX) > 0.1f ||
        std::fabs(std::min(y.ToPixels(), MaxRadius) - RY) > 0.1f)
      return false;
  }
  return true;
}

uint32_t TBaseElementStyle::OutlineColor() const {
  // Without an outline declaration the colour is 0; the element's default colour is only for an
  // outline that names none.
  if (!Declares(P::cspOutline) && !Declares(P::cspOutlineColor)) return 0;
  uint32_t c = 0;
  if (GetTransitionColor(P::cspOutlineColor, c)) return c;
  const uint32_t def = Element ? Element->DefaultBorderColor() : 0xFF808080u;
  for (const TCSSValue* v : FProps) {
    if (!Declares(v->Prop())) continue;
    if (v->Prop() == P::cspOutlineColor) return v->Tokens.empty() ? def : v->Tokens[0].Color;
    if (v->Prop() == P::cspOutline) return ShorthandColor(*v, def);
  }
  return def;
}

TLineStyle TBaseElementStyle::OutlineStyle() const {
  if (!Declares(P::cspOutline) && !Declares(P::cspOutlineStyle)) return TLineStyle::lsNone;
  for (const TCSSValue* v : FProps) {
    if (!Declares(v->Prop())) continue;
    if (v->Prop() == P::cspOutlineStyle) {
      // The same encoding as for the border longhand: a number in Color, with lsNone for anything
      // out of range.
      const uint32_t o = v->Tokens.empty() ? 0 : v->Tokens[0].Color;
      return o <= uint32_t(TLineStyle::lsOutset) ? TLineStyle(o) : TLineStyle::lsNone;
    }
    if (v->Prop() == P::cspOutline) return ShorthandStyle(*v);
  }
  return TLineStyle::lsNone;
}

// The result does not depend on OutlineStyle, so a caller that draws has to look at both. Only a
// "none" ahead of the width in the shorthand brings it to 0 by itself.
float TBaseElementStyle::OutlineWidthPx() const {
  if (!Declares(P::cspOutline) && !Declares(P::cspOutlineWidth)) return 0;
  float f = 0;
  if (GetTransitionFloat(P::cspOutlineWidth, f)) return f;
  for (const TCSSValue* v : FProps) {
    if (!Declares(v->Prop())) continue;
    if (v->Prop() == P::cspOutlineWidth) {
      TMeasure m;
      m.Style = const_cast<TBaseElementStyle*>(this);
      m.FValue = v->Measure.FValue;
      m.FMUnit = v->Measure.FMUnit;
      m.Flags = v->Measure.Flags;
      m.Calc = v->Measure.Calc;
      return m.ToPixels();
    }
    if (v->Prop() == P::cspOutline) {
      TMeasure m;
      m.Init(const_cast<TBaseElementStyle*>(this));
      // A shorthand that names no width gives 0, not the 3 px that borders fall back to.
      return ShorthandWidth(*v, m) ? m.ToPixels() : 0;
    }
  }
  return 0;
}

TCSSColumnRule TBaseElementStyle::ColumnRule() const {
  TCSSColumnRule r;
  r.Width.Style = const_cast<TBaseElementStyle*>(this);
  r.Width.FMUnit = TMeasureUnit::muPX;
  r.Width.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  const TCSSValue* v = Declared(P::cspColumnRule);
  if (!v) return r;
  // The base is a pointer to the element's inner width, so the measure follows a later layout and
  // must not outlive the element.
  r.Width.Parent = Element ? &Element->InnerWidth : nullptr;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
  while (seq.T && !seq.T->Is(T::ctComma)) {
    const TCSSToken& t = *seq.T;
    const int32_t at = seq.Index;
    TLineStyle ls;
    // Line styles are tested before colours because both are identifiers. In "2px solid red" the
    // dimension goes to Width, "solid" to Style and "red" on to the colour reader.
    if (t.Is(T::ctIdent) && LineStyleOf(t.Name, ls)) {
      r.Style = ls;
    } else if (t.Is(T::ctIdent) && (t.Name == u"thin" || t.Name == u"thick")) {
      r.Width.Decode(seq);
    } else if (t.Is(T::ctIdent) || t.Is(T::ctHash) || t.Is(T::ctFunction)) {
      seq.ReadColor(r.Color);
      // A colour that was read has already moved the walk on; stepping again would skip the token
      // after it.
      if (seq.Index != at) continue;
    } else if (t.Is(T::ctNumber) || t.Is(T::ctPercentage) || t.Is(T::ctDimension)) {
      r.Width.Decode(seq);
    }
    seq.Next();
  }
  return r;
}

TElementShadow TBaseElementStyle::BoxShadow() const {
  TElementShadow s;
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  s.X.Style = s.Y.Style = s.Blur.Style = self;
  const TCSSValue* v = Declared(P::cspBoxShadow);
  if (!v) return s;
  // Both offsets take the inner width as their base, so a relative vertical offset also follows
  // the width. The blur gets no base.
  s.X.Parent = s.Y.Parent = Element ? &Element->InnerWidth : nullptr;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
  s.ParseBoxShadow(seq);
  return s;
}

TElementShadow TBaseElementStyle::TextShadow() const {
  TElementShadow s;
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  s.X.Style = s.Y.Style = s.Blur.Style = self;
  // The declaration may come from an ancestor, but the measures are tied to this element's style
  // and inner width, so relative offsets are worked out here and not where they were declared.
  const TCSSValue* v = FindProp(P::cspTextShadow, true);
  if (!v) return s;
  s.X.Parent = s.Y.Parent = Element ? &Element->InnerWidth : nullptr;
  TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
  s.ParseTextShadow(seq);
  return s;
}

float TBaseElementStyle::Opacity() const {
  float f = 0;
  // A transition's value comes first; with neither that nor a declared number the element is fully
  // opaque.
  if (GetTransitionFloat(P::cspOpacity, f)) return f;
  if (const TCSSValue* v = Declared(P::cspOpacity); v && !v->Tokens.empty() && !v->Inherit)
    return v->Tokens[0].AsFloat();
  return 1;
}

bool TBaseElementStyle::NoShadow() const {
  // The cheap tests run first, so the shadow is parsed only when it is declared and the element is
  // not fully transparent.
  if (!Declares(P::cspBoxShadow) || Opacity() == 0) return true;
  return BoxShadow().IsEmpty();
}

bool TBaseElementStyle::NoTextShadow() const {
  if (Opacity() == 0) return true;
  // Unlike NoShadow, this asks only whether a declaration is found, inherited ones included, and
  // does not parse it.
  return FindProp(P::cspTextShadow, true) == nullptr;
}

}  // namespace ht
