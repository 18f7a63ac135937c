// Formula layout: every element's metrics and the places of its children.
//
// H is the height of the element's font in pixels, u = H / 10 its stroke unit.
#include <algorithm>
#include <cmath>

#include "canvas/caches.h"
#include "canvas/drawing_objects.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "css/measure.h"
#include "math/math_element.h"

namespace ht {

namespace {

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
float RoundF(float V) {
  return float(RoundHalfEven(V));
}

// The size of a script font for a parent font of height H.
float ScriptSize(float H) {
  // Rounds before applying the lower limit: a height of 20 gives 14.4, then 14, and
  // MathMinScriptSize replaces that if it is larger.
  return std::max(MathMinScriptSize, RoundF(0.72f * H));
}

// Applies the CSS declarations of a "style" attribute to a token font.
void ApplyStyleAttribute(StringView Css, THtFontStyles& Style, String& Family, float& Size) {
  // Walks the declarations between semicolons. The last one needs no closing semicolon, because a
  // failed search ends it at the end of the text; p then lies past the end and the loop stops. A
  // piece without a colon is skipped.
  size_t p = 0;
  while (p < Css.size()) {
    size_t end = Css.find(u';', p);
    if (end == StringView::npos) end = Css.size();
    const StringView decl = Css.substr(p, end - p);
    p = end + 1;
    const size_t colon = decl.find(u':');
    if (colon == StringView::npos) continue;
    const String name = AsciiLower(Trim(decl.substr(0, colon)));
    String value = Trim(decl.substr(colon + 1));
    if (name == u"font-size") {
      TMeasure m;
      m.Init(nullptr);
      m.Parse(value);
      // An automatic size leaves the caller's size as it was.
      if (!m.GetAuto()) Size = m.ToPixels();
    } else if (name == u"font-style") {
      // Styles are only added here: a value other than italic, or other than bold below, does not
      // remove what the caller has already set.
      if (AsciiLower(value) == u"italic") Style.include(THtFontStyle::hfsItalic);
    } else if (name == u"font-weight") {
      if (AsciiLower(value) == u"bold") Style.include(THtFontStyle::hfsBold);
    } else if (name == u"font-family") {
      // Strips one matching pair of quotes. The size test keeps a lone quote character from being
      // taken as both the opening and the closing one.
      if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
          value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      Family = value;
    }
  }
}

}  // namespace

// --- the shared steps -------------------------------------------------------------

float TMathElement::FontHeight(const TMathCalcContext& Context) {
  return Context.Font ? Context.Font->Height() : 0.0f;
}

THtFont* TMathElement::ScriptFont(const TMathCalcContext& Context, float Size) {
  // Takes over the family of the surrounding font but not its bold or italic; a token chooses its
  // own style later in MakeFont.
  const String family = Context.Font ? Context.Font->Family() : String(u"Arial");
  return Context.Fonts->GetFont(family, Size, THtFontStyles());
}

float TMathElement::StrokeUnit() const {
  return Font ? Font->Height() / 10 : 0.0f;
}

THtFont* TMathElement::MakeFont(const TMathCalcContext& Context, THtFontStyles Style,
                                StringView Family, float Size) {
  // A size of 0 stands for "the height of the context's font".
  if (Size == 0) Size = RoundF(FontHeight(Context));
  String family =
      Family.empty() ? (Context.Font ? Context.Font->Family() : String(u"Arial")) : String(Family);
  if (family == u"Cambria Math") family = u"Cambria";
  const String css = GetAttribute(u"style");
  // The style attribute is applied after the arguments and so wins over them. The script scale is
  // multiplied in after that, so it also shrinks an explicit font-size: 20 pixels under a scale of
  // 0.72 ask for 14.4.
  if (!css.empty()) ApplyStyleAttribute(css, Style, family, Size);
  return Context.Fonts->GetFont(family, Size * ScriptScale(), Style);
}

float TMathElement::ScriptScale() const {
  // Scales multiply along the chain of parents, starting from 1 at the root, so one superscript
  // inside the script of another has 0.72 * 0.72 = 0.5184.
  const TMathElement* p = Parent();
  return p ? p->ScriptScale() : 1.0f;
}

float TMathSupElement::ScriptScale() const {
  const TMathElement* p = Parent();
  const float base = p ? p->ScriptScale() : 1.0f;
  // The answer depends on the moment of the call: Layout holds FInMain true while the base is
  // measured, so the base keeps the surrounding scale and the script gets the reduced one.
  return FInMain ? base : 0.72f * base;
}

float TMathSubElement::ScriptScale() const {
  const TMathElement* p = Parent();
  return 0.72f * (p ? p->ScriptScale() : 1.0f);
}

float TMathSubSupElement::ScriptScale() const {
  const TMathElement* p = Parent();
  return 0.72f * (p ? p->ScriptScale() : 1.0f);
}

TRectF TMathElement::FormulaRect() const {
  // A child's OuterRect is relative to its parent's content, which starts after the parent's left
  // margin. Adding each ancestor's left edge, left margin and top turns it into formula
  // coordinates. Right margins play no part, as they move nothing.
  TRectF r = OuterRect;
  for (const TMathElement* p = Parent(); p; p = p->Parent()) {
    const float dx = p->OuterRect.Left + p->MarginLeft, dy = p->OuterRect.Top;
    r = TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  }
  return r;
}

// Entry point for sizing one element. Layout works on a copy of the context, so the pen it moves
// in X never reaches the caller, and the pen of each element starts at 0.
void TMathElement::Measure(const TMathCalcContext& Context) {
  // Set before Layout, because the layouts read Font for their spacing and script sizes; a token
  // replaces it there with a font of its own.
  Font = Context.Font;
  CanvasClass = Context.CanvasClass;
  TMathCalcContext c = Context;
  c.X = 0;
  c.Depth = Context.Depth + 1;
  // Past the depth limit the element becomes a placeholder and its children are not visited, which
  // bounds the recursion.
  DepthCut = Context.Depth > MathMaxDepth;
  if (DepthCut)
    LayoutPlaceholder();
  else
    Layout(c);
  // A provisional place at the left edge. The parent moves it afterwards with ArrangeRow or
  // AlignIn, and AlignIn relies on the height stored here or in a later rectangle.
  OuterRect = TRectF{0, Context.Y, OuterWidth(), Context.Y + InnerHeight};
}

// Sizes the children First to Last as one row with a shared baseline and a shared centre line. It
// resets this element's metrics and alignment, so values of the caller's own must be set
// afterwards. An empty range gives a size of 0.
void TMathElement::MeasureRow(const TMathCalcContext& Context, int32_t First, int32_t Last) {
  InnerWidth = InnerHeight = Ascent = Center = 0;
  float d = 0, b = 0, k = 0;
  for (int32_t i = First; i <= Last; ++i) {
    TMathElement* e = GetElement(i);
    if (!e) continue;
    // Cleared on each pass, so a layout that wants Separate on one of these children has to set it
    // after this call.
    e->Separate = false;
    e->Measure(Context);
    InnerWidth += e->OuterWidth();
    if (e->VAlign == TVAlign::vaBaseLine) {
      Ascent = std::max(Ascent, e->Ascent);
      d = std::max(d, e->InnerHeight - e->Ascent);
      // For the baseline children, d is the greatest depth below the baseline and k the greatest
      // distance from the centre line down to the baseline. Below, b is the greatest extent under
      // the centre line over all children.
      k = std::max(k, e->Ascent - e->Center);
    }
    Center = std::max(Center, e->Center);
    b = std::max(b, e->InnerHeight - e->Center);
  }
  if (Ascent != 0) {
    VAlign = TVAlign::vaBaseLine;
    // A tall centred child pushes the baseline down. Text with height 20, ascent 16 and centre 10
    // beside a fraction with height 44 and centre 22 gives d = 4, k = 6, b = 22: the ascent
    // becomes max(16, 22 + 6) = 28 and the height max(28 + max(4, 16), 44) = 44.
    Ascent = std::max(Ascent, Center + k);
    InnerHeight = std::max(Ascent + std::max(d, b - k), Center + b);
  } else {
    // No child has contributed an ascent, so the row itself is aligned by its centre line in its
    // parent.
    VAlign = TVAlign::vaMiddle;
    InnerHeight = Center + b;
  }
}

// Needs the Ascent and Center that MeasureRow has just computed. Context.X is the pen: it is left
// at the right edge of the last child, where the script layouts continue.
void TMathElement::ArrangeRow(TMathCalcContext& Context, int32_t First, int32_t Last) {
  for (int32_t i = First; i <= Last; ++i) {
    TMathElement* e = GetElement(i);
    if (!e) continue;
    const float w = e->OuterWidth();
    e->OuterRect = TRectF{Context.X, Context.Y, Context.X + w, Context.Y + e->InnerHeight};
    e->AlignIn(Ascent, Center, w);
    Context.X += w;
  }
}

// Puts this element's baseline at A or its centre at C, depending on its own VAlign, and centres
// it in a width W. Passing t + Ascent and t + Center therefore sets the top to t under either
// alignment, and passing its own width leaves it where it is horizontally.
void TMathElement::AlignIn(float A, float C, float W) {
  const float h = OuterRect.Bottom - OuterRect.Top;
  OuterRect.Top = VAlign == TVAlign::vaBaseLine ? A - Ascent : C - Center;
  OuterRect.Bottom = OuterRect.Top + h;
  const float w = OuterWidth();
  if (W > w) {
    const float dx = (W - w) / 2;
    OuterRect.Left += dx;
    OuterRect.Right += dx;
  }
}

// Final step of layouts that place children outside the measured height. It moves all children
// down by the larger of M and the highest overhang, then grows the height by that shift and by the
// overflow at the bottom. With height 20, a top at -6 and a bottom at 25, the shift is 6, the
// overflow 5 and the new height 31.
void TMathElement::FitChildren(float M) {
  float t = M, bottom = 0;
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    const TMathElement* e = GetElement(i);
    if (!e) continue;
    if (e->OuterRect.Top < 0) t = std::max(t, -e->OuterRect.Top);
    bottom = std::max(bottom, e->OuterRect.Bottom);
  }
  // Taken from the positions before the shift, and against the old height; the shift is added to
  // the height separately.
  const float overflow = std::max(0.0f, bottom - InnerHeight);
  if (t > 0) {
    Ascent += t;
    Center += t;
    for (int32_t i = 0; i < n; ++i) {
      TMathElement* e = GetElement(i);
      if (!e) continue;
      e->OuterRect.Top += t;
      e->OuterRect.Bottom += t;
    }
  }
  InnerHeight += t + overflow;
}

// A square with the font's height as its side, used for empty rows and for elements below the
// depth limit.
void TMathElement::LayoutPlaceholder() {
  const float h = Font ? Font->Height() : 0.0f;
  InnerWidth = InnerHeight = h;
  Ascent = Font ? Font->Ascent : 0.0f;
  Center = h / 2;
}

void TMathElement::LayoutRow(TMathCalcContext& Context) {
  const int32_t n = Count();
  MeasureRow(Context, 0, n - 1);
  ArrangeRow(Context, 0, n - 1);
}

// --- rows and tokens --------------------------------------------------------------

void TMathElement::Layout(TMathCalcContext& Context) {
  LayoutRow(Context);
}

void TMathMrowElement::Layout(TMathCalcContext& Context) {
  // An empty group still takes up visible room, whereas the inherited row layout would give it a
  // size of 0.
  if (Count() == 0)
    LayoutPlaceholder();
  else
    LayoutRow(Context);
}

void TMathPlaceholderElement::Layout(TMathCalcContext&) {
  LayoutPlaceholder();
}

void TMathTextElement::Layout(TMathCalcContext& Context) {
  THtFontStyles style;
  String family;
  float size = RoundF(FontHeight(Context));
  // The tag's default comes first, so that mathvariant can override it: "normal" and "bold" both
  // drop the italic of "mi", while "monospace" changes the family and keeps the style.
  if (Tag() == u"mi") style.include(THtFontStyle::hfsItalic);
  const String variant = GetAttribute(u"mathvariant");
  if (variant == u"normal") {
    style.clear();
  } else if (variant == u"bold") {
    style = THtFontStyles{THtFontStyle::hfsBold};
  } else if (variant == u"bold-italic") {
    style = THtFontStyles{THtFontStyle::hfsBold, THtFontStyle::hfsItalic};
  } else if (variant == u"monospace") {
    family = u"Courier New";
  }
  if (GetAttribute(u"mathsize") == u"small") size = RoundF(size * 0.7f);
  Font = MakeFont(Context, style, family, size);
  const String text = Text();
  // Empty text has no width but keeps the line height and ascent, so it still counts in the row's
  // vertical metrics.
  InnerWidth = text.empty()
                   ? 0.0f
                   : Context.CanvasClass->MeasureString(text, Font, THtTextStyle(), 1, 1, -1);
  InnerHeight = Font->LineHeight;
  Ascent = Font->Ascent;
  Center = InnerHeight / 2;
}

void TMathFencedElement::Layout(TMathCalcContext& Context) {
  String open = GetAttribute(u"open"), close = GetAttribute(u"close");
  // An absent or empty attribute falls back to a round bracket.
  if (open.empty()) open = u"(";
  if (close.empty()) close = u")";
  const THtTextStyle ts;
  // The brackets live in the margins, so the children are laid out from 0 and FormulaRect adds the
  // left bracket's width to their position.
  MarginLeft = Context.CanvasClass->MeasureString(open, Font, ts, 1, 1, -1);
  MarginRight = Context.CanvasClass->MeasureString(close, Font, ts, 1, 1, -1);
  LayoutRow(Context);
}

void TMathSqrtElement::Layout(TMathCalcContext& Context) {
  const float h = Font->Height();
  // Starts the pen half a font height in, leaving room for the sign. MeasureRow counts the
  // children's widths only, so the same amount is added to InnerWidth afterwards.
  Context.X = h / 2;
  LayoutRow(Context);
  InnerWidth += h / 2;
  // Keeps at least 2 pixels free above the content.
  FitChildren(2);
}

// --- scripts ----------------------------------------------------------------------

void TMathSupElement::Layout(TMathCalcContext& Context) {
  FInMain = true;
  if (Count() < 2) {
    if (Count() == 1) MeasureRow(Context, 0, 0);
    FInMain = false;
    return;
  }
  MeasureRow(Context, 0, 0);
  // Must be reset before the script is measured, or the script's tokens would get the scale of the
  // base.
  FInMain = false;
  ArrangeRow(Context, 0, 0);
  TMathElement* base = GetElement(0);
  TMathElement* sup = GetElement(1);
  if (!sup) return;
  TMathCalcContext sc = Context;
  sc.Font = ScriptFont(Context, std::max(MathMinScriptSize, 0.72f * Font->Height()));
  sup->Measure(sc);
  // The script starts before the base's right margin, so it overlaps that margin instead of
  // following it.
  const float x = Context.X - (base ? base->MarginRight : 0.0f);
  sup->OuterRect = TRectF{x, 0, x + sup->OuterWidth(), sup->InnerHeight};
  sup->Separate = true;
  InnerWidth += sup->InnerWidth;
  // Places the script's baseline at 70 percent of the base's ascent. With ascents of 16 and 12
  // that is 11.2, which puts the script's top at -0.8; FitChildren then moves everything down by
  // 0.8.
  sup->AlignIn(0.7f * Ascent, 0.7f * Center, sup->OuterWidth());
  FitChildren(0);
}

void TMathSubElement::Layout(TMathCalcContext& Context) {
  if (Count() < 2) {
    if (Count() == 1) MeasureRow(Context, 0, 0);
    return;
  }
  MeasureRow(Context, 0, 0);
  ArrangeRow(Context, 0, 0);
  TMathElement* base = GetElement(0);
  TMathElement* sub = GetElement(1);
  if (!sub) return;
  TMathCalcContext sc = Context;
  sc.Font = ScriptFont(Context, ScriptSize(Font->Height()));
  sub->Measure(sc);
  const float x = Context.X - (base ? base->MarginRight : 0.0f);
  sub->OuterRect = TRectF{x, 0, x + sub->OuterWidth(), sub->InnerHeight};
  sub->Separate = true;
  InnerWidth += sub->InnerWidth;
  // Places the script's baseline below that of the base: an ascent of 16 gives 19.2. Whatever then
  // reaches below the row is added to the height by FitChildren.
  sub->AlignIn(1.2f * Ascent, 1.2f * Center, sub->OuterWidth());
  FitChildren(0);
}

void TMathSubSupElement::Layout(TMathCalcContext& Context) {
  const int32_t n = Count();
  if (n < 3) {
    if (n >= 1) MeasureRow(Context, 0, 0);
    if (n == 2)
      if (TMathElement* e = GetElement(1)) e->Measure(Context);
    return;
  }
  MeasureRow(Context, 0, 0);
  ArrangeRow(Context, 0, 0);
  TMathElement* base = GetElement(0);
  TMathElement* first = GetElement(1);
  TMathElement* second = GetElement(2);
  if (!base || !first || !second) return;
  TMathCalcContext sc = Context;
  sc.Font = ScriptFont(Context, ScriptSize(Font->Height()));
  first->Measure(sc);
  first->Separate = true;
  second->Measure(sc);
  second->Separate = true;
  // The children are base, lower script, upper script. Beside the base, both scripts start at the
  // same x and the wider one decides the added width.
  if (Tag() != u"munderover") {
    const float x = Context.X;
    first->OuterRect = TRectF{x, 0, x + first->OuterWidth(), first->InnerHeight};
    first->AlignIn(1.4f * Ascent, 1.4f * Center, first->OuterWidth());
    second->OuterRect = TRectF{x, 0, x + second->OuterWidth(), second->InnerHeight};
    InnerWidth = base->OuterWidth() + std::max(first->OuterWidth(), second->OuterWidth());
    second->AlignIn(0.3f * Ascent, 0.3f * Center, second->OuterWidth());
  } else {
    // Base, under, over.
    const float u = StrokeUnit();
    first->OuterRect = TRectF{0, 0, first->OuterWidth(), first->InnerHeight};
    second->OuterRect = TRectF{0, 0, second->OuterWidth(), second->InnerHeight};
    const float scripts = std::max(first->OuterWidth(), second->OuterWidth());
    InnerWidth = std::max(base->OuterWidth(), scripts);
    // The lower script's top lies one stroke unit above the bottom of the base. The upper script
    // gets a top of minus its own height, so it ends where the base begins, and FitChildren brings
    // it back to 0.
    first->AlignIn(InnerHeight - u + first->Ascent, InnerHeight - u + first->Center, InnerWidth);
    second->AlignIn(second->Ascent - second->InnerHeight, second->Center - second->InnerHeight,
                    InnerWidth);
    // ArrangeRow left the base at the left edge, so it is centred here when a script is wider.
    if (base->OuterWidth() < scripts) {
      const float dx = (scripts - base->OuterWidth()) / 2;
      base->OuterRect.Left += dx;
      base->OuterRect.Right += dx;
    }
  }
  FitChildren(0);
}

void TMathMultiScriptsElement::Layout(TMathCalcContext& Context) {
  const int32_t n = Count();
  if (n < 3) {
    for (int32_t i = 0; i < n; ++i)
      if (TMathElement* e = GetElement(i)) e->Measure(Context);
    return;
  }
  // p is the index of the "mprescripts" marker, or n when there is none. The pairs after it belong
  // to the left of the base.
  int32_t p = n;
  for (int32_t i = 0; i < n; ++i) {
    const TMathElement* e = GetElement(i);
    if (e && e->Tag() == u"mprescripts") {
      p = i;
      break;
    }
  }
  TMathCalcContext sc = Context;
  sc.Font = ScriptFont(Context, ScriptSize(Font->Height()));
  float pen = Context.X;
  const bool pre = p < n - 1;
  if (pre) {
    // The marker itself takes no room. Here p is below n - 1, so it is the index of an element
    // found above.
    GetElement(p)->OuterRect = TRectF{};
    for (int32_t i = p + 1; i + 1 < n; i += 2) {
      TMathElement* sub = GetElement(i);
      TMathElement* sup = GetElement(i + 1);
      if (!sub || !sup) continue;
      sub->Measure(sc);
      sup->Measure(sc);
      // Each pair takes a column as wide as its wider member, and both members are set flush right
      // against the base's side.
      pen += std::max(sub->OuterWidth(), sup->OuterWidth());
      sub->OuterRect = TRectF{pen - sub->OuterWidth(), 0, pen, sub->InnerHeight};
      sup->OuterRect = TRectF{pen - sup->OuterWidth(), 0, pen, sup->InnerHeight};
    }
  }
  // The base follows the left scripts, and the total width is therefore read from the pen and not
  // from MeasureRow.
  Context.X = pen;
  MeasureRow(Context, 0, 0);
  ArrangeRow(Context, 0, 0);
  InnerWidth = Context.X;
  if (pre) {
    for (int32_t i = p + 1; i + 1 < n; i += 2) {
      TMathElement* sub = GetElement(i);
      TMathElement* sup = GetElement(i + 1);
      if (!sub || !sup) continue;
      // The vertical places have to wait until here, since Ascent and Center come from measuring
      // the base.
      sub->AlignIn(1.4f * Ascent, 1.4f * Center, sub->OuterWidth());
      sup->AlignIn(0.3f * Ascent, 0.3f * Center, sup->OuterWidth());
    }
  }
  // True when children 1 and 2 both lie before the marker. For base, marker, sub, sup p is 1, and
  // nothing is placed on the right.
  if (p >= 3) {
    TMathElement* sub = GetElement(1);
    TMathElement* sup = GetElement(2);
    if (sub && sup) {
      const float x = Context.X;
      sub->Measure(sc);
      sub->OuterRect = TRectF{x, 0, x + sub->OuterWidth(), sub->InnerHeight};
      sub->AlignIn(1.4f * Ascent, 1.4f * Center, sub->OuterWidth());
      sup->Measure(sc);
      sup->OuterRect = TRectF{x, 0, x + sup->OuterWidth(), sup->InnerHeight};
      sup->AlignIn(0.3f * Ascent, 0.3f * Center, sup->OuterWidth());
      InnerWidth += std::max(sub->OuterWidth(), sup->OuterWidth());
    }
  }
  FitChildren(0);
}

// --- over and under ---------------------------------------------------------------

namespace {

// The script asks for a third of its height only (an accent or a stretched mark).
bool FlatScript(const TMathElement& Script, const TMathElement& Owner, StringView Brace,
                StringView AccentAttr) {
  const String v = Script.Value();
  return v == u"~" || v == u"-" || v == Brace || Owner.GetAttribute(AccentAttr) == u"true";
}

}  // namespace

// Shared first half of the over and under layouts: sizes both parts and the total, and leaves the
// vertical placement to the caller. On false the caller must stop, because base or script may be
// null; with a single child the metrics are those of that child's row.
bool TMathElement::LayoutBaseAndScript(TMathCalcContext& Context, StringView FlatMark,
                                       StringView AccentAttr) {
  if (Count() < 2) {
    if (Count() == 1) MeasureRow(Context, 0, 0);
    return false;
  }
  MeasureRow(Context, 0, 0);
  ArrangeRow(Context, 0, 0);
  TMathElement* base = GetElement(0);
  TMathElement* script = GetElement(1);
  if (!base || !script) return false;
  TMathCalcContext sc = Context;
  sc.Font = ScriptFont(Context, ScriptSize(Font->Height()));
  script->Separate = true;
  script->Measure(sc);
  InnerWidth = std::max(base->OuterWidth(), script->OuterWidth());
  // Only the counted height shrinks; the rectangle from Measure keeps its full height. Over a
  // base, a mark 12 high counts as 4, so the base starts at 4 while the mark's rectangle runs from
  // 0 to 12.
  if (FlatScript(*script, *this, FlatMark, AccentAttr)) script->InnerHeight /= 3;
  InnerHeight = base->InnerHeight + script->InnerHeight;
  return true;
}

void TMathOverElement::Layout(TMathCalcContext& Context) {
  if (!LayoutBaseAndScript(Context, u"\u23DE", u"accent")) return;
  TMathElement* base = GetElement(0);
  TMathElement* script = GetElement(1);
  // The base moves down by the counted height of the script, and its baseline stays the baseline
  // of the whole.
  Ascent = script->InnerHeight + base->Ascent;
  Center = script->InnerHeight + base->Center;
  base->AlignIn(Ascent, Center, InnerWidth);
  script->AlignIn(script->Ascent, script->Center, InnerWidth);
  FitChildren(0);
}

void TMathUnderElement::Layout(TMathCalcContext& Context) {
  if (!LayoutBaseAndScript(Context, u"\u23DF", u"accentunder")) return;
  TMathElement* base = GetElement(0);
  TMathElement* script = GetElement(1);
  Ascent = base->Ascent;
  Center = base->Center;
  base->AlignIn(Ascent, Center, InnerWidth);
  // The script's top is set to the bottom of the base, so the base keeps its baseline and centre
  // line.
  script->AlignIn(base->InnerHeight + script->Ascent, base->InnerHeight + script->Center,
                  InnerWidth);
  FitChildren(0);
}

// --- fractions, roots, tables -----------------------------------------------------

void TMathFracElement::Layout(TMathCalcContext& Context) {
  TMathElement* num = GetElement(0);
  TMathElement* den = GetElement(1);
  // With a missing part the fraction is a row (the rules below read both).
  if (Count() < 2 || !num || !den) {
    LayoutRow(Context);
    return;
  }
  const float h = Font->Height(), u = StrokeUnit();
  TMathCalcContext c = Context;
  c.X = 0;
  MeasureRow(c, 0, 0);
  // Set after MeasureRow, which clears it; VAlign below comes later for the same reason.
  num->Separate = true;
  ArrangeRow(c, 0, 0);
  VAlign = TVAlign::vaMiddle;
  if (GetAttribute(u"bevelled") == u"true") {
    // The denominator starts half a font height to the right of the numerator and sits at the
    // bottom, while the numerator stays at the top left.
    const float pen = c.X + h / 2;
    den->Separate = true;
    den->Measure(c);
    InnerWidth = num->OuterWidth() + den->OuterWidth() + h / 2;
    InnerHeight = std::max(num->InnerHeight, den->InnerHeight) + h / 2;
    const float t = InnerHeight - den->InnerHeight;
    den->OuterRect = TRectF{pen, t, pen + den->OuterWidth(), t + den->InnerHeight};
    num->AlignIn(num->Ascent, num->Center, num->OuterWidth());
    den->AlignIn(t + den->Ascent, t + den->Center, den->OuterWidth());
    Center = InnerHeight / 2;
  } else {
    const float t = num->InnerHeight + 2 * u;
    den->Separate = true;
    den->Measure(c);
    den->OuterRect = TRectF{0, t, den->OuterWidth(), t + den->InnerHeight};
    InnerWidth = std::max(num->OuterWidth(), den->OuterWidth());
    InnerHeight = num->InnerHeight + den->InnerHeight + 2 * u;
    num->AlignIn(num->Ascent, num->Center, InnerWidth);
    den->AlignIn(t + den->Ascent, t + den->Center, InnerWidth);
    // The centre line falls in the middle of the gap between the parts. With u = 2, a numerator 20
    // high and a denominator 24 high, the denominator starts at 24, the height is 48 and the
    // centre is 22.
    Center = num->InnerHeight + u;
  }
  // Discards the ascent MeasureRow took from the numerator; a fraction is aligned by its centre
  // line.
  Ascent = 0;
}

void TMathRootElement::Layout(TMathCalcContext& Context) {
  TMathElement* base = GetElement(0);
  TMathElement* index = GetElement(1);
  // With a missing part the root is a row (the rules below read both).
  if (Count() < 2 || !base || !index) {
    LayoutRow(Context);
    return;
  }
  const float u = StrokeUnit();
  Context.X = 7 * u;
  MeasureRow(Context, 0, 0);
  ArrangeRow(Context, 0, 0);
  InnerWidth = base->OuterWidth() + 6 * u;
  index->Separate = true;
  TMathCalcContext ic = Context;
  ic.Font = ScriptFont(Context, std::max(MathMinScriptSize, RoundF(0.71f * Font->Size())));
  index->Measure(ic);
  // Up to four stroke units of index fit before the base. With u = 2 an index 11 wide exceeds 8 by
  // 3, so the base and the total width both move out by 3.
  if (index->OuterWidth() > 4 * u) {
    const float dx = index->OuterWidth() - 4 * u;
    base->OuterRect.Left += dx;
    base->OuterRect.Right += dx;
    InnerWidth += dx;
  }
  index->OuterRect = TRectF{0, 0, index->OuterWidth(), index->InnerHeight};
  // Raises the index to about half the base's ascent. Its top may become negative, which
  // FitChildren corrects.
  index->AlignIn(Ascent / 2 - u, Center / 2 - u, index->OuterWidth());
  FitChildren(2);
}

void TMathTableElement::Layout(TMathCalcContext& Context) {
  // The widths below only ever grow, so those of an earlier calculation must go first.
  ColWidths.clear();
  const int32_t rows = std::min(Count(), MathMaxTableLines);
  // A row measures its cells as a row, with the table's font: the cells' sizes
  // are read from there (measuring them a second time would double the work
  // at every level of nested tables).
  for (int32_t r = 0; r < rows; ++r) {
    TMathElement* row = GetElement(r);
    if (!row) continue;
    row->Measure(Context);
    const int32_t cells = std::min(row->Count(), MathMaxTableLines);
    for (int32_t j = 0; j < cells; ++j) {
      TMathElement* cell = row->GetElement(j);
      if (!cell) continue;
      // Set after the row's Measure, which clears it on the cells.
      cell->Separate = true;
      // Grows with the longest row, so rows may have different numbers of cells.
      if (size_t(j) >= ColWidths.size()) ColWidths.resize(size_t(j) + 1, 0.0f);
      ColWidths[size_t(j)] = std::max(ColWidths[size_t(j)], cell->OuterWidth());
      row->InnerHeight = std::max(row->InnerHeight, cell->InnerHeight);
    }
  }
  std::vector<float> lefts(ColWidths.size() + 1);
  // Spacing stands before, between and after the columns: widths 30 and 10 with a spacing of 4
  // give left edges 4 and 38 and a total of 52.
  float x = CellSpacing;
  for (size_t j = 0; j < ColWidths.size(); ++j) {
    lefts[j] = x;
    x += ColWidths[j] + CellSpacing;
  }
  lefts[ColWidths.size()] = x;
  InnerWidth = x;
  float y = 0;
  for (int32_t r = 0; r < rows; ++r) {
    TMathElement* row = GetElement(r);
    if (!row) continue;
    row->OuterRect = TRectF{0, y, InnerWidth, y + row->InnerHeight};
    const int32_t cells = std::min(row->Count(), MathMaxTableLines);
    for (int32_t j = 0; j < cells; ++j) {
      TMathElement* cell = row->GetElement(j);
      if (!cell) continue;
      const float l = lefts[size_t(j)];
      cell->OuterRect = TRectF{l, 0, l + cell->OuterWidth(), cell->InnerHeight};
      // Overrides the cell's own alignment, so that it is centred in the row's height as well as
      // in the column: a cell 20 high in a row 30 high gets a top of 5.
      cell->VAlign = TVAlign::vaMiddle;
      cell->Center = cell->InnerHeight / 2;
      cell->AlignIn(row->InnerHeight / 2, row->InnerHeight / 2, ColWidths[size_t(j)]);
    }
    // Spacing follows each row, the last included, but there is none above the first.
    y += row->InnerHeight + CellSpacing;
  }
  VAlign = TVAlign::vaMiddle;
  InnerHeight = y;
  Center = InnerHeight / 2;
}

// --- the document -----------------------------------------------------------------

void TMathDocument::Calc(const THtCanvasClass* ACanvasClass, THtFontCollection* Fonts) {
  // Without a canvas class nothing can be measured, and the previous layout stays as it is.
  if (!ACanvasClass) return;
  if (!Fonts) Fonts = ACanvasClass->SharedFontCollection();
  if (!Fonts) {
    // Last resort after the given and the shared collection. The document's own collection is kept
    // between calls and replaced only when the canvas class changes.
    if (!FOwnFonts || FOwnFonts->CanvasClass() != ACanvasClass)
      FOwnFonts = ACanvasClass->CreateFontCollection();
    Fonts = FOwnFonts.get();
  }
  FCalcClass = ACanvasClass;
  FCalcFonts = Fonts;
  TMathCalcContext c;
  c.CanvasClass = ACanvasClass;
  c.Fonts = Fonts;
  c.Font = Fonts->GetFont(u"Arial", float(InitialFontSize), THtFontStyles());
  Measure(c);
}

void TMathDocument::Recalc() {
  // Repeats the last calculation with the same canvas class and fonts and the current
  // InitialFontSize; before the first Calc it does nothing.
  if (FCalcClass) Calc(FCalcClass, FCalcFonts);
}

}  // namespace ht
