// The font and text getters of the computed style.
#include "css/css_value.h"
#include "css/element_style.h"
#include "css/styled_node.h"

namespace ht {

namespace {

using P = TCSSProperty;
using T = TCSSTokenType;

// The factor of the font size that stands for a normal line height. LineHeight also uses it as the
// lower limit of bare factors outside quirks mode.
constexpr float kNormalLineHeight = 1.2f;

// Copies the declared length but leaves Style and Parent of M alone: those say which element and
// base the length resolves against, and the callers set them.
void CopyMeasure(TMeasure& M, const TMeasure& From) {
  M.FValue = From.FValue;
  M.FMUnit = From.FMUnit;
  M.Flags = From.Flags;
  M.Calc = From.Calc;
}

}  // namespace

// An inherited length is the length the element that declares it computed:
// its em, ex and ch are of that element's font (and so are its percentages
// where they are of the font size), not of the font of each element that
// inherits it. M is the measure found for Prop.
void TBaseElementStyle::KeepInheritedLength(P Prop, TMeasure& M, bool PercentOfFont) const {
  // Auto has no length to fix, and plain pixels mean the same on every element. A calc expression
  // goes on even when the unit reads px, since the unit does not describe it.
  if (M.GetAuto() || (M.FMUnit == TMeasureUnit::muPX && !M.Calc)) return;
  const TBaseElementStyle* s = this;
  while (s && !s->Declares(Prop)) s = s->ParentStyle();
  // An element that declares the length itself already resolves it against its own font.
  if (!s || s == this) return;
  const TMeasureUnit u = M.FMUnit;
  const bool ofFont = M.Calc ? PercentOfFont
                             : u == TMeasureUnit::muEM || u == TMeasureUnit::muEX ||
                                   u == TMeasureUnit::muCH ||
                                   (PercentOfFont && u == TMeasureUnit::muPercent);
  if (!ofFont) return;
  // The length is resolved on a copy tied to the declaring element. For 2em declared at a 10 px
  // font and inherited by an element with a 20 px font, this gives 20 px and not 40.
  TMeasure there = M;
  there.Style = const_cast<TBaseElementStyle*>(s);
  if (PercentOfFont) there.Parent = &s->IntFontSize;
  const float px = there.ToPixels();
  // The expression has to go, or the measure would hold both it and the pixels worked out from it.
  M.Calc = nullptr;
  M.FMUnit = TMeasureUnit::muPX;
  M.SetValue(px);
}

String TBaseElementStyle::FontFamily() {
  const String def = Element ? Element->DefaultFontFamily() : String(u"Arial");
  const TCSSValue* v = FindProp(P::cspFontFamily, true);
  if (!v || v->Tokens.empty() || v->Inherit || v->Tokens[0].Name == u"inherit") return def;
  String r = v->Tokens[0].Name;
  // An unquoted family name arrives as several words, which are joined up to the first comma:
  // Times New Roman, serif gives "Times New Roman". Families after the comma are not returned.
  for (size_t i = 1; i < v->Tokens.size() && !v->Tokens[i].Is(T::ctComma); ++i)
    r += u" " + v->Tokens[i].Name;
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Returns a measure still to be resolved, not pixels. The first declared font-size or font entry
// in FProps decides; a font shorthand in which no size is found lets the search go on.
TMeasure TBaseElementStyle::FontSize() const {
  const TBaseElementStyle* ps = ParentStyle();
  TMeasure m;
  m.Style = const_cast<TBaseElementStyle*>(this);
  m.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  // Relative sizes refer to the parent's font, so both the style and the percentage base are the
  // parent's. With a 20 px parent, 1.5em is 30 px. Without a parent the element's own IntFontSize
  // serves as the base.
  auto own = [&](TMeasure& M) {
    const TBaseElementStyle* owner = ps ? ps : this;
    M.Style = const_cast<TBaseElementStyle*>(owner);
    M.Parent = &owner->IntFontSize;
  };
  if (Declares(P::cspFontSize) || Declares(P::cspFont)) {
    for (const TCSSValue* v : FProps) {
      if (v->Prop() == P::cspFontSize && Declares(P::cspFontSize)) {
        if (v->Inherit && ps) return ps->FontSize();
        CopyMeasure(m, v->Measure);
        own(m);
        return m;
      }
      if (v->Prop() == P::cspFont && Declares(P::cspFont)) {
        TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
        for (; seq.T; seq.Next()) {
          // What follows the slash is the line height and must not be taken for the size.
          if (seq.T->Name == u"/") break;
          if (seq.T->Is(T::ctNumber) || seq.T->Is(T::ctPercentage) || seq.T->Is(T::ctDimension)) {
            m.Decode(seq);
            own(m);
            return m;
          }
        }
      }
    }
  }
  // With nothing declared the parent's computed size is handed on as pixels, so a relative size of
  // an ancestor is not applied a second time.
  m.Flags = TMeasureFlags{TMeasureFlag::mfNotAuto};
  m.FMUnit = TMeasureUnit::muPX;
  m.FValue = ps ? ps->IntFontSize : IntFontSize;
  return m;
}

// Underline and strike-out are removed from a copy, so CalculatedTextStyle keeps them.
THtFontStyles TBaseElementStyle::FontStyle() const {
  THtFontStyles s = CalculatedTextStyle;
  s.exclude(THtFontStyle::hfsUnderline);
  s.exclude(THtFontStyle::hfsStrikeOut);
  return s;
}

// Searches this element and then its ancestors for line-height or the font shorthand. Within one
// element the first usable entry of FProps wins, and with no declaration at all the result is the
// normal factor.
TMeasure TBaseElementStyle::LineHeight() const {
  TBaseElementStyle* self = const_cast<TBaseElementStyle*>(this);
  // A percentage or em line height is a length worked out where it is
  // declared, and inherited as that length (line-height: 150% on a 12 px
  // paragraph gives a 24 px span 18 px lines); a bare number is a factor of
  // each element's own font size.
  const auto OwnBase = [self](TMeasure& M, const TBaseElementStyle* Declarer) {
    const bool length = M.FMUnit == TMeasureUnit::muPercent || M.FMUnit == TMeasureUnit::muEM;
    TBaseElementStyle* base = length ? const_cast<TBaseElementStyle*>(Declarer) : self;
    M.Style = base;
    M.Parent = &base->IntFontSize;
  };
  TMeasure m;
  m.Style = self;
  m.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  const bool quirks = Element && Element->QuirksMode();
  const bool ownInline = FDisplay == TDisplayStyle::dsInline;
  for (const TBaseElementStyle* s = this; s;) {
    if (s->Declares(P::cspLineHeight) || s->Declares(P::cspFont)) {
      for (const TCSSValue* v : s->FProps) {
        if (v->Prop() == P::cspLineHeight && s->Declares(P::cspLineHeight)) {
          // An inherit entry decides nothing here; the search goes on with the element's other
          // entries and then with its parent.
          if (v->Measure.Flags.contains(TMeasureFlag::mfInherit)) continue;
          CopyMeasure(m, v->Measure);
          OwnBase(m, s);
          if (m.Flags == TMeasureFlags{TMeasureFlag::mfNotAuto, TMeasureFlag::mfInitial})
            m.FValue = kNormalLineHeight;
          // Outside quirks mode a bare factor on an inline element is raised to the normal one, so
          // 1 becomes 1.2. Percentages and lengths are left as declared.
          if (!quirks && ownInline && m.FMUnit == TMeasureUnit::muNone &&
              m.FValue < kNormalLineHeight)
            m.FValue = kNormalLineHeight;
          return m;
        }
        if (v->Prop() == P::cspFont && s->Declares(P::cspFont)) {
          // The shorthand without a line height sets it to normal.
          TCSSTokenSequence seq(const_cast<TCSSTokens*>(&v->Tokens));
          while (seq.T && seq.T->Name != u"/") seq.Next();
          if (seq.T) seq.Next();
          // Reached when there is no slash, or nothing after it.
          if (!seq.T) {
            m.Init(self);
            m.FValue = kNormalLineHeight;
            m.FMUnit = TMeasureUnit::muNone;
            m.Parent = &IntFontSize;
            m.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
            return m;
          }
          const bool unitToken = seq.T->Is(T::ctPercentage) || seq.T->Is(T::ctDimension);
          m.Init(self);
          m.Decode(seq);
          OwnBase(m, s);
          const bool inherit = m.Flags.contains(TMeasureFlag::mfInherit);
          // A value without a percent sign or unit is a factor, so the unit is set to muNone and
          // the value then multiplies the font size of the element that asks.
          if (!unitToken && !inherit) m.FMUnit = TMeasureUnit::muNone;
          if (inherit && s->Element && !s->Element->Parent())
            m.Flags.include(TMeasureFlag::mfInitial);
          if (!quirks && m.FMUnit == TMeasureUnit::muNone && m.FValue < kNormalLineHeight)
            m.FValue = kNormalLineHeight;
          return m;
        }
      }
    }
    // In quirks mode an inline element looks no further than its nearest ancestor that is not
    // inline. The test stands after the search of that ancestor, so its own declaration still
    // counts.
    if (quirks && ownInline && s->FDisplay != TDisplayStyle::dsInline) break;
    s = s->ParentStyle();
  }
  // Nothing was found: with a 20 px font this resolves to 24 px.
  m.FValue = kNormalLineHeight;
  m.FMUnit = TMeasureUnit::muNone;
  m.Parent = &IntFontSize;
  m.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
  return m;
}

uint32_t TBaseElementStyle::TextColor() const {
  uint32_t c = 0;
  if (GetColorProp(P::cspColor, c, true, true)) return c;
  // Without an element to ask, the text is opaque black.
  return Element ? Element->DefaultTextColor() : 0xFF000000u;
}

// Without a colour of its own the decoration follows the text colour of this element.
uint32_t TBaseElementStyle::TextDecorationColor() const {
  uint32_t c = 0;
  if (GetColorProp(P::cspTextDecorationColor, c, false, true)) return c;
  return TextColor();
}

TCSSTextDecorationLine TBaseElementStyle::TextDecorationLine() const {
  const TCSSValue* v = Declared(P::cspTextDecorationLine);
  if (!v || v->Tokens.empty()) return TCSSTextDecorationLine::tlNone;
  const uint32_t c = v->Tokens[0].Color;
  // Inherit is tested before the range check, because the marker is not an ordinal. Only an
  // explicit inherit asks the parent; an undeclared line is none.
  if (c == kCSSInheritMarker) {
    const TBaseElementStyle* ps = ParentStyle();
    return ps ? ps->TextDecorationLine() : TCSSTextDecorationLine::tlNone;
  }
  return c <= uint32_t(TCSSTextDecorationLine::tlLineThrough) ? TCSSTextDecorationLine(c)
                                                              : TCSSTextDecorationLine::tlNone;
}

// The ordinal of a keyword is held in the Color field of the first token. Both markers are turned
// into the default here, so callers can cast the result directly; ancestors are not consulted.
int32_t TBaseElementStyle::OwnEnum(P Prop, int32_t Default) const {
  const TCSSValue* v = Declared(Prop);
  if (!v || v->Tokens.empty()) return Default;
  const uint32_t c = v->Tokens[0].Color;
  return c == kCSSInheritMarker || c == kCSSBadKeywordMarker ? Default : int32_t(c);
}

int32_t TBaseElementStyle::InheritedEnum(P Prop, int32_t Default) const {
  for (const TBaseElementStyle* s = this; s; s = s->ParentStyle()) {
    if (!s->Declares(Prop)) continue;
    const TCSSValue* v = s->OwnProp(Prop);
    if (!v || v->Tokens.empty()) return Default;
    const uint32_t c = v->Tokens[0].Color;
    // Inherit passes the question to the next ancestor, whereas an empty value or a bad keyword
    // ends the search with the default.
    if (c == kCSSInheritMarker) continue;
    return c == kCSSBadKeywordMarker ? Default : int32_t(c);
  }
  return Default;
}

TCSSTextDecorationStyle TBaseElementStyle::TextDecorationStyle() const {
  return TCSSTextDecorationStyle(OwnEnum(P::cspTextDecorationStyle, 0));
}

// Both kept alignments depend on the display of ancestors (a table for text-align, inline boxes
// for vertical-align), so they are dropped once DisplayEpoch has moved on. It must run before
// either kept value is read.
void TBaseElementStyle::RenewKeptAligns() const {
  const uint32_t epoch = DisplayEpoch();
  if (FAlignEpoch == epoch) return;
  FTextAlign = FVerticalAlign = 0;
  FAlignEpoch = epoch;
}

THAlign TBaseElementStyle::TextAlign() const {
  RenewKeptAligns();
  // The value is stored plus one so that 0 can mean not yet read: thLeft (3) is kept as 4.
  if (FTextAlign == 0) FTextAlign = uint8_t(uint8_t(ReadTextAlign()) + 1);
  return THAlign(FTextAlign - 1);
}

THAlign TBaseElementStyle::ReadTextAlign() const {
  const THAlign def = Element ? Element->DefaultTextAlign() : THAlign::thStart;
  bool inTable = false;
  THAlign v = def;
  bool taken = false;
  for (const TBaseElementStyle* s = this; s && !taken; s = s->ParentStyle()) {
    // Set before the table's own declaration is looked at, so the table itself already counts as
    // outside for its contents.
    if (s->FDisplay == TDisplayStyle::dsTable && s != this) inTable = true;
    if (!s->Declares(P::cspTextAlign)) continue;
    const TCSSValue* d = s->OwnProp(P::cspTextAlign);
    if (!d || d->Tokens.empty()) continue;
    const uint32_t c = d->Tokens[0].Color;
    if (c > uint32_t(THAlign::thXRight)) continue;
    // The legacy alignments place a table as a block; its cells must not take them over from the
    // table or from anything around it.
    if ((THAlign(c) == THAlign::thXCenter || THAlign(c) == THAlign::thXRight) && inTable) continue;
    if (THAlign(c) == THAlign::thInherit) continue;
    v = THAlign(c);
    taken = true;
  }
  // Start and end become sides here. The direction comes from CalculatedDirection, which has to be
  // set before the first call of an epoch because TextAlign keeps the result.
  if (CalculatedDirection == TCSSDirection::cdRTL) {
    if (v == THAlign::thStart)
      v = THAlign::thRight;
    else if (v == THAlign::thEnd)
      v = def;
  } else {
    if (v == THAlign::thStart)
      v = def;
    else if (v == THAlign::thEnd)
      v = THAlign::thRight;
  }
  // Start or end can remain only when the element's default is itself one of them; it then reads
  // as left or right.
  if (v == THAlign::thStart) return THAlign::thLeft;
  if (v == THAlign::thEnd) return THAlign::thRight;
  return v;
}

TVAlign TBaseElementStyle::VerticalAlign() const {
  RenewKeptAligns();
  if (FVerticalAlign == 0) FVerticalAlign = uint8_t(uint8_t(ReadVerticalAlign()) + 1);
  return TVAlign(FVerticalAlign - 1);
}

TVAlign TBaseElementStyle::ReadVerticalAlign() const {
  if (Declares(P::cspVerticalAlign)) {
    // A chain of explicit inherits is followed only while each ancestor declares the property too;
    // where it breaks, the result is the baseline.
    for (const TBaseElementStyle* s = this; s && s->Declares(P::cspVerticalAlign);
         s = s->ParentStyle()) {
      const TCSSValue* v = s->OwnProp(P::cspVerticalAlign);
      const uint32_t c = v && !v->Tokens.empty() ? v->Tokens[0].Color : 0;
      if (c != kCSSInheritMarker)
        return c <= uint32_t(TVAlign::vaTextBottom) ? TVAlign(c) : TVAlign::vaBaseLine;
    }
    return TVAlign::vaBaseLine;
  }
  // With no declaration of its own, an element takes only sub and super from its inline ancestors,
  // so bold text inside a superscript is raised with it. The nearest one that declares the
  // property decides.
  for (const TBaseElementStyle* s = ParentStyle(); s; s = s->ParentStyle()) {
    // Tested before the declaration is read, so the alignment of a block or a table cell does not
    // reach the inline content in it.
    if (s->FDisplay != TDisplayStyle::dsInline) return TVAlign::vaBaseLine;
    if (!s->Declares(P::cspVerticalAlign)) continue;
    const TCSSValue* v = s->OwnProp(P::cspVerticalAlign);
    const uint32_t c = v && !v->Tokens.empty() ? v->Tokens[0].Color : 0;
    return c == uint32_t(TVAlign::vaSub) || c == uint32_t(TVAlign::vaSuper) ? TVAlign(c)
                                                                            : TVAlign::vaBaseLine;
  }
  return TVAlign::vaBaseLine;
}

TMeasure TBaseElementStyle::TextIndent() const {
  TMeasure m;
  GetMeasureProp(P::cspTextIndent, m, Element ? &Element->InnerWidth : nullptr, true, true);
  // Percentages are of the inner width and stay percentages for each heir; only font-based units
  // are fixed at the declaring element.
  KeepInheritedLength(P::cspTextIndent, m, false);
  return m;
}

TMeasure TBaseElementStyle::LetterSpacing() const {
  TMeasure m;
  GetMeasureProp(P::cspLetterSpacing, m, &IntFontSize, true, true);
  // Percentages are of the font size here, so they are fixed at the declaring element together
  // with em, ex and ch.
  KeepInheritedLength(P::cspLetterSpacing, m, true);
  return m;
}

TMeasure TBaseElementStyle::WordSpacing() const {
  TMeasure m;
  GetMeasureProp(P::cspWordSpacing, m, &IntFontSize, true, true);
  KeepInheritedLength(P::cspWordSpacing, m, true);
  return m;
}

TCSSTextTransform TBaseElementStyle::TextTransform() const {
  return TCSSTextTransform(InheritedEnum(P::cspTextTransform, 0));
}
TCSSTextOverflow TBaseElementStyle::TextOverflow() const {
  return TCSSTextOverflow(OwnEnum(P::cspTextOverflow, 0));
}
TCSSWordBreak TBaseElementStyle::WordBreak() const {
  // Asked for every text run: the walk up the ancestors once per style pass.
  if (FWordBreak == 0) FWordBreak = uint8_t(InheritedEnum(P::cspWordBreak, 0) + 1);
  // Takes off the one added when storing, which leaves 0 free to mean not yet read.
  return TCSSWordBreak(FWordBreak - 1);
}
TCSSWordWrap TBaseElementStyle::WordWrap() const {
  return TCSSWordWrap(InheritedEnum(P::cspWordWrap, 0));
}
TCSSWritingMode TBaseElementStyle::WritingMode() const {
  return TCSSWritingMode(InheritedEnum(P::cspWritingMode, 0));
}
TCSSHyphens TBaseElementStyle::Hyphens() const {
  return TCSSHyphens(InheritedEnum(P::cspHyphens, 0));
}
TCSSDirection TBaseElementStyle::Direction() const {
  return TCSSDirection(InheritedEnum(P::cspDirection, 0));
}

TMeasure TBaseElementStyle::TabInterval() const {
  TMeasure m;
  GetMeasureProp(P::cspTabInterval, m, Element ? &Element->InnerWidth : nullptr, false, true);
  return m;
}

// Only the word false turns editing off; with no declaration the answer is true.
bool TBaseElementStyle::ContentEditable() const {
  const TCSSValue* v = FindProp(P::cspContentEditable, true);
  return !(v && !v->Tokens.empty() && v->Tokens[0].Name == u"false");
}

}  // namespace ht
