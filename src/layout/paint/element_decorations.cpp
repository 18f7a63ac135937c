// Decorations of an element's box: the outline, the box shadow, the marker of
// a list item, the link areas of paged output and the designer overlays
// (selection frame with resize handles, grid frame of borderless cells).
#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/canvas.h"
#include "canvas/shadow.h"
#include "core/base/colors.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using P = TElementPosition;

// The outline style is consulted only when outline or outline-style is declared. An outline given
// by width or colour alone, or with a style not listed below, gets a solid pen.
THtPenStyle OutlinePenStyle(const TBaseElementStyle& S) {
  if (!S.Declares(TCSSProperty::cspOutline) && !S.Declares(TCSSProperty::cspOutlineStyle))
    return THtPenStyle::hpsSolid;
  TLineStyle ls = S.OutlineStyle();
  switch (ls) {
    case TLineStyle::lsDotted:
      return THtPenStyle::hpsDot;
    case TLineStyle::lsDashed:
      return THtPenStyle::hpsDash;
    default:
      return THtPenStyle::hpsSolid;
  }
}

// The list item number TagIndex + start, held at the ends of the 32-bit range.
int32_t MarkerNumber(int32_t TagIndex, int32_t Start) {
  // The sum is formed in 64 bits, because adding two 32-bit values could overflow before the clamp
  // is reached: 2147483647 + 1 stays at 2147483647.
  const int64_t n = int64_t(TagIndex) + int64_t(Start);
  return int32_t(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

// The integer value of an attribute, or Default when it is absent or not an integer.
int32_t IntAttribute(const TStyledHTMLNode* E, StringView Name, int32_t Default) {
  if (!E) return Default;
  const String v = Trim(const_cast<TStyledHTMLNode*>(E)->GetAttribute(Name));
  if (v.empty()) return Default;
  size_t i = 0;
  bool neg = false;
  if (v[0] == u'-' || v[0] == u'+') {
    neg = v[0] == u'-';
    i = 1;
  }
  // A sign without digits is not a number.
  if (i >= v.size()) return Default;
  int64_t n = 0;
  for (; i < v.size(); ++i) {
    // One foreign character rejects the whole value, so "12px" yields Default and not 12.
    if (v[i] < u'0' || v[i] > u'9') return Default;
    // Holding n at 2 to the 40th after every digit keeps n * 10 within 64 bits however long the
    // text is. The cap lies well outside the 32-bit range, so the clamp at the end still sees an
    // overlong number as too large.
    n = std::min<int64_t>(n * 10 + (v[i] - u'0'), int64_t(1) << 40);
  }
  if (neg) n = -n;
  return int32_t(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace

void TElement::DrawOutline(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  const uint32_t color = s->OutlineColor();
  const float width = s->OutlineWidthPx();
  // Written as a negation, the width test refuses a NaN as well as zero and negative widths.
  if (!Paints(color) || !(width > 0)) return;
  THtCanvas& c = d->Surface();
  THtPen* pen = c.GetPen(TElementStyle::ApplyOpacity(color, s->CalculatedOpacity), width);
  pen->SetAlignInset(true);
  pen->SetLineJoin(THtLineJoin::ljMiter);
  // Without a declared outline-offset the frame lies on the line box itself. A positive offset
  // moves it outwards on every side and a negative one inwards.
  float offset = 0;
  if (s->Declares(TCSSProperty::cspOutlineOffset))
    s->GetNumberProp(TCSSProperty::cspOutlineOffset, offset, false, true);
  const TRectF r = InflateRectF(OffsetRectF(LineRect(0), DI.CX, DI.CY), offset, offset);
  pen->SetStyle(OutlinePenStyle(*s));
  // Returns the pen to solid on leaving the method, also when drawing throws, so that a dotted or
  // dashed outline doesn't affect the pen's next user.
  struct TReset {
    THtPen* Pen;
    ~TReset() { Pen->SetStyle(THtPenStyle::hpsSolid); }
  } reset{pen};
  float rx = 0, ry = 0;
  if (s->Declares(TCSSProperty::cspBorderRadius) ||
      s->Declares(TCSSProperty::cspBorderTopLeftradius)) {
    TMeasure mx, my;
    s->BorderRadius(mx, my);
    rx = mx.ToPixels();
    ry = my.ToPixels();
  }
  if (rx > 0 || ry > 0)
    c.RoundRect(pen, r, rx, ry);
  else
    c.DrawRectangle(pen, r);
}

// Inset tells which kind of shadow this call is for, and a shadow of the other kind makes it
// return. Outer and inner shadows can so be drawn at different moments around the background.
void TElement::DrawBoxShadow(const THtDrawInfo& DI, bool Inset) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s || s->NoShadow()) return;
  const TElementShadow sh = s->BoxShadow();
  if (sh.Inset != Inset) return;
  TRectF r = OffsetRectF(BorderRect(), DI.CX, DI.CY);
  // The body's shadow follows the document's box. A container drawing itself without double
  // buffering then overrides either rectangle with its view area, starting at 0, 0.
  if (Tag() == u"body") r = OffsetRectF(d->BorderRect(), DI.CX, DI.CY);
  if (Container == this && !d->DoubleBuffered)
    r = TRectF{0, 0, float(RoundPx(d->ViewRect.Width())), float(RoundPx(d->ViewRect.Height()))};
  if (r.Width() < 2 || r.Height() < 2) return;
  const P pos = s->Position();
  // (A box that began on an earlier page is cut at the page's top instead.)
  if (d->Paged && PagedContentTop < 0 && pos != P::epAbsolute && pos != P::epFixed &&
      pos != P::epRunning && s->Float() == TFloat::fNone)
    r.Top = std::max(r.Top, float(RoundPx(d->TopDelta())));
  THtShadowProps props;
  // The largest radius stands for all corners if the rounded value matches each of them. Otherwise
  // the shadow gets the true border path further down.
  const float rad = float(s->MaxBorderRadius());
  const bool one = s->BorderOneRadius(float(RoundPx(rad)), float(RoundPx(rad)), 1000);
  const float opacity = s->CalculatedOpacity;
  // The radius is held to half of each side. Strength and element opacity are multiplied into one
  // alpha: a factor of 0.5 at opacity 0.5 gives 63.75, rounded to 64. The clamp comes before the
  // cast, since a value above 255 would wrap round in a byte.
  props.Init(r, std::min({rad, r.Height() / 2, r.Width() / 2}), one, sh.X.ToPixels(),
             sh.Y.ToPixels(), sh.Blur.ToPixels(), sh.Color,
             uint8_t(std::clamp(RoundPx(double(sh.Factor) * opacity * 255), 0, 255)), sh.Inset);
  const uint32_t bgc = s->BackgroundColor();
  props.BackgroundColor = TElementStyle::ApplyOpacity(bgc, opacity);
  // This is set only if nothing can show through the background: the colour must have full alpha
  // and the element an opacity of exactly 1.
  props.HasBackground = s->BackgroundPresent() && AlphaOf(bgc) == 0xFF && opacity == 1;
  if (one) {
    d->Surface().DrawShadow(nullptr, props);
  } else {
    std::unique_ptr<THtPath> p = BorderPath(r);
    d->Surface().DrawShadow(p.get(), props);
  }
}

// Finds the marker's place as an offset from box: m across and o down. Bullets are drawn there as
// shapes of 5 by 5; other types become text whose right end lies at m.
void TElement::DrawListMarker(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  if (!d || !s) return;
  const TListStyleType type = s->ListStyleType();
  if (type == TListStyleType::lstNone) return;
  const bool rtl = s->CalculatedDirection == TCSSDirection::cdRTL;
  const float indent = s->ListStylePosition() == TCSSListStylePosition::lspInside ? 0.0f : 10.0f;
  const TRectF inner = OffsetRectF(InnerRect(), DI.CX, DI.CY);
  // For the visibility test the box is widened to the left by the padding and the indent, where
  // the marker may stand. The indent is taken off again right after the test, since m accounts for
  // it later.
  TRectF box{inner.Left - indent - (rtl ? PaddingRight() : PaddingLeft()), inner.Top, inner.Right,
             inner.Bottom};
  if (!RectInView(box)) return;
  box.Left += indent;
  THtCanvas& c = d->Surface();
  const uint32_t textColor = TElementStyle::ApplyOpacity(s->TextColor(), s->CalculatedOpacity);
  THtFont* font = s->GetFont();
  if (!font) return;
  const float fh = font->Height();
  float o = 0, m = 0;
  float lineHeight = fh;
  const TTextElement* next = nullptr;
  const THtLineBlock* nextRun = nullptr;
  TFlow* flow = SelfFlow.get();
  const bool lines = flow && flow->LineCount() > 0;
  if (lines) {
    const THtLineInfo& l0 = *flow->GetLine(0);
    lineHeight = l0.Height;
    const float cgap = std::trunc(std::max(fh, lineHeight) - fh);
    // The next text element may belong to a following item when this one has no text. Walking up
    // its parents accepts it only if it lies inside this element; otherwise the marker would line
    // up with the wrong text.
    if (auto* t = dynamic_cast<const TTextElement*>(NextLineElement())) {
      for (const TElement* p = t->Parent(); p; p = p->Parent())
        if (p == this) {
          next = t;
          break;
        }
      if (next) nextRun = next->FirstRun();
      // From here on next and nextRun are either both set or both null, so the later code tests
      // next alone.
      if (!nextRun) next = nullptr;
    }
    if (next) {
      // The bullet's centre lies 0.7 of the ascent below the top of the first run, about the
      // middle of small letters. With an ascent of 20 that is 14, and the shape covers 11.5 to
      // 16.5.
      box.Top = inner.Top + nextRun->Top + nextRun->Ascent * 0.7f;
      o = 0;
    } else {
      // Without text the font's own measures have to do. With a font height of 16, a line height
      // of 24 and an ascent of 12, cgap is 8 and o is 8 + 12 - 4 = 16.
      o = cgap + font->Ascent - font->Ascent / 3;
    }
    if (fh < 8) o = (lineHeight - 5) * 0.5f + 1;
    m = rtl ? float(RoundPx(box.Width())) + 20
            : float(l0.LeftOffset) - indent / 2 - float(RoundPx(fh / 2));
  } else {
    // An item without lines has its bullet at half the height of the box, 10 to the left.
    o = std::ceil(box.Height() / 2);
    m = -10;
  }
  if (type == TListStyleType::lstCircle || type == TListStyleType::lstDisk ||
      type == TListStyleType::lstSquare) {
    // Half of the size 5 is taken off vertically, so o names the centre of the bullet; m names its
    // left edge.
    const float x = box.Left + m, y = box.Top + o - 2.5f;
    if (type == TListStyleType::lstCircle)
      c.DrawEllipse(c.GetPen(textColor, 1.0f), x, y, 5, 5);
    else if (type == TListStyleType::lstDisk)
      c.FillEllipse(c.GetBrush(textColor), x, y, 5, 5);
    else
      c.FillRectangle(c.GetBrush(textColor), x, y, 5, 5);
    return;
  }
  // Bullets are moved left by half a font height, and text takes that back. With a left offset of
  // 40 and an indent of 10 the text ends at 35, whatever the font size.
  if (!rtl) m += float(RoundPx(fh / 2));
  // Content set for the marker wins over the number. The number is built from the list's start
  // attribute, 1 if missing or invalid: TagIndex 2 with start 5 gives 7.
  String text(Content().View());
  if (text.empty()) {
    const int32_t start = IntAttribute(Container, u"start", 1);
    const String number = CounterToText(type, MarkerNumber(TagIndex(), start));
    text = rtl ? u"." + number : number + u".";
  }
  THtTextStyle ts;
  ts.Color = textColor;
  ts.WritingMode = s->WritingMode();
  ts.RTL = rtl;
  // The width is measured so that the text can end at m: longer numbers grow to the left and their
  // dots stay in one column.
  const float tw = d->CanvasClass()->MeasureString(text, font, ts, 1.0f, 1, int32_t(text.size()));
  TRectF tr = box;
  tr.Left = box.Left + m - tw;
  tr.Right = box.Left + m;
  if (!lines)
    tr.Top = box.Top + font->LineHeight * 0.8f - font->Ascent;
  else if (next) {
    THtFont* nf = next->Font ? next->Font : font;
    // This puts both texts on one baseline: if the item's text has an ascent of 20 and the
    // marker's font 12, the marker starts 8 lower.
    tr.Top = inner.Top + nextRun->Top + nf->Ascent - font->Ascent;
  } else
    tr.Top = box.Top + lineHeight * 0.8f - font->Ascent;
  // The box may be lower than the marker, as in an empty item, so the bottom is extended to give
  // the text one full line.
  tr.Bottom = std::max(tr.Bottom, tr.Top + font->LineHeight);
  c.DrawString(text, tr, font, ts, 1, int32_t(text.size()));
}

// Opens the link once and then adds one rectangle for each line the element covers, so a link
// broken across lines has an area on each of them. On screen nothing is emitted.
void TElement::DrawLinkAreas(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d || !d->Paged) return;
  const String href = GetAttribute(u"href");
  THtCanvas& c = d->Surface();
  c.BeginLink(href, GetAttribute(u"title"));
  const int32_t first = StartLine(), last = EndLine();
  for (int32_t l = first; l <= last; ++l)
    c.DrawLink(OffsetRectF(LineRect(l - first), DI.CX, DI.CY), href, false);
}

// While a resize handle is dragged this gives the size being dragged to, otherwise the element's
// present rectangle. The edge opposite the handle stays where it is.
TRectF TElement::DesignerRect() const {
  TRectF r = DisplayOf(this) == D::dsInline && LineBlocks.Count() > 0 ? LineRect(0) : OuterRect;
  const THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s || s->Resize() == TElementResize::erNone || d->ActiveResizeHandle == 0) return r;
  const float uw = float(GetUserWidth()), uh = float(GetUserHeight());
  // The handles count row by row: 1, 2, 3 along the top, 4 and 5 at the left and right, 6, 7, 8
  // along the bottom. With a box from 10 to 110 and a user width of 150, handle 5 moves the right
  // edge to 160 and handle 4 moves the left one to -40.
  const int32_t h = d->ActiveResizeHandle;
  // A user width or height of zero means that none is set, and the edges of that direction are
  // left alone.
  if (uw != 0) {
    if (h == 1 || h == 4 || h == 6) r.Left = r.Right - uw;
    if (h == 3 || h == 5 || h == 8) r.Right = r.Left + uw;
  }
  if (uh != 0) {
    if (h == 1 || h == 2 || h == 3) r.Top = r.Bottom - uh;
    if (h == 6 || h == 7 || h == 8) r.Bottom = r.Top + uh;
  }
  return r;
}

void TElement::DrawDesignerSelection(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s || AlphaOf(d->DesignerSelectionColor) == 0) return;
  THtCanvas& c = d->Surface();
  TSmoothingGuard smooth(c);
  const uint32_t sel = d->DesignerSelectionColor;
  const TRectF r = OffsetRectF(DesignerRect(), DI.CX, DI.CY);
  const bool cell = IsTableCellElement() || s->Display() == D::dsTableCell;
  if (d->HighlightCurrentBlock && d->Selection.Empty()) {
    // The tint is drawn one pixel inside the frame on each side, so a box needs more than 2 pixels
    // each way to leave anything to fill. Table cells get the tint even if resizable, but never
    // the frame below.
    if ((s->Resize() == TElementResize::erNone || cell) && r.Width() > 2 && r.Height() > 2)
      c.FillRectangle(c.GetBrush((sel & 0xFFFFFFu) | 0x10000000u), InflateRectF(r, -1, -1));
    if (!cell) {
      c.SetSmoothingMode(false);
      c.DrawRectangle(c.GetPen(sel & 0x80FFFFFFu, 1.0f), r);
    }
  }
  if (s->Resize() != TElementResize::erNone && !cell && d->EnableResize) {
    const uint32_t hc = d->FreeResize ? 0xA0FF5050u : d->Config().Binding().HighlightColor();
    // A scale of zero or less counts as 1, which keeps the square root and the division below
    // valid.
    const float scale = c.ScaleFactor() > 0 ? c.ScaleFactor() : 1.0f;
    // The handles shrink with the root of the zoom, so on screen they grow more slowly than the
    // page: 5 at scale 1, but 5 / 2.5 = 2 at scale 6.25.
    const float hs = float(RoundPx(5 / std::sqrt(scale)));
    const TElementResize rs = s->Resize();
    const bool proportional = d->ProportionalImageResize && IsImageElement();
    const float mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    // An edge handle changes one dimension alone and would break the proportions of an image, so
    // proportional resizing leaves just the corner handles.
    if (!proportional) {
      if (rs == TElementResize::erBoth || rs == TElementResize::erHorizontal) {
        DrawSizeHandle(r.Left, my, hs, hc, 0);
        DrawSizeHandle(r.Right, my, hs, hc, 0);
      }
      if (rs == TElementResize::erBoth || rs == TElementResize::erVertical) {
        DrawSizeHandle(mx, r.Top, hs, hc, 0);
        DrawSizeHandle(mx, r.Bottom, hs, hc, 0);
      }
    }
    if (rs == TElementResize::erBoth) {
      c.DrawRectangle(c.GetPen(hc, 1.0f), r);
      DrawSizeHandle(r.Left + 1, r.Top + 1, hs, hc, 0);
      DrawSizeHandle(r.Right - 1, r.Top + 1, hs, hc, 0);
      DrawSizeHandle(r.Left + 1, r.Bottom - 1, hs, hc, 0);
      DrawSizeHandle(r.Right - 1, r.Bottom - 1, hs, hc, 0);
    }
  }
}

// X and Y are the centre and Size is half the edge, so a Size of 5 gives a handle 10 wide. Kind 1
// is a disc with a lighter spot up and left of its centre; other values give a framed square.
void TElement::DrawSizeHandle(float X, float Y, float Size, uint32_t Color, int32_t Kind) {
  THtDocument* d = Document();
  if (!d) return;
  THtCanvas& c = d->Surface();
  if (Kind == 1) {
    c.FillEllipse(c.GetBrush(Color), X - Size, Y - Size, 2 * Size, 2 * Size);
    const float small = Size / 2 + 1;
    c.FillEllipse(c.GetBrush(LightenColor(Color, 60)), X - 1 - Size / 2, Y - 1 - Size / 2, small,
                  small);
    return;
  }
  const TRectF r{X - Size, Y - Size, X + Size, Y + Size};
  c.FillRectangle(c.GetBrush(Color & 0x50FFFFFFu), r);
  c.DrawRectangle(c.GetPen(Color, 1.0f), r);
}

// There is no test for a missing border here; the choice of cells lies with the caller. The frame
// lies half a pixel outside the border box.
void TElement::DrawGridFrame(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d) return;
  THtCanvas& c = d->Surface();
  c.DrawRectangle(c.GetPen(0xA0E0E0FFu, 1.0f),
                  InflateRectF(OffsetRectF(BorderRect(), DI.CX, DI.CY), 0.5f, 0.5f));
}

}  // namespace ht
