// The layout-mode, background, page and other getters of the computed style.
// Most follow one of two patterns: "own" (the element's own declaration, else a
// default) and "inherited" (the nearest declaration, this element first).
#include <cmath>

#include "css/css_value.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using P = TCSSProperty;

}  // namespace

// The passed default 0 is fNone. OwnEnum also returns the default for inherit and for a bad
// keyword, so neither marker value reaches the cast; the other one-line own getters work the same
// way.
TFloat TBaseElementStyle::Float() const {
  return TFloat(OwnEnum(P::cspFloat, 0));
}
TCSSFlexDirection TBaseElementStyle::FlexDirection() const {
  return TCSSFlexDirection(OwnEnum(P::cspFlexDirection, 0));
}
TCSSJustifyContent TBaseElementStyle::JustifyContent() const {
  return TCSSJustifyContent(OwnEnum(P::cspJustifyContent, 0));
}
TCSSAlignItems TBaseElementStyle::AlignItems() const {
  return TCSSAlignItems(OwnEnum(P::cspAlignItems, 0));
}
// Without a declaration this gives aiInherit (6) rather than aiNormal (0), so a caller can tell
// that the element leaves the choice to its container.
TCSSAlignItems TBaseElementStyle::AlignSelf() const {
  return TCSSAlignItems(OwnEnum(P::cspAlignSelf, int32_t(TCSSAlignItems::aiInherit)));
}
TCSSFlexWrap TBaseElementStyle::FlexWrap() const {
  return TCSSFlexWrap(OwnEnum(P::cspFlexWrap, 0));
}

float TBaseElementStyle::FlexGrow() const {
  const TCSSValue* v = Declared(P::cspFlexGrow);
  return v && !v->Tokens.empty() ? v->Tokens[0].AsFloat() : 0;
}
int32_t TBaseElementStyle::FlexOrder() const {
  const TCSSValue* v = Declared(P::cspOrder);
  if (!v || v->Tokens.empty()) return 0;
  // The magnitude test comes before the cast because converting a float outside the int32_t range
  // is undefined. So 3 gives 3, -2 gives -2, while 2.5 and 1000000 both give 0; NaN fails the
  // first comparison and gives 0 as well.
  const float f = v->Tokens[0].AsFloat();
  // Only whole numbers are orders; anything else is the initial 0.
  return f == std::floor(f) && std::fabs(f) < 1.0e6f ? int32_t(f) : 0;
}
// The fallback is 1, unlike the 0 of FlexGrow: an item with no declaration may shrink but does not
// grow.
float TBaseElementStyle::FlexShrink() const {
  const TCSSValue* v = Declared(P::cspFlexShrink);
  return v && !v->Tokens.empty() ? v->Tokens[0].AsFloat() : 1;
}

// The default has to be named, because ordinal 0 of this enumeration is lstCircle and not the disc
// that lists start with.
TListStyleType TBaseElementStyle::ListStyleType() const {
  return TListStyleType(InheritedEnum(P::cspListStyleType, int32_t(TListStyleType::lstDisk)));
}
TCSSListStylePosition TBaseElementStyle::ListStylePosition() const {
  return TCSSListStylePosition(InheritedEnum(P::cspListStylePosition, 0));
}
TCSSTableLayout TBaseElementStyle::TableLayout() const {
  return TCSSTableLayout(OwnEnum(P::cspTableLayout, 0));
}
TBorderCollapse TBaseElementStyle::BorderCollapse() const {
  return TBorderCollapse(InheritedEnum(P::cspBorderCollapse, 0));
}
TCSSCursor TBaseElementStyle::Cursor() const {
  return TCSSCursor(InheritedEnum(P::cspCursor, 0));
}
TCSSPointerEvents TBaseElementStyle::PointerEvents() const {
  return TCSSPointerEvents(OwnEnum(P::cspPointerEvents, 0));
}
TCSSDraggable TBaseElementStyle::Draggable() const {
  return TCSSDraggable(OwnEnum(P::cspDraggable, 0));
}
TCSSAppearance TBaseElementStyle::Appearance() const {
  return TCSSAppearance(OwnEnum(P::cspAppearance, 0));
}
TElementResize TBaseElementStyle::Resize() const {
  return TElementResize(OwnEnum(P::cspResize, 0));
}
TCSSPageBreak TBaseElementStyle::PageBreakBefore() const {
  return TCSSPageBreak(OwnEnum(P::cspPageBreakBefore, 0));
}
TCSSPageBreak TBaseElementStyle::PageBreakAfter() const {
  return TCSSPageBreak(OwnEnum(P::cspPageBreakAfter, 0));
}
TCSSBreakAfter TBaseElementStyle::BreakAfter() const {
  return TCSSBreakAfter(OwnEnum(P::cspBreakAfter, 0));
}
TBackgroundRepeat TBaseElementStyle::BackgroundRepeat() const {
  return TBackgroundRepeat(OwnEnum(P::cspBackgroundRepeat, 0));
}
TBackgroundAttachment TBaseElementStyle::BackgroundAttachment() const {
  return TBackgroundAttachment(OwnEnum(P::cspBackgroundAttachment, 0));
}
TBackgroundOrigin TBaseElementStyle::BackgroundOrigin() const {
  return TBackgroundOrigin(OwnEnum(P::cspBackgroundOrigin, 0));
}

int32_t TBaseElementStyle::ColumnCount() const {
  const TCSSValue* v = Declared(P::cspColumnCount);
  return v && !v->Tokens.empty() ? RoundHalfEvenInt32(v->Tokens[0].AsFloat()) : 1;
}

// An auto gap becomes 1em, so with a 16 px font the columns stand 16 px apart.
TMeasure TBaseElementStyle::ColumnGap() const {
  TMeasure m;
  GetMeasureProp(P::cspColumnGap, m, Element ? &Element->InnerWidth : nullptr, false, true);
  if (m.GetAuto()) {
    m.FValue = 1;
    m.FMUnit = TMeasureUnit::muEM;
    // The value and unit alone are not enough: without this flag the measure would still be marked
    // as auto for the caller.
    m.Flags.include(TMeasureFlag::mfNotAuto);
  }
  return m;
}

// Unlike ColumnGap, an undeclared or auto gap is 0 here and not 1em, although both read
// cspColumnGap when Row is false. Row gaps take the inner height as their base, column gaps the
// inner width.
float TBaseElementStyle::FlexGap(bool Row) const {
  const P prop = Row ? P::cspRowGap : P::cspColumnGap;
  if (!Declared(prop)) return 0;
  TMeasure m;
  GetMeasureProp(prop, m, Element ? (Row ? &Element->InnerHeight : &Element->InnerWidth) : nullptr,
                 false, true);
  if (m.GetAuto()) return 0;
  const double px = m.ToPixels();
  // Only pixels strictly between 0 and 1000000 pass. A negative, huge or NaN result fails a
  // comparison and becomes 0.
  return px > 0 && px < 1.0e6 ? float(px) : 0.0f;
}

// Auto is left in the measure, so the caller has to test GetAuto before using the value.
TMeasure TBaseElementStyle::ColumnWidth() const {
  TMeasure m;
  GetMeasureProp(P::cspColumnWidth, m, Element ? &Element->InnerWidth : nullptr, false, true);
  return m;
}

// The longhand and the overflow shorthand compete by their place in FProps: the first declared
// entry of either kind decides, and later ones are not looked at. Changing the order of FProps
// therefore changes the result.
TElementOverflow TBaseElementStyle::OverflowX() const {
  if (!Declares(P::cspOverflowX) && !Declares(P::cspOverflow)) return TElementOverflow::eoVisible;
  for (const TCSSValue* v : FProps)
    if ((v->Prop() == P::cspOverflowX || v->Prop() == P::cspOverflow) && Declares(v->Prop())) {
      const uint32_t c = v->Tokens.empty() ? 0 : v->Tokens[0].Color;
      // An ordinal above eoAuto (3), such as a marker value, must not be cast and reads as
      // visible.
      return c <= uint32_t(TElementOverflow::eoAuto) ? TElementOverflow(c)
                                                     : TElementOverflow::eoVisible;
    }
  return TElementOverflow::eoVisible;
}

TElementOverflow TBaseElementStyle::OverflowY() const {
  if (!Declares(P::cspOverflowY) && !Declares(P::cspOverflow)) return TElementOverflow::eoVisible;
  for (const TCSSValue* v : FProps)
    if ((v->Prop() == P::cspOverflowY || v->Prop() == P::cspOverflow) && Declares(v->Prop())) {
      const uint32_t c = v->Tokens.empty() ? 0 : v->Tokens[0].Color;
      return c <= uint32_t(TElementOverflow::eoAuto) ? TElementOverflow(c)
                                                     : TElementOverflow::eoVisible;
    }
  return TElementOverflow::eoVisible;
}

// The group flag is a cheap exit before the property search. A result of 0 has alpha 0, which
// BackgroundPresent takes as no colour.
uint32_t TBaseElementStyle::BackgroundColor() const {
  if (!GeneralProps.contains(TCSSGeneralProperty::cgBackground)) return 0;
  uint32_t c = 0;
  return GetColorProp(P::cspBackgroundColor, c, false, true) ? c : 0;
}

// Tells whether anything would be painted. The value 0x1FFFFFFF is excluded by itself, because its
// top byte is 0x1F and the alpha test alone would let it through as a visible colour.
bool TBaseElementStyle::BackgroundPresent() const {
  if (!GeneralProps.contains(TCSSGeneralProperty::cgBackground)) return false;
  // A colour of alpha 0 (the shorthand's "transparent") paints nothing, as no
  // colour does.
  if (const uint32_t c = BackgroundColor(); c != 0x1FFFFFFFu && (c >> 24) != 0) return true;
  // No colour (transparent): a picture or a gradient still paints.
  if (!HasBackgroundObject()) return false;
  // Background() is not const, hence the cast; it is reached only after HasBackgroundObject has
  // confirmed that there is an object.
  const TElementBackground& bg = const_cast<TBaseElementStyle*>(this)->Background();
  return !bg.ImageURL.empty() || !bg.Gradient.Stops.empty();
}

TMeasure TBaseElementStyle::BackgroundPositionX() const {
  TMeasure m;
  GetMeasureProp(P::cspBackgroundPositionX, m, Element ? &Element->InnerWidth : nullptr, false,
                 true);
  return m;
}

TMeasure TBaseElementStyle::BackgroundPositionY() const {
  TMeasure m;
  GetMeasureProp(P::cspbackgroundPositionY, m, Element ? &Element->InnerHeight : nullptr, false,
                 true);
  return m;
}

// Looks for the nearest declaration, this element first. An element with FIgnorePageBreakInside
// ends the search before its own declaration is read, so nothing from it or from its ancestors
// applies.
TCSSPageBreak TBaseElementStyle::PageBreakInside() const {
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    if (s->Element && s->Element->FIgnorePageBreakInside) return TCSSPageBreak::pbAuto;
    if (s->Declares(P::cspPageBreakInside))
      return TCSSPageBreak(s->OwnEnum(P::cspPageBreakInside, 0));
  }
  return TCSSPageBreak::pbAuto;
}

// Returns a page number or a negative code for a page that has no fixed number, such as -9991 for
// last. No declaration, an empty one or an unknown word gives 0.
int32_t TBaseElementStyle::Page() const {
  const TCSSValue* v = Declared(P::cspPage);
  if (!v || v->Tokens.empty()) return 0;
  const String& t = v->Tokens[0].Name;
  if (t == u"first") return 1;
  if (t == u"last") return -9991;
  if (t == u"last-") return -9994;
  if (t == u"odd") return -9992;
  if (t == u"even") return -9993;
  int32_t n = 0;
  if (!TryStrToInt(t, n)) return 0;
  // Further tokens after the number turn it negative: 3 alone gives 3, 3 followed by another token
  // gives -3.
  return v->Tokens.size() == 1 ? n : -n;
}

// Joins the token names with single spaces, so the tokens A4 and landscape give "A4 landscape";
// without a declaration the string is empty.
String TBaseElementStyle::PageSize() const {
  const TCSSValue* v = Declared(P::cspSize);
  String r;
  if (!v) return r;
  for (const TCSSToken& t : v->Tokens) {
    if (!r.empty()) r += u" ";
    r += t.Name;
  }
  return r;
}

String TBaseElementStyle::RunningBlock() const {
  const TCSSValue* v = Declared(P::cspPosition);
  // The name is the third token, as when running(header) is split into running, a parenthesis and
  // header. A plain keyword has too few tokens and gives an empty string.
  return v && v->Tokens.size() > 2 ? v->Tokens[2].Name : String();
}

TRect TBaseElementStyle::ScaleRect(const TRect& R) const {
  const double k = Element ? Element->PixelScale() : 1;
  // Each edge is scaled and rounded by itself, not the width and height, so two rectangles that
  // share an edge still share it afterwards. With a scale of 1.5, edges 1 and 3 become 2 and 5.
  return TRect{RoundHalfAwayInt32(R.Left * k), RoundHalfAwayInt32(R.Top * k),
               RoundHalfAwayInt32(R.Right * k), RoundHalfAwayInt32(R.Bottom * k)};
}

}  // namespace ht
