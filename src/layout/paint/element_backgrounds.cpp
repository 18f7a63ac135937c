// Backgrounds: the background colour (a clear of the whole canvas for an
// opaque body on screen), the background image with its cross-fade while a
// background-image transition runs, and linear and radial gradients, clipped to
// the rounded border shape.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/str_utils.h"
#include "css/css_values.h"
#include "css/element_style.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

using D = TDisplayStyle;
using P = TElementPosition;

// An element with no line blocks counts as block-like whatever its display, and that test comes
// before the text test. FillBackground fills a block-like element as one box and any other element
// line by line.
bool BlockLike(const TElement* E) {
  if (E->LineBlocks.Count() == 0) return true;
  if (E->IsText()) return false;
  return OneOf(DisplayOf(E),
               {D::dsBlock, D::dsInlineBlock, D::dsTable, D::dsTableRow, D::dsTableRowGroup,
                D::dsTableCell, D::dsListItem, D::dsFlex, D::dsInlineTable});
}

// Points the percentage bases of the image's size and position measures at
// the box and its free space while it draws, and back at the element's inner
// size afterwards (also when drawing throws).
struct TBackgroundBases {
  TElementBackground& Bg;
  TElement& E;
  float BoxW = 0, BoxH = 0, FreeX = 0, FreeY = 0;
  TBackgroundBases(TElementBackground& ABg, TElement& AE, float W, float H, float FX, float FY)
      : Bg(ABg), E(AE), BoxW(W), BoxH(H), FreeX(FX), FreeY(FY) {
    // The measures now point into this object's own fields, so it has to stay at one address and
    // outlive the FillImage calls that resolve percentages against them.
    Bg.SizeX.Parent = &BoxW;
    Bg.SizeY.Parent = &BoxH;
    Bg.PositionX.Parent = &FreeX;
    Bg.PositionY.Parent = &FreeY;
  }
  ~TBackgroundBases() {
    Bg.SizeX.Parent = &E.InnerWidth;
    Bg.PositionX.Parent = &E.InnerWidth;
    Bg.SizeY.Parent = &E.InnerHeight;
    Bg.PositionY.Parent = &E.InnerHeight;
  }
};

}  // namespace

void TElement::FillBackground(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  if (!d || !s) return;
  // A fully selected table cell gets the highlight even when it has no background of its own,
  // which is why this flag is also part of the early return below.
  const bool selectedCell = IsTableCellElement() && !d->HideSelection && !d->Selection.Empty() &&
                            d->Selection.FullSelected(this);
  if (!(s->BackgroundPresent() || selectedCell) || !IntersectsView(DI.CX, DI.CY) ||
      s->Opacity() <= 0)
    return;
  THtCanvas& c = d->Surface();
  const bool body = this == d->Body();
  TRectF r = (LineBlocks.Count() > 0 && DisplayOf(this) == D::dsInline && !IsText()) ? LineRect(0)
                                                                                     : BorderRect();
  r = OffsetRectF(r, DI.CX, DI.CY);
  // The body covers the visible canvas, not its own box. The viewport is in device coordinates, so
  // it is taken back through the inverse of the current matrix; the fill then reaches every edge
  // under any scroll or zoom.
  if (body) {
    THtMatrixData inv = *c.CurrentMatrix();
    inv.Inverse();
    r = inv.TransformRect(RectToRectF(c.Scene.ViewPort));
  }
  const P pos = s->Position();
  // On paper the viewport means nothing for the body: it spans the document width between its side
  // margins and is at least one page high. Absolute, fixed, running and floated boxes keep the
  // rectangle they have.
  if (d->Paged && pos != P::epAbsolute && pos != P::epFixed && pos != P::epRunning &&
      s->Float() == TFloat::fNone) {
    if (body) {
      r = TRectF{MarginLeft, MarginTop, float(d->DocumentWidth) - MarginRight,
                 std::max(r.Bottom, float(d->PageHeightPixels))};
    } else if (PagedContentTop < 0) {
      // (A box that began on an earlier page is cut at the page's top instead.)
      r.Top = std::max(r.Top, d->MarginTop + d->PaddingTop);
    }
  }
  // The mask limits the highlight's alpha to at most 0x30, so the cell's text stays readable: an
  // alpha of 0xFF becomes 0x30. The highlight replaces the cell's own colour here.
  uint32_t color =
      selectedCell ? (d->Config().Binding().HighlightColor() & 0x30FFFFFFu) : s->BackgroundColor();
  std::unique_ptr<THtPath> path;
  const bool blockLike = BlockLike(this);
  {
    TSmoothingGuard smooth(c);
    if (Paints(color)) {
      THtBrush* brush = s->CreateBGColorBrush(color, s->CalculatedOpacity);
      if (brush && blockLike) {
        float rx = 0, ry = 0;
        // Clear replaces pixels and does not blend, so a translucent body colour, and any body in
        // paged output, goes on to the ordinary fills below.
        if (!d->Paged && body && AlphaOf(brush->Color()) == 0xFF) {
          c.Clear(brush->Color());
        } else if (s->BorderOneRadius(0, 0, 1000)) {
          // Square corners need no smoothing, and an unsmoothed edge stays sharp. The guard opened
          // above limits the change to this block.
          c.SetSmoothingMode(false);
          c.FillRectangle(brush, r);
        } else if (s->MaxBorderRadiusXY(rx, ry), s->BorderOneRadius(rx, ry, 1000)) {
          // Both radii are held to half of the shorter side: a box of 40 by 20 with rx 30 is drawn
          // with 10.
          const float m = std::min(r.Width(), r.Height());
          c.FillRoundRect(brush, r, std::min(rx, m / 2), std::min(ry, m / 2));
        } else {
          // Corners that differ need a real path. It is declared outside this block because the
          // gradient at the end takes it over when it exists.
          path = BorderPath(r);
          c.FillPath(brush, path.get());
        }
      } else if (brush) {
        // An inline element broken over several lines is filled once per line. LineRect counts
        // from the element's own first line, hence the index line - first.
        const int32_t first = StartLine(), last = EndLine();
        for (int32_t line = first; line <= last; ++line) {
          TRectF lr = OffsetRectF(LineRect(line - first), DI.CX, DI.CY);
          // Each edge moves in by half its border width, so the fill ends under the middle of the
          // border: with a left border of 4 it starts 2 to the right.
          if (s->BorderPresent())
            lr = TRectF{lr.Left + BorderLeft / 2, lr.Top + BorderTop / 2,
                        lr.Right - BorderRight / 2, lr.Bottom - BorderBottom / 2};
          // The brush is the surface's shared one: take it again for each line.
          brush = s->CreateBGColorBrush(color, s->CalculatedOpacity);
          if (s->BorderOneRadius(0, 0, 1000)) {
            c.SetSmoothingMode(false);
            c.FillRectangle(brush, lr);
          } else {
            std::unique_ptr<THtPath> p = BorderPath(lr);
            c.FillPath(brush, p.get());
          }
        }
      }
    }
  }
  // A selected cell without a background of its own has been painted by now and has no background
  // object to read below.
  if (!s->BackgroundPresent() || !s->HasBackgroundObject()) return;
  TElementBackground& bg = s->Background();
  // The image is drawn before background-size changes r below, so it receives the full rectangle;
  // DrawBackgroundImage applies the size itself through the measures in bg.
  if (s->Declares(TCSSProperty::cspBackgroundImage) && !bg.ImageURL.empty())
    DrawBackgroundImage(r, s, false, s->CalculatedOpacity, DI);
  float w = r.Width(), h = r.Height();
  if (s->Declares(TCSSProperty::cspBackgroundSize)) {
    // These are copies, because setting Parent on the style's own measures would leave their
    // percentage bases changed after this call.
    TMeasure sx = bg.SizeX, sy = bg.SizeY;
    sx.Parent = &InnerWidth;
    sy.Parent = &InnerHeight;
    if (!sx.GetAuto()) {
      w = float(sx.ToPixelsRounded());
      r.Right = r.Left + w;
    }
    if (!sy.GetAuto()) {
      h = float(sy.ToPixelsRounded());
      r.Bottom = r.Top + h;
    }
  }
  const TGradient& g = bg.Gradient;
  // The height test protects the divisions by h below, and written as a negation it also turns
  // away a NaN. The width has its own test at the place where it divides.
  if (!s->Declares(TCSSProperty::cspBackgroundImage) || g.Stops.empty() || !(h > 0)) return;
  const TRectF gr{r.Left, r.Top, r.Left + w, r.Top + h};
  if (!path) path = BorderPath(r);
  TSingleArray positions;
  TCardinalArray colors;
  // Stop positions are measured along the height for a plain top-to-bottom gradient, and along the
  // width for radial ones and all other directions.
  const bool down = !g.Radial && g.Direction == TGradientDirection::gsBottom;
  for (const TGradientStop& st : g.Stops) {
    colors.push_back(TElementStyle::ApplyOpacity(st.Color, s->CalculatedOpacity));
    TMeasure m = st.Position;
    float base = down ? h : w;
    m.Parent = &base;
    float at = 0;
    if (down) {
      // A stop at exactly 100% skips the pixel rounding. With h = 10.4 it would round to 10 and
      // give 10 / 10.4 = 0.96, ending the gradient short of the edge.
      at = m.MUnit() == TMeasureUnit::muPercent && m.Value() == 100 && !m.GetAuto()
               ? 1.0f
               : float(m.ToPixelsRounded()) / h;
    } else if (std::fabs(w) > 0.5f) {
      at = float(m.ToPixelsRounded()) / w;
    }
    // A stop without a position: spread evenly between its neighbours.
    if (m.GetAuto()) at = -1;
    // A value of -1 marks a stop without a position until the passes below replace it. Positions
    // and colours are pushed in step, so equal indexes belong together.
    positions.push_back(at);
  }
  // Stops without a position share the room between the given ones.
  const size_t n = positions.size();
  if (n > 0) {
    // The two ends are settled first, at 0 and 1. The loop below relies on this: each gap then has
    // a placed stop on both sides, and the search for j stops before n.
    if (positions[0] < 0) positions[0] = 0;
    if (positions[n - 1] < 0) positions[n - 1] = 1;
    for (size_t i = 1; i + 1 < n; ++i) {
      if (positions[i] >= 0) continue;
      size_t j = i;
      while (j < n && positions[j] < 0) ++j;
      // Stops i to j - 1 divide the room between a and b into j - i + 1 equal steps. For 0, -1,
      // -1, 0.9 that is i = 1, j = 3 and three steps of 0.3, giving 0.3 and 0.6.
      const float a = positions[i - 1], b = positions[j];
      for (size_t k = i; k < j; ++k)
        positions[k] = a + (b - a) * float(k - i + 1) / float(j - i + 1);
      // The loop's own increment then lands on j, which already has a position.
      i = j - 1;
    }
  }
  if (g.Radial) {
    // A radial brush counts its offsets from the outer circle in and takes its
    // colours in reverse order: the stops mirrored keep the CSS order.
    TSingleArray mirrored(positions.size());
    // Positions 0, 0.25, 1 become 0, 0.75, 1. The colours array is left in CSS order.
    for (size_t i = 0; i < positions.size(); ++i)
      mirrored[i] = 1 - positions[positions.size() - 1 - i];
    positions = std::move(mirrored);
  }
  std::unique_ptr<THtBrush> brush = d->CanvasClass()->CreateBrush(0xFF000000u);
  if (g.Radial) {
    float fw = w, fh = h;
    TMeasure mx = g.CenterX, my = g.CenterY;
    mx.Parent = &fw;
    my.Parent = &fh;
    const float cx = mx.GetAuto() ? float(RoundPx(w / 2)) : float(mx.ToPixelsRounded());
    const float cy = my.GetAuto() ? float(RoundPx(h / 2)) : float(my.ToPixelsRounded());
    // The circle reaches the corner farthest from its centre. In a box of 100 by 80 with the
    // centre at 20, 20 the distances are 80 and 60, so the radius is 100.
    const float dx = std::max(cx, w - cx), dy = std::max(cy, h - cy);
    brush->CreateRadialGradient(0, 0, gr.Left + cx, gr.Top + cy, gr.Left + cx, gr.Top + cy,
                                std::sqrt(dx * dx + dy * dy), THtMatrixData());
  } else {
    brush->CreateGradient(gr, 0xFF000000u, 0xFF000000u, g.Angle, gr);
    // The brush's rectangle is its gradient line: the CSS line of the angle over
    // the box (the box itself would run every gradient corner to corner).
    brush->GradientRect = brush->CalcGradientRect();
  }
  // This replaces the two black colours that CreateGradient was given as a start, so it has to
  // follow the creation of either kind of gradient.
  brush->SetGradientColors(positions, colors);
  if (g.Radial) brush->FillRect = r;
  c.FillPath(brush.get(), path.get());
}

// Loads the image if needed, works out its box and draws it with the opacity scaled by the
// transition progress t. During a cross-fade it first calls itself with ATransition set to draw
// Image2; that flag also rules out fading in the nested call, so the recursion is one level deep.
void TElement::DrawBackgroundImage(const TRectF& R, TBaseElementStyle* AStyle, bool ATransition,
                                   float AOpacity, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d || !AStyle || !d->ShowImages) return;
  TElementBackground& bg = AStyle->Background();
  bg.Repeat = AStyle->BackgroundRepeat();
  bg.Attachment = AStyle->BackgroundAttachment();
  THtImage* image = static_cast<THtImage*>(bg.Image);
  // ImageURL2 remembers the URL that Image was fetched for. When the two differ the held image is
  // stale and is dropped, so that the next step fetches the new one.
  if (bg.ImageURL != bg.ImageURL2) {
    image = nullptr;
    bg.Image = nullptr;
  }
  if (!image && !bg.ImageURL.empty()) {
    String url = bg.ImageURL;
    if (url.find(u':') == String::npos && !bg.BaseURL.empty()) url = CombineURL(bg.BaseURL, url);
    const bool refOnly = d->CanvasClass()->GetFlags().contains(THtCanvasFlag::hcfSupportsImageRef);
    image = d->GetImage(url, this, refOnly);
    bg.Image = image;
    // A failed load clears the URL, so later paints don't ask for it again. ImageURL2 is copied
    // after that, which keeps the two equal in both outcomes.
    if (!image) bg.ImageURL.clear();
    bg.ImageURL2 = bg.ImageURL;
  }
  if (bg.Attachment == TBackgroundAttachment::baFixed) d->HasFixedAttachment = true;
  float t = 1;
  if (AStyle->GetTransitionFloat(TCSSProperty::cspBackgroundImage, t))
    t = std::clamp(t, 0.0f, 1.0f);
  else
    t = 1;
  // Mid-transition the previous image goes first; the colour under both is
  // painted once, under it.
  const bool fading = AStyle == BaseStyle() && t != 1 && !ATransition && bg.Image2;
  if (fading) DrawBackgroundImage(R, AStyle, true, AOpacity, DI);
  // AOpacity is the element's CalculatedOpacity, its own opacity included.
  float opacity = AOpacity;
  if (ATransition) {
    image = static_cast<THtImage*>(bg.Image2);
    // The weights add up to one: at t = 0.25 the outgoing image gets 0.75 of AOpacity and the
    // incoming one 0.25.
    opacity *= 1 - t;
  } else {
    opacity *= t;
  }
  // This test comes after the nested call, so the outgoing image still fades when the new one is
  // not available.
  if (!image) return;
  TRectF box;
  const TDisplayStyle display = DisplayOf(this);
  // R already contains the draw offset, so this branch takes it as it is. The rectangles of the
  // other branches are relative to the document and are shifted by DI.
  if (this == d->Body() || this == d || Container == this) {
    box = R;
  } else if (display == D::dsInline) {
    box = OffsetRectF(LineRect(0), MarginLeft, MarginTop);
    box = OffsetRectF(box, DI.CX, DI.CY);
  } else {
    switch (AStyle->BackgroundOrigin()) {
      case TBackgroundOrigin::boContentBox:
        box = InnerRect();
        break;
      case TBackgroundOrigin::boBorderBox:
        box = BorderRect();
        break;
      default:
        box = PaddingRect();
        break;
    }
    box = OffsetRectF(box, DI.CX, DI.CY);
  }
  if (this == d->Body())
    box = TRectF{box.Left, box.Top, box.Left + float(d->DocumentWidth),
                 box.Top + float(std::max(d->DocumentHeight, d->ClientHeight))};
  // A percentage position applies to the space the image leaves free: an 80 wide image in a 200
  // wide box leaves 120, so 50% puts it at 60. An image larger than the box leaves 0, not a
  // negative space.
  TBackgroundBases bases(bg, *this, box.Width(), box.Height(),
                         std::max(0.0f, box.Width() - float(image->Width)),
                         std::max(0.0f, box.Height() - float(image->Height)));
  THtCanvas& c = d->Surface();
  TSurfaceStateGuard state(c);
  // For a fixed attachment the document's scroll offset is handed to FillImage; other images get
  // zero.
  const float ox = bg.Attachment == TBackgroundAttachment::baFixed ? d->FDocOffsetX : 0.0f;
  const float oy = bg.Attachment == TBackgroundAttachment::baFixed ? d->FDocOffsetY : 0.0f;
  const uint32_t color = AStyle->BackgroundColor();
  if (AStyle->BorderOneRadius(0, 0, 1000)) {
    c.IntersectClip(box);
    // In a cross-fade the nested call sees fading as false and lays the colour. Painting it again
    // here would cover the outgoing image.
    if (Paints(color) && !fading)
      c.FillRectangle(c.GetBrush(TElementStyle::ApplyOpacity(color, AStyle->CalculatedOpacity)),
                      box);
    c.FillImage(box, image, ox, oy, &bg, opacity, 0);
  } else {
    std::unique_ptr<THtPath> p = BorderPath(box);
    c.IntersectClip(p.get());
    if (Paints(color) && !fading)
      c.FillPath(c.GetBrush(TElementStyle::ApplyOpacity(color, AStyle->CalculatedOpacity)),
                 p.get());
    c.FillImage(box, image, ox, oy, &bg, opacity, float(AStyle->MaxBorderRadius()));
  }
  // Paged output is static, so the document is marked as holding animated images on screen alone.
  if (image->Animated && !d->Paged) d->Flags.include(TElementFlag::efHasAnimatedImages);
}

}  // namespace ht
