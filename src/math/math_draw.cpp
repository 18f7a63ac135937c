// Formula drawing: glyphs, placeholder boxes, bars, radicals, fences, over and
// under marks and menclose figures, all in the document's one colour.
//
// An element's content origin is X0 = CX + Left + MarginLeft, Y0 = CY + Top;
// W and H are its InnerWidth and InnerHeight, u its font height / 10.
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "canvas/path.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "css/measure.h"
#include "math/math_element.h"

namespace ht {

namespace {

// Paints a measured formula by passing a context with the canvas and an origin down the tree.
// Paint centres the whole formula and calls Draw; an element paints its focus background, then its
// children at the origin from ContentContext, and the structures add their bars, signs and fences.
// Positions come from the layout fields such as OuterRect, InnerWidth and Center, so the layout
// has to be done before painting. Smoothing is a shared state of the canvas, and code that turns
// it off turns it on again before it returns.
constexpr uint32_t FocusColor = 0xFFEEEEFA;
// Used for placeholders whatever the document's colour is.
constexpr uint32_t PlaceholderColor = 0xFF908080;

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
float RoundF(float V) {
  return float(RoundHalfEven(V));
}

// The middle of a pixel, so that one-pixel lines are sharp.
float Snap(float V) {
  // 10.0 and 10.7 both give 10.5, while 10.8 gives 11.5.
  return RoundF(V - 0.25f) + 0.5f;
}

void DrawText(THtCanvas& Canvas, StringView S, const TRectF& R, THtFont* Font, uint32_t Color) {
  THtTextStyle ts;
  ts.Color = Color;
  Canvas.DrawString(S, R, Font, ts, 1, -1);
}

// Turns smoothing off for the life of the guard.
struct TSharpLines {
  explicit TSharpLines(THtCanvas& C) : Canvas(C) { Canvas.SetSmoothingMode(false); }
  // Smoothing is turned on, not set back to its earlier state, so the guard expects to start with
  // smoothing on. The end of an inner guard would also end the effect of an outer one.
  ~TSharpLines() { Canvas.SetSmoothingMode(true); }
  // A copy would turn smoothing on again when it dies, while the first guard is still in use.
  TSharpLines(const TSharpLines&) = delete;
  TSharpLines& operator=(const TSharpLines&) = delete;
  THtCanvas& Canvas;
};

}  // namespace

// --- shared steps -----------------------------------------------------------------

uint32_t TMathElement::DocumentColor() const {
  const TMathDocument* d = Document();
  // An element outside a document draws with colour 0.
  return d ? d->Color : 0;
}

// The caller owns the pen and may change its width or style without affecting other elements.
std::unique_ptr<THtPen> TMathElement::MakePen(const TMathPaintContext& Context) const {
  return Context.Canvas->ClassType()->CreatePen(DocumentColor(), 1.0f);
}

// Returns a new context and leaves the given one alone, so siblings start from the same origin.
TMathPaintContext TMathElement::ContentContext(const TMathPaintContext& Context) const {
  return TMathPaintContext{Context.Canvas, Context.CX + OuterRect.Left + MarginLeft,
                           Context.CY + OuterRect.Top};
}

void TMathElement::DrawFocus(const TMathPaintContext& Context) {
  // OuterRect is relative to the parent's content origin, so this needs the context passed to Draw
  // and not the one for the children. It has to run before the contents, or the fill would cover
  // them.
  if (!Focused()) return;
  auto brush = Context.Canvas->ClassType()->CreateBrush(FocusColor);
  Context.Canvas->FillRectangle(brush.get(), OuterRect.Left + Context.CX,
                                OuterRect.Top + Context.CY, OuterRect.Width(), OuterRect.Height());
}

void TMathElement::DrawChildren(const TMathPaintContext& Context) {
  DrawFocus(Context);
  const TMathPaintContext cc = ContentContext(Context);
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i)
    if (TMathElement* e = GetElement(i)) e->Draw(cc);
}

void TMathElement::Draw(const TMathPaintContext& Context) {
  // Without a font there are no measures to draw with, so the element and its children are
  // skipped.
  if (!Font) return;
  // A dotted box stands for the whole subtree, and the recursion ends here.
  if (DepthCut) {
    auto pen = MakePen(Context);
    pen->SetStyle(THtPenStyle::hpsDot);
    const TMathPaintContext cc = ContentContext(Context);
    Context.Canvas->DrawRectangle(pen.get(), cc.CX, cc.CY, InnerWidth, InnerHeight);
    return;
  }
  DrawChildren(Context);
}

void TMathElement::DrawHLine(const TMathPaintContext& Context, float X, float Y, float Right) {
  // The guard lasts until the method ends, so the line below is drawn with smoothing off.
  TSharpLines sharp(*Context.Canvas);
  auto pen = MakePen(Context);
  // X, Y and Right are offsets from the context's origin, which callers set to the content origin.
  // Snapping happens after the origin is added, because the pixel grid is the canvas's.
  const float y = Snap(Context.CY + Y);
  Context.Canvas->DrawLine(pen.get(), Snap(Context.CX + X), y, Snap(Context.CX + Right), y);
}

void TMathElement::DrawLeftArrow(const TMathPaintContext& Context, float X, float Y, float Right,
                                 bool Harpoon) {
  auto pen = MakePen(Context);
  THtCanvas& c = *Context.Canvas;
  const float u = StrokeUnit(), y = Snap(Context.CY + Y), tip = Context.CX + X;
  // The level shaft is drawn sharp, the slanted head strokes smoothed.
  c.SetSmoothingMode(false);
  c.DrawLine(pen.get(), tip, y, Context.CX + Right, y);
  c.SetSmoothingMode(true);
  // The head runs 3 units back and 1.5 units up from the tip: with u = 2 that is 6 across and 3
  // up. A harpoon has this upper stroke and leaves out the lower one.
  c.DrawLine(pen.get(), tip, y, Snap(tip + 3 * u), Snap(Context.CY + Y - 1.5f * u));
  if (!Harpoon) c.DrawLine(pen.get(), tip, y, Snap(tip + 3 * u), Snap(Context.CY + Y + 1.5f * u));
}

void TMathElement::DrawRightArrow(const TMathPaintContext& Context, float X, float Y, float Right,
                                  bool Harpoon) {
  auto pen = MakePen(Context);
  THtCanvas& c = *Context.Canvas;
  // Mirrors the left arrow: the tip is at Right, and the head strokes run back to the left.
  const float u = StrokeUnit(), y = Snap(Context.CY + Y), tip = Context.CX + Right;
  c.SetSmoothingMode(false);
  c.DrawLine(pen.get(), Context.CX + X, y, tip, y);
  c.SetSmoothingMode(true);
  c.DrawLine(pen.get(), tip, y, Snap(tip - 3 * u), Snap(Context.CY + Y - 1.5f * u));
  if (!Harpoon) c.DrawLine(pen.get(), tip, y, Snap(tip - 3 * u), Snap(Context.CY + Y + 1.5f * u));
}

// --- fences and braces ------------------------------------------------------------

void TMathElement::DrawOpenFence(const TMathPaintContext& Context, float Offset, Char C) {
  THtCanvas& c = *Context.Canvas;
  const TMathPaintContext cc = ContentContext(Context);
  const float H = InnerHeight, h = H / 10, u = StrokeUnit();
  // The fence stands one unit left of the offset, clear of the content.
  const float X = cc.CX + Offset - u, Y = cc.CY;
  // While a text line is at least as tall as the content, the font's own character is enough.
  // Taller content gets a drawn figure stretched to H, with h as a tenth of the height and u for
  // stroke distances that should not grow with it.
  if (Font->LineHeight >= H) {
    DrawText(c, StringView(&C, 1), TRectF{X - MarginLeft + u, Y, X + 2 * u, Y + H}, Font,
             DocumentColor());
    return;
  }
  auto pen = MakePen(Context);
  auto path = c.NewPath();
  switch (C) {
    case u'(':
      path->MoveTo(X, Y);
      // One curve given by a control point and an end point. It reaches half as far as its control
      // point: with H = 40, h is 4, the control point lies 8 to the left and the curve bulges by
      // 4.
      path->AddQBeziers({{X - 2 * h, Y + H / 2}, {X, Y + H}});
      break;
    case u'[':
      c.SetSmoothingMode(false);
      path->MoveTo(X, Y);
      path->LineTo(X - 3 * u, Y);
      path->LineTo(X - 3 * u, Y + H);
      path->LineTo(X, Y + H);
      break;
    case u'{':
      path->MoveTo(X + 3 * u, Y);
      // Four curves, each a control point and an end point. The second ends in the tip at X - 3u,
      // halfway down, and the third starts from there.
      path->AddQBeziers({{X - 3 * u, Y},
                         {X - 2 * u, Y + 3 * h},
                         {X - 2 * u, Y + 4 * h},
                         {X - 3 * u, Y + 5 * h},
                         {X - 2 * u, Y + 5 * h},
                         {X - 2 * u, Y + 8 * h},
                         {X - 2 * u, Y + 10 * h},
                         {X, Y + 10 * h}});
      break;
    case u'|':
      c.SetSmoothingMode(false);
      path->MoveTo(Snap(X), Y);
      path->LineTo(Snap(X), Y + H);
      break;
    case u'\u2016':
      c.SetSmoothingMode(false);
      path->MoveTo(Snap(X), Y);
      path->LineTo(Snap(X), Y + H);
      path->MoveTo(Snap(X - 2 * u), Y);
      path->LineTo(Snap(X - 2 * u), Y + H);
      break;
    default:
      // A character without a figure leaves the path empty, so at this height nothing shows for
      // it.
      break;
  }
  c.DrawPath(pen.get(), path.get());
  // Turned on again for each case, also for the curved ones that never turned it off.
  c.SetSmoothingMode(true);
}

void TMathElement::DrawCloseFence(const TMathPaintContext& Context, float Offset, Char C) {
  THtCanvas& c = *Context.Canvas;
  const TMathPaintContext cc = ContentContext(Context);
  const float H = InnerHeight, h = H / 10, u = StrokeUnit();
  // Mirrors the opening fence: the figure starts one unit right of the offset and opens to the
  // left.
  const float X = cc.CX + Offset + u, Y = cc.CY;
  if (Font->LineHeight >= H) {
    DrawText(c, StringView(&C, 1), TRectF{X - u, Y, X + 5 * h, Y + H}, Font, DocumentColor());
    return;
  }
  auto pen = MakePen(Context);
  auto path = c.NewPath();
  switch (C) {
    case u')':
      path->MoveTo(X, Y);
      path->AddQBeziers({{X + 2 * h, Y + H / 2}, {X, Y + H}});
      break;
    case u']':
      c.SetSmoothingMode(false);
      path->MoveTo(X, Y);
      path->LineTo(X + 3 * u, Y);
      path->LineTo(X + 3 * u, Y + H);
      path->LineTo(X, Y + H);
      break;
    case u'}':
      path->MoveTo(X - 3 * u, Y);
      // The tip lies at X + u, halfway down, where the second curve ends and the third starts.
      path->AddQBeziers({{X, Y},
                         {X - u, Y + 3 * h},
                         {X - u, Y + 4 * h},
                         {X + u, Y + 5 * h},
                         {X - u, Y + 5 * h},
                         {X - u, Y + 8 * h},
                         {X - u, Y + 10 * h},
                         {X - 3 * u, Y + 10 * h}});
      break;
    case u'|':
      c.SetSmoothingMode(false);
      path->MoveTo(X, Y);
      path->LineTo(X, Y + H);
      break;
    case u'\u2016':
      c.SetSmoothingMode(false);
      path->MoveTo(X, Y);
      path->LineTo(X, Y + H);
      path->MoveTo(X + 2 * u, Y);
      path->LineTo(X + 2 * u, Y + H);
      break;
    default:
      break;
  }
  c.DrawPath(pen.get(), path.get());
  c.SetSmoothingMode(true);
}

// Takes the context given to Draw and adds this element's own position itself; a caller that
// passed the content context would count that position twice.
void TMathElement::DrawBrace(const TMathPaintContext& Context, float X, float Width, Char C,
                             Char Brace, float Dir) {
  THtCanvas& c = *Context.Canvas;
  float x0 = Context.CX + X + OuterRect.Left + MarginLeft;
  const float y0 = Context.CY + OuterRect.Top, w = Width / 10, u = Dir * StrokeUnit();
  if (Font->LineHeight >= InnerHeight) {
    DrawText(c, StringView(&C, 1), TRectF{x0, y0, x0 + 5 * w, y0 + InnerHeight}, Font,
             DocumentColor());
    return;
  }
  // Characters other than the expected brace have no stretched form and draw nothing at this size.
  if (C != Brace) return;
  x0 += MarginLeft;
  auto pen = MakePen(Context);
  auto path = c.NewPath();
  // Dir turns the offsets from y0 over: the tip points up over the content.
  path->MoveTo(x0, y0 - 3 * u);
  // With a StrokeUnit of 2 and Dir = -1, u is -2: the tip lies at y0 - 2 and the ends at y0 + 6,
  // so the brace points up. Dir = 1 gives y0 + 2 and y0 - 6, pointing down.
  path->AddQBeziers({{x0, y0},
                     {x0 + 3 * w, y0 - u},
                     {x0 + 4 * w, y0 - u},
                     {x0 + 5 * w, y0 + u},
                     {x0 + 5 * w, y0 - u},
                     {x0 + 8 * w, y0 - u},
                     {x0 + 10 * w, y0 - u},
                     {x0 + 10 * w, y0 - 3 * u}});
  c.DrawPath(pen.get(), path.get());
}

void TMathElement::DrawTopBrace(const TMathPaintContext& Context, float X, float Width, Char C) {
  DrawBrace(Context, X, Width, C, u'\u23DE', -1);
}

void TMathElement::DrawBottomBrace(const TMathPaintContext& Context, float X, float Width, Char C) {
  DrawBrace(Context, X, Width, C, u'\u23DF', 1);
}

// --- rows, tokens, boxes ----------------------------------------------------------

void TMathMrowElement::DrawEmptyBox(const TMathPaintContext& Context) {
  // Keeps the document's colour in the low three bytes and replaces the top one: 0xFF102030
  // becomes 0xAA102030, a fainter shade of the same colour.
  auto pen =
      Context.Canvas->ClassType()->CreatePen((DocumentColor() & 0x00FFFFFFu) | 0xAA000000u, 1.0f);
  pen->SetStyle(THtPenStyle::hpsDot);
  TRectF r{OuterRect.Left + MarginLeft, OuterRect.Top + MarginTop, OuterRect.Right - MarginRight,
           OuterRect.Bottom};
  const TMathDocument* d = Document();
  if (!d || !d->EditorMode) {
    // Outside the editor the box shrinks on each side by a sixth of its width: a box 30 wide loses
    // 5 at each edge and is drawn 20 wide.
    const float e = RoundF(r.Width() / 6);
    r = TRectF{r.Left + e, r.Top + e, r.Right - e, r.Bottom - e};
  }
  Context.Canvas->DrawRectangle(pen.get(), r.Left + Context.CX, r.Top + Context.CY, r.Width(),
                                r.Height());
}

void TMathMrowElement::Draw(const TMathPaintContext& Context) {
  // An empty row has no children to show, so the dotted box marks the gap that
  // CarettoFirstPlaceholder looks for.
  if (Count() == 0)
    DrawEmptyBox(Context);
  else
    TMathElement::Draw(Context);
}

void TMathPlaceholderElement::Draw(const TMathPaintContext& Context) {
  auto pen = Context.Canvas->ClassType()->CreatePen(PlaceholderColor, 1.0f);
  pen->SetStyle(THtPenStyle::hpsDot);
  // The margins are left out at the sides, while the height is that of the whole outer box.
  const float l = OuterRect.Left + MarginLeft, r = OuterRect.Right - MarginRight;
  Context.Canvas->DrawRectangle(pen.get(), l + Context.CX, OuterRect.Top + Context.CY, r - l,
                                OuterRect.Height());
}

void TMathTextElement::Draw(const TMathPaintContext& Context) {
  if (!Font) return;
  // Comes before the test for empty text, so an empty token still shows its focus.
  DrawFocus(Context);
  const String text = Text();
  if (text.empty()) return;
  // The left margin is added to both edges, which shifts the text rectangle without making it
  // narrower.
  const float dx = Context.CX + MarginLeft;
  DrawText(*Context.Canvas, text,
           TRectF{OuterRect.Left + dx, OuterRect.Top + Context.CY, OuterRect.Right + dx,
                  OuterRect.Bottom + Context.CY},
           Font, DocumentColor());
}

// --- structures -------------------------------------------------------------------

void TMathFracElement::Draw(const TMathPaintContext& Context) {
  TMathElement::Draw(Context);
  // The base method returns early on the same conditions, but control comes back here, so they are
  // tested again before the bar is drawn.
  if (!Font || DepthCut || Count() < 2) return;
  const TMathElement* num = GetElement(0);
  if (!num || !GetElement(1)) return;
  auto pen = MakePen(Context);
  const String thickness = GetAttribute(u"linethickness");
  // Without the attribute the pen keeps the width of 1 from MakePen.
  if (!thickness.empty()) {
    TMeasure m;
    m.Init(nullptr);
    m.SetPx(1.0f);
    m.Parse(thickness);
    pen->SetWidth(m.ToPixels());
  }
  THtCanvas& c = *Context.Canvas;
  const float x0 = Context.CX + OuterRect.Left + MarginLeft;
  if (GetAttribute(u"bevelled") == u"true") {
    // The slash starts at the bottom, at the numerator's right edge, and rises to the top half a
    // font height further right: 10 to the right for a font height of 20.
    const float x = x0 + num->OuterWidth();
    c.DrawLine(pen.get(), x, Context.CY + OuterRect.Top + InnerHeight, x + Font->Height() / 2,
               Context.CY + OuterRect.Top);
    return;
  }
  // Set up after the bevelled case has returned, so the slash stays smoothed and just the level
  // bar is drawn sharp.
  TSharpLines sharp(c);
  // Center is the bar's distance from the top of the box, as found by the layout.
  const float y = Snap(Context.CY + OuterRect.Top + Center);
  c.DrawLine(pen.get(), x0, y, Context.CX + OuterRect.Right - MarginRight, y);
}

void TMathSqrtElement::DrawRadical(const TMathPaintContext& Context, float XOffset) {
  const TMathPaintContext cc = ContentContext(Context);
  // The origin is rounded first, so the added 0.5 puts the level bar in the middle of a pixel.
  const float x = RoundF(cc.CX + XOffset), y = RoundF(cc.CY);
  const float H = InnerHeight, F = Font->Height();
  auto pen = MakePen(Context);
  auto path = Context.Canvas->NewPath();
  // The sign starts at 60 percent of the height, rises a little, drops nearly to the bottom,
  // climbs to the top and runs along it. With y = 0, H = 40 and F = 20 the heights are 24.5, 20.5,
  // 36.5 and 0.5, the last one reached 10 from the left.
  path->MoveTo(x, RoundF(y + 0.6f * H) + 0.5f);
  path->LineTo(x + 2, RoundF(y + 0.5f * H) + 0.5f);
  path->LineTo(x + 5, RoundF(y + H - 0.2f * F) + 0.5f);
  path->LineTo(x + 0.5f * F, y + 0.5f);
  path->LineTo(x + InnerWidth, y + 0.5f);
  Context.Canvas->DrawPath(pen.get(), path.get());
}

void TMathSqrtElement::Draw(const TMathPaintContext& Context) {
  TMathElement::Draw(Context);
  if (Font && !DepthCut) DrawRadical(Context, 0);
}

void TMathRootElement::Draw(const TMathPaintContext& Context) {
  TMathElement* base = GetElement(0);
  TMathElement* index = GetElement(1);
  // Without both children there is no place for the sign, and whatever children exist are drawn
  // plainly.
  if (!Font || DepthCut || Count() < 2 || !base || !index) {
    TMathElement::Draw(Context);
    return;
  }
  DrawFocus(Context);
  // The sign starts 7 units left of the base, leaving room for the index beside it: with the base
  // at 30 and u = 2 it starts at 16.
  DrawRadical(Context, base->OuterRect.Left - 7 * StrokeUnit());
  const TMathPaintContext cc = ContentContext(Context);
  index->Draw(cc);
  base->Draw(cc);
}

void TMathFencedElement::Draw(const TMathPaintContext& Context) {
  TMathElement::Draw(Context);
  if (!Font || DepthCut) return;
  const String open = GetAttribute(u"open"), close = GetAttribute(u"close");
  // A missing or empty attribute gives round brackets, and of a longer value the first character
  // is used. The offsets 0 and InnerWidth are the two edges of the content box.
  DrawOpenFence(Context, 0, open.empty() ? u'(' : open[0]);
  DrawCloseFence(Context, InnerWidth, close.empty() ? u')' : close[0]);
}

void TMathOverElement::Draw(const TMathPaintContext& Context) {
  TMathElement* base = GetElement(0);
  TMathElement* script = GetElement(1);
  if (!Font || DepthCut || !base || !script) {
    TMathElement::Draw(Context);
    return;
  }
  DrawFocus(Context);
  const TMathPaintContext cc = ContentContext(Context);
  base->Draw(cc);
  const float sh = script->InnerHeight, u = StrokeUnit(), w = InnerWidth;
  // For the characters tested below, strokes as wide as the whole element replace the script,
  // which is not drawn itself; any other script draws normally.
  const String v = script->Value();
  if (v == u"-" || Trim(v) == u"\u00AF") {
    // One unit short of the script's height; a double line puts the second one a unit higher.
    DrawHLine(cc, 0, sh - u, w);
  } else if (v == u"\u033F") {
    DrawHLine(cc, 0, sh - u, w);
    DrawHLine(cc, 0, sh - 2 * u, w);
  } else if (v == u"\u23DE") {
    // DrawBrace adds this element's position itself, so it gets Context and not cc, moved down by
    // sh - 3u: with sh = 20 and u = 2 that is 14.
    DrawTopBrace(TMathPaintContext{Context.Canvas, Context.CX, Context.CY + sh - 3 * u}, 0, w,
                 v[0]);
  } else if (v == u"\u2190") {
    DrawLeftArrow(cc, 0, sh - u, w, false);
  } else if (v == u"\u2192") {
    DrawRightArrow(cc, 0, sh - u, w, false);
  } else if (v == u"\u20D0") {
    DrawLeftArrow(cc, 0, sh - u, w, true);
  } else if (v == u"\u20D1") {
    DrawRightArrow(cc, 0, sh - u, w, true);
  } else if (v == u"\u20E1") {
    // Both arrows share one shaft, which gives a line with a head at each end.
    DrawLeftArrow(cc, 0, sh - u, w, false);
    DrawRightArrow(cc, 0, sh - u, w, false);
  } else {
    script->Draw(cc);
  }
}

void TMathUnderElement::Draw(const TMathPaintContext& Context) {
  TMathElement* base = GetElement(0);
  TMathElement* script = GetElement(1);
  if (!Font || DepthCut || !base || !script) {
    TMathElement::Draw(Context);
    return;
  }
  DrawFocus(Context);
  const TMathPaintContext cc = ContentContext(Context);
  base->Draw(cc);
  const float bh = base->InnerHeight, u = StrokeUnit(), w = InnerWidth;
  const String v = script->Value();
  if (v == u"-") {
    // The line lies one unit below the base: with bh = 30 and u = 2 at 32, and the second of a
    // double line at 34.
    DrawHLine(cc, 0, bh + u, w);
  } else if (v == u"\u033F") {
    DrawHLine(cc, 0, bh + u, w);
    DrawHLine(cc, 0, bh + 2 * u, w);
  } else if (v == u"\u23DF") {
    // As for the brace above, Context is passed without this element's position, here moved down
    // past the base by 3 units.
    DrawBottomBrace(TMathPaintContext{Context.Canvas, Context.CX, Context.CY + bh + 3 * u}, 0, w,
                    v[0]);
  } else {
    script->Draw(cc);
  }
}

void TMathMEncloseElement::Draw(const TMathPaintContext& Context) {
  // The row draws the contents, or the dotted box when it is empty; the figure is added on top.
  TMathMrowElement::Draw(Context);
  if (!Font || DepthCut) return;
  const String notation = GetAttribute(u"notation");
  if (notation.empty()) return;
  THtCanvas& c = *Context.Canvas;
  const TMathPaintContext cc = ContentContext(Context);
  const float x0 = cc.CX, y0 = cc.CY, W = InnerWidth, H = InnerHeight, u = StrokeUnit();
  auto pen = MakePen(Context);
  // This helper takes canvas coordinates, while DrawHLine takes offsets from cc. That is why the
  // calls below add x0 and y0 for the one and not for the other.
  const auto line = [&](float x1, float y1, float x2, float y2) {
    c.DrawLine(pen.get(), x1, y1, x2, y2);
  };
  // The value is compared as a whole, so a list such as "box circle" matches no case and adds no
  // figure.
  if (notation == u"longdiv") {
    DrawHLine(cc, 0, 0, W);
  } else if (notation == u"actuarial") {
    DrawHLine(cc, 0, 0, W);
    line(x0 + W, y0, x0 + W, y0 + H);
  } else if (notation == u"box") {
    // Takes a width and a height, whereas the rounded box below takes right and bottom edges;
    // hence W + 1 here and x0 + W + 2 there.
    c.DrawRectangle(pen.get(), x0 - 1, y0 - 1, W + 1, H + 1);
  } else if (notation == u"roundedbox") {
    c.RoundRect(pen.get(), TRectF{x0 - 1, y0 - 1, x0 + W + 2, y0 + H + 2}, 5 * u, 5 * u);
  } else if (notation == u"circle") {
    c.DrawEllipse(pen.get(), x0 - 2, y0 - 2, W + 2, H + 2);
  } else if (notation == u"left") {
    line(x0 - 1, y0, x0 - 1, y0 + H);
  } else if (notation == u"right") {
    line(x0 + W + 1, y0, x0 + W + 1, y0 + H);
  } else if (notation == u"top") {
    DrawHLine(cc, 0, -1, W);
  } else if (notation == u"bottom") {
    DrawHLine(cc, 0, H + 1, W);
  } else if (notation == u"updiagonalstrike") {
    line(x0, y0 + H, x0 + W, y0);
  } else if (notation == u"downdiagonalstrike") {
    line(x0, y0, x0 + W, y0 + H);
  } else if (notation == u"verticalstrike") {
    line(x0 + W / 2, y0, x0 + W / 2, y0 + H);
  } else if (notation == u"horizontalstrike") {
    line(x0, y0 + H / 2, x0 + W, y0 + H / 2);
  } else if (notation == u"madruwb") {
    DrawHLine(cc, 0, H, W);
    line(x0 + W, y0 - 0.5f, x0 + W, y0 + H);
  } else if (notation == u"phasorangle") {
    // The base line starts 2 units left of the content, where the slanted stroke rises from it to
    // one unit inside the top edge.
    DrawHLine(cc, -2 * u, H, W);
    line(x0 - 2 * u, y0 + H, x0 + u, y0);
  }
}

// --- the document -----------------------------------------------------------------

void TMathDocument::Paint(THtCanvas* ACanvas, const TRectF& R) {
  // Stored before the test, so a null canvas replaces the earlier one as well.
  FCanvas = ACanvas;
  if (!ACanvas || !Font) return;
  // Centres the formula: at R.Left = 10, a width of 100 and a formula 40 wide give 40. A formula
  // wider than R gets a negative share and sticks out evenly on both sides.
  const int32_t cx = int32_t(RoundHalfEven(R.Left + (R.Width() - OuterRect.Width()) / 2));
  const int32_t cy = int32_t(RoundHalfEven(R.Top + (R.Height() - OuterRect.Height()) / 2));
  FLeftOffset = cx;
  FTopOffset = cy;
  Draw(TMathPaintContext{ACanvas, float(cx), float(cy)});
}

}  // namespace ht
