// What the abstract canvas draws itself from its primitives: form widgets, wavy
// lines, recorded images, tiled and background images, box and text shadows.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/meta_list.h"
#include "canvas/shadow.h"
#include "core/base/colors.h"
#include "core/base/math.h"

namespace ht {

THtShadowCache::THtShadowCache() = default;
THtShadowCache::~THtShadowCache() = default;

namespace {

// Disabled takes precedence over hover, so a hovered but disabled widget still gets the grey pen.
uint32_t WidgetPenColor(bool HOver, bool Disabled) {
  if (Disabled) return 0xFFAAAAAA;
  return HOver ? 0xFF000050 : 0xFF000000;
}

int32_t Round(double v) {
  return RoundToInt(v);
}

TRectF FromBounds(float X, float Y, float W, float H) {
  return {X, Y, X + W, Y + H};
}

}  // namespace

// The outline is inset by one pixel and the tick uses fixed pixel offsets, so the tick does not
// grow with the box. With R = (0, 0, 13, 13) the outline covers 1..12 and the tick runs (4, 5),
// (6, 8), (11, 3); its two lines must share the middle point.
void THtCanvas::DrawCheck(const TRectF& R, int32_t, bool Checked, bool, bool HOver, bool Disabled) {
  std::unique_ptr<THtPen> pen = FClass->CreatePen(0xFF000000, 1);
  pen->SetColor(WidgetPenColor(HOver, Disabled));
  DrawRectangle(pen.get(), R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2);
  if (Checked) {
    pen->SetWidth(2);
    DrawLine(pen.get(), R.Left + 4, R.Bottom - 8, R.Left + 6, R.Bottom - 5);
    DrawLine(pen.get(), R.Left + 6, R.Bottom - 5, R.Left + 11, R.Top + 3);
  }
}

void THtCanvas::DrawRadio(const TRectF& R, int32_t, bool Checked, bool, bool HOver, bool Disabled) {
  std::unique_ptr<THtPen> pen = FClass->CreatePen(0xFF000000, 1);
  std::unique_ptr<THtBrush> brush = FClass->CreateBrush(0xFF000000);
  pen->SetColor(WidgetPenColor(HOver, Disabled));
  // Circle and dot stay concentric because the dot starts 3 further in and is 6 smaller. In a
  // 13-pixel box the circle spans 0..10 and the dot 3..7, both centred on 5.
  DrawEllipse(pen.get(), R.Left, R.Top, R.Width() - 3, R.Height() - 3);
  if (Checked) FillEllipse(brush.get(), R.Left + 3, R.Top + 3, R.Width() - 9, R.Height() - 9);
}

void THtCanvas::DrawButton(const TRectF& R, int32_t, bool, bool Active, bool HOver, bool) {
  std::unique_ptr<THtPen> pen = FClass->CreatePen(Active ? 0xFF505090 : 0xFF909090, 1);
  // The colours given here are placeholders; the four stops set below replace them before the
  // brush is used.
  std::unique_ptr<THtBrush> brush = FClass->CreateGradientBrush(R, 0, 0, 1, R);
  uint32_t c1 = 0xFFEEEEEE, c2 = 0xFFDDDDDD;
  if (Active)
    c1 = 0xFFE3F9FF, c2 = 0xFFA5D0E5;
  else if (HOver)
    c1 = 0xFFE3F9FF, c2 = 0xFFBADFF0;
  // Two stops at 0.5 with different colours make a hard edge halfway, giving two flat bands
  // instead of a smooth blend. The outline is drawn after the fill so that the fill cannot cover
  // it.
  brush->SetGradientColors({0, 0.5f, 0.5f, 1}, {c1, c1, c2, c2});
  FillRoundRect(brush.get(), R, 5, 5);
  RoundRect(pen.get(), R, 5, 5);
}

void THtCanvas::DrawWavyLine(float x1, float y1, float x2, float, THtPen* Pen) {
  // (x1, y1, x2, y2): y2 is not used, the line is horizontal at y1.
  std::unique_ptr<THtPath> p = NewPath(false);
  // A zigzag with a 6-pixel period, alternating between y1 + 1 and y1 - 1. A stroke to y1 - 1 is
  // cut at x2, while a stroke back that would reach or pass x2 is dropped: from 0 to 8 the points
  // are at x = 0, 3, 6, 8, and from 0 to 10 they are at 0, 3, 6, 9.
  p->MoveTo(x1, y1 + 1);
  float x = x1;
  while (x < x2) {
    x += 3;
    p->LineTo(std::min(x, x2), y1 - 1);
    x += 3;
    if (x < x2) p->LineTo(x, y1 + 1);
  }
  DrawPath(Pen, p.get());
}

void THtCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  // Only recorded images are drawn here, by replaying their drawing commands; for an image of
  // another kind, or a null one, the call does nothing.
  if (!Image || !Image->IsMeta || !Image->Meta()) return;
  SaveState();
  try {
    // The clip must come before the translation, because R is in the caller's coordinates.
    IntersectClip(R);
    if (R.Left != 0 || R.Top != 0) TranslateTransform(R.Left, R.Top);
    // One factor taken from the widths serves both axes, so the height of R only clips: an image
    // 100 wide drawn into a width of 50 is played at 0.5. Widths equal after rounding skip the
    // scaling, and the zero test guards the division.
    if (Round(R.Width()) != Image->Width && Image->Width != 0) {
      const float s = R.Width() / float(Image->Width);
      ScaleTransform(s, s);
    }
    Image->Meta()->Play(*this, Opacity);
  } catch (...) {
    // An exception from the playback must not leave the state stack one level too deep for the
    // caller.
    RestoreState();
    throw;
  }
  RestoreState();
}

void THtCanvas::DrawTiledImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R,
                               const TPointF& Origin, bool RepeatX, bool RepeatY, float Opacity,
                               float) {
  // The negated comparisons also reject NaN sizes, which would otherwise pass into the divisions
  // below.
  if (!(TileWidth > 0) || !(TileHeight > 0)) return;
  // Tile counts come from document sizes: a tile smaller than a hundredth of a
  // pixel would make millions of draws for nothing visible.
  const double nxd = RepeatX ? std::ceil(double(R.Width()) / TileWidth) : 1;
  const double nyd = RepeatY ? std::ceil(double(R.Height()) / TileHeight) : 1;
  if (!(nxd * nyd <= 1e6)) return;
  const int32_t nx = int32_t(nxd), ny = int32_t(nyd);
  // Reduces the origin to a phase within one tile, which is then subtracted from the position of
  // the first tile. With tiles 10 wide, an origin of 25 gives 5; an origin of -3 stays -3 after
  // trunc and becomes 7 by the correction below. A direction that does not repeat is shifted by
  // its phase too.
  float px = Origin.X - float(std::trunc(double(Origin.X) / TileWidth)) * TileWidth;
  if (px < 0) px += TileWidth;
  float py = Origin.Y - float(std::trunc(double(Origin.Y) / TileHeight)) * TileHeight;
  if (py < 0) py += TileHeight;
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i)
      DrawImage(Image,
                FromBounds(R.Left + float(i) * TileWidth - px, R.Top + float(j) * TileHeight - py,
                           TileWidth, TileHeight),
                Opacity);
}

namespace {

THtFillLength FillLength(const TMeasure& M) {
  THtFillLength l;
  l.NotAuto = M.Flags.contains(TMeasureFlag::mfNotAuto);
  l.Left = M.Flags.contains(TMeasureFlag::mfLeft);
  l.Right = M.Flags.contains(TMeasureFlag::mfRight);
  l.Center = M.Flags.contains(TMeasureFlag::mfCenter);
  l.Top = M.Flags.contains(TMeasureFlag::mfTop);
  l.Bottom = M.Flags.contains(TMeasureFlag::mfBottom);
  // An auto length is never converted and stays 0, so readers must test NotAuto before they use
  // Px.
  l.Px = l.NotAuto ? M.ToPixels() : 0;
  return l;
}

}  // namespace

THtBackgroundFill BackgroundFill(const TElementBackground& Background) {
  THtBackgroundFill f;
  f.Repeat = Background.Repeat;
  f.Size = Background.Size;
  f.SizeX = FillLength(Background.SizeX);
  f.SizeY = FillLength(Background.SizeY);
  f.PosX = FillLength(Background.PositionX);
  f.PosY = FillLength(Background.PositionY);
  return f;
}

void THtCanvas::FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                          const TElementBackground* Background, float Opacity, float Radius) {
  if (!Background) return;
  FillBackgroundImage(R, Image, OriginDeltaX, OriginDeltaY, BackgroundFill(*Background), Opacity,
                      Radius);
}

// Works out the image size first, then its position, then picks one of three ways to draw. In a
// tiled direction the position becomes a phase (ox, oy); in the other it moves the edge of the
// box.
void THtCanvas::FillBackgroundImage(const TRectF& R, THtImage* Image, float OriginDeltaX,
                                    float OriginDeltaY, const THtBackgroundFill& Fill,
                                    float Opacity, float Radius) {
  // The height divides in the aspect ratio below, so empty images must leave here.
  if (!Image || Image->Width <= 0 || Image->Height <= 0) return;
  TRectF box = R;
  float w, h, ox = 0, oy = 0;
  const float W = R.Width(), H = R.Height();
  const bool coverOrContain =
      Fill.Size == TBackgroundSize::bsCover || Fill.Size == TBackgroundSize::bsContain;
  const bool repX =
      Fill.Repeat == TBackgroundRepeat::brRepeat || Fill.Repeat == TBackgroundRepeat::brRepeatX;
  const bool repY =
      Fill.Repeat == TBackgroundRepeat::brRepeat || Fill.Repeat == TBackgroundRepeat::brRepeatY;
  // The comparison asks whether the image at full box height would be wider than the box. For a
  // square image in a 200 x 100 box it is not, so contain gives 100 x 100 and cover gives 200 x
  // 200.
  if (coverOrContain) {
    const float a = float(Image->Width) / float(Image->Height);
    const bool contain = Fill.Size == TBackgroundSize::bsContain;
    if (H * a > W) {
      if (contain)
        w = W, h = W / a;
      else
        h = H, w = H * a;
    } else {
      if (contain)
        h = H, w = H * a;
      else
        w = W, h = W / a;
    }
  } else {
    w = float(Image->Width);
    h = float(Image->Height);
    // Each direction is set independently; an auto one keeps the image's own pixel size.
    if (Fill.SizeX.NotAuto) w = Fill.SizeX.Px;
    if (Fill.SizeY.NotAuto) h = Fill.SizeY.Px;
  }
  const bool tileX = !coverOrContain && repX, tileY = !coverOrContain && repY;
  if (tileX) {
    // Offsets are negated because DrawTiledImage subtracts its origin. Centring a 30-wide tile in
    // 100 gives ox = -35, hence phase 25: tiles start at -25, 5 and 35, and the one at 35..65 is
    // centred. Keywords win over a length, and Left leaves the offset at 0.
    if (Fill.PosX.Center)
      ox = -(W - w) / 2;
    else if (Fill.PosX.Right)
      ox = -(W - w);
    else if (Fill.PosX.NotAuto && !Fill.PosX.Left)
      ox = -Fill.PosX.Px;
  } else {
    // Moving only the left edge narrows the box, which does no harm: a direction that does not
    // tile draws a single tile whatever the box width.
    if (Fill.PosX.Center)
      box.Left += (W - w) / 2;
    else if (Fill.PosX.Right)
      box.Left = box.Right - w;
    else if (Fill.PosX.NotAuto && !Fill.PosX.Left)
      box.Left += Fill.PosX.Px;
  }
  if (tileY) {
    if (Fill.PosY.Center)
      oy = -(H - h) / 2;
    else if (Fill.PosY.Bottom)
      oy = -(H - h);
    else if (Fill.PosY.NotAuto && !Fill.PosY.Top)
      oy = -Fill.PosY.Px;
  } else {
    if (Fill.PosY.Center)
      box.Top += (H - h) / 2;
    else if (Fill.PosY.Bottom)
      box.Top = box.Bottom - h;
    else if (Fill.PosY.NotAuto && !Fill.PosY.Top)
      box.Top += Fill.PosY.Px;
  }
  if (coverOrContain) {
    // Cover and contain draw one image whatever the repeat mode says.
    DrawImage(Image, {box.Left, box.Top, box.Left + w, box.Top + h}, Opacity);
  } else if (Fill.Repeat == TBackgroundRepeat::brNoRepeat) {
    // The origin deltas are subtracted here directly, matching the sign they have in the tiled
    // case.
    DrawImage(Image,
              {box.Left - OriginDeltaX, box.Top - OriginDeltaY, box.Left + w - OriginDeltaX,
               box.Top + h - OriginDeltaY},
              Opacity);
  } else {
    DrawTiledImage(Image, w, h, box, {OriginDeltaX + ox, OriginDeltaY + oy}, repX, repY, Opacity,
                   Radius);
  }
}

void THtCanvas::DrawTextShadow(StringView s, const TRectF& R, const THtTextStyle& TextStyle,
                               THtFont* Font, float HOffset, float VOffset, float,
                               uint32_t ShadowColor) {
  // Only the colour differs in the copy, so spacing and the other settings keep the shadow's
  // glyphs aligned with the text. The text itself is drawn here as well, after the shadow so that
  // it lies on top; this base version does not blur.
  THtTextStyle copy = TextStyle;
  copy.Color = ShadowColor;
  DrawString(s, {R.Left + HOffset, R.Top + VOffset, R.Right + HOffset, R.Bottom + VOffset}, Font,
             copy, 1, int32_t(s.size()));
  DrawString(s, R, Font, TextStyle, 1, int32_t(s.size()));
}

namespace {

// Fills the shadow's shape (the path, the rounded box or the box) with Brush.
void FillShape(THtCanvas& C, THtBrush* Brush, THtPath* Path, const THtShadowProps& P) {
  // DrawShadow calls this both to paint the shadow and to cut the box out of it, so both uses must
  // choose the same shape.
  if (Path)
    C.FillPath(Brush, Path);
  else if (P.MaxBorderRadius > 0)
    C.FillRoundRect(Brush, P.R, P.MaxBorderRadius, P.MaxBorderRadius);
  else
    C.FillRectangle(Brush, P.R);
}

}  // namespace

// Boxes under 40,000 square pixels get a bitmap of their own, made on each call. Larger ones share
// one cached square whose corners and edges are stretched around the box, so the cost of blurring
// does not grow with the box.
void THtCanvas::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  const TRectF& R = Props.R;
  // The blur is given a margin of three times its value on each side. A blur of 4 gives b3 = 12,
  // so a 100 x 50 box has a 124 x 74 shadow rectangle SR.
  const int32_t b3 = Round(double(Props.Blur) * 3);
  const TRectF SR{R.Left + Props.HOffset - float(b3), R.Top + Props.VOffset - float(b3),
                  R.Right + Props.HOffset + float(b3), R.Bottom + Props.VOffset + float(b3)};
  // Clears the lowest alpha bit, so an alpha of 0xFF becomes 0xFE.
  const uint32_t color = Props.Color & 0xFEFFFFFF;
  // Boxes and offsets from documents: beyond a billion pixels nothing is drawn.
  for (float v : {SR.Left, SR.Top, SR.Right, SR.Bottom, Props.MaxBorderRadius, Props.Blur})
    if (!(std::fabs(v) < 1e9f)) return;
  // A shadow whose bitmap would pass the effect-bitmap limit is drawn unblurred.
  auto unblurred = [&]() {
    // The canvas is translated rather than the rectangle moved, because the shape may be a path.
    // With no bitmap to fade, the opacity goes into the brush colour.
    SaveState();
    TranslateTransform(Props.HOffset, Props.VOffset);
    FillShape(*this, GetBrush(ApplyOpacity(color, float(Props.Opacity) / 255)), Path, Props);
    RestoreState();
  };
  if (double(R.Width()) * R.Height() < 40000) {
    const int32_t bw = Round(SR.Width()), bh = Round(SR.Height());
    if (bw <= 0 || bh <= 0) return;
    if (bw > kMaxEffectBitmapSide || bh > kMaxEffectBitmapSide) return unblurred();
    // A wide blur is made at a reduced scale, so that its bitmap, and the time
    // the blur takes, stay within kMaxBlurredPixels (a blur of 1,300 px around
    // a small box took a 8,000-px square bitmap and seconds); the shadow is
    // smooth, and stretching it back loses nothing one could see.
    const double area = double(bw) * double(bh);
    // The square root is needed because k shrinks both sides: an area four times the limit gives k
    // = 0.5.
    const float k = area > kMaxBlurredPixels ? float(std::sqrt(kMaxBlurredPixels / area)) : 1.0f;
    const int32_t pw = std::max(1, Round(double(bw) * k)), ph = std::max(1, Round(double(bh) * k));
    std::unique_ptr<THtBitmap> bmp = FClass->CreateBitmap(pw, ph, true);
    if (!bmp) return;
    bmp->FillRect({0, 0, bmp->Width(), bmp->Height()}, 0);
    THtCanvasScene scene;
    scene.Init({0, 0, bmp->Width(), bmp->Height()}, bmp->Canvas());
    scene.Bitmap = bmp.get();
    std::unique_ptr<THtCanvas> c = FClass->CreateCanvas();
    c->BeginScene(scene);
    c->SaveState();
    if (k != 1) c->ScaleTransform(k, k);
    // Places the shape b3 pixels from the bitmap's left and top edges before scaling, leaving the
    // blur its margin.
    c->TranslateTransform(Props.HOffset - SR.Left, Props.VOffset - SR.Top);
    THtBrush* brush = c->GetBrush(color);
    c->SetSmoothingMode(false);
    FillShape(*c, brush, Path, Props);
    c->RestoreState();
    // The state was restored first, so this rectangle is in bitmap pixels; the radius is
    // multiplied by k to match the reduced bitmap.
    c->BlurRect({0, 0, float(bmp->Width()), float(bmp->Height())}, nullptr, Props.Blur / 2 * k);
    // Unless the background is fully opaque, the box's own area is erased from the shadow so that
    // it cannot show through. With R.Left = 10, HOffset = 5 and b3 = 6, SR.Left is 9: the shadow
    // shape starts at 6 and the hole at 1.
    if (!(Props.HasBackground && (Props.BackgroundColor >> 24) == 255)) {
      if (k != 1) c->ScaleTransform(k, k);
      c->TranslateTransform(Props.HOffset - SR.Left - Props.HOffset,
                            Props.VOffset - SR.Top - Props.VOffset * float(bmp->VerticalInverted));
      // Copy mode is essential: blending a fully transparent brush over the shadow would change
      // nothing.
      c->SetCompositingMode(false);
      brush->SetColor(0x00FFFFFF);
      if (Props.MaxBorderRadius > 0) c->SetSmoothingMode(true);
      FillShape(*c, brush, Path, Props);
    }
    c->EndScene();
    // The brush belongs to this canvas, so neither may be used past this point.
    c.reset();
    // Drawing into SR stretches a reduced bitmap back to full size.
    DrawBitmap(bmp.get(), SR, {0, 0, bmp->Width(), bmp->Height()}, float(Props.Opacity) / 255);
    return;
  }

  const float m = std::max(std::fabs(Props.HOffset), std::fabs(Props.VOffset));
  // The square needs room for the blur margins, both corners and the larger offset. Blur 4, radius
  // 5 and offsets 3 and 2 give 48 + 10 + 3 + 5 = 66. At 10 or less the corner slices computed
  // below would have no size, so the shape is drawn plainly.
  const int64_t S64 =
      4 * int64_t(b3) + RoundToInt(2 * double(Props.MaxBorderRadius)) + RoundToInt(m) + 5;
  if (S64 > kMaxEffectBitmapSide || S64 <= 10) return unblurred();
  const int32_t S = int32_t(S64);
  bool valid = false;
  if (!FShadowCache) {
    FShadowCache = std::make_unique<THtShadowCache>();
    FShadowCache->B = FClass->CreateBitmap(S, S, true);
  } else {
    const THtShadowProps& c = FShadowCache->Props;
    // The box size is left out of the comparison because one square serves boxes of different
    // sizes. S is derived from the blur, radius and offsets compared here. A newly created cache
    // keeps valid false and is rendered below.
    valid = c.Color == Props.Color && SameValueApprox(c.MaxBorderRadius, Props.MaxBorderRadius) &&
            SameValueApprox(c.HOffset, Props.HOffset) &&
            SameValueApprox(c.VOffset, Props.VOffset) && SameValueApprox(c.Blur, Props.Blur);
  }
  THtBitmap* bmp = FShadowCache->B.get();
  if (!bmp) return;
  if (!valid) {
    FShadowCache->Props = Props;
    ++FShadowCache->RenderCount;
    if (bmp->Width() != S) bmp->SetSize(S, S);
    bmp->FillRect({0, 0, bmp->Width(), bmp->Height()}, 0);
    THtCanvasScene scene;
    scene.Init({0, 0, bmp->Width(), bmp->Height()}, bmp->Canvas());
    scene.Bitmap = bmp;
    std::unique_ptr<THtCanvas> c = FClass->CreateCanvas();
    c->BeginScene(scene);
    THtBrush* brush = c->GetBrush(color);
    c->SetSmoothingMode(false);
    const float fb3 = float(b3), fS = float(S);
    auto fillSquare = [&](const TRectF& sq) {
      if (Props.MaxBorderRadius > 0)
        c->FillRoundRect(brush, sq, Props.MaxBorderRadius, Props.MaxBorderRadius);
      else
        c->FillRectangle(brush, sq);
    };
    // The inset of b3 keeps the blur inside the bitmap; for S = 66 and b3 = 12 the square covers
    // 12..54.
    fillSquare({fb3, fb3, fS - fb3, fS - fb3});
    c->BlurRect({0, 0, fS, fS}, nullptr, Props.Blur / 2);
    if (!Props.HasBackground) {
      c->SetCompositingMode(false);
      brush->SetColor(0x00FFFFFF);
      const float vi = float(bmp->VerticalInverted);
      // The hole is the same square moved back by the shadow's offset, which is where the box lies
      // relative to its shadow.
      fillSquare({fb3 - Props.HOffset, fb3 - Props.VOffset * vi, fS - fb3 - Props.HOffset,
                  fS - fb3 - Props.VOffset * vi});
    }
    c->EndScene();
  }
  // Corner slices of h leave a band of about 10 pixels between them, from which the edge strips
  // are taken: S = 66 gives h = 28, with corners at 0..28 and 38..66.
  const int32_t h = Round((double(S) - 10) / 2);
  // ho and vo cut the source in bitmap pixels, while hd and vd below are their counterparts in the
  // target and follow the canvas scale.
  const int32_t ho = Round(Props.HOffset), vo = Round(Props.VOffset);
  const THtMatrixData& cm = FCurrentMatrix;
  int32_t c, hd, vd;
  TRect D;
  const bool device = cm.Flags == THtMatrixFlag::mfIdentity ||
                      cm.Flags == THtMatrixFlag::mfTranslation ||
                      cm.Flags == THtMatrixFlag::mfScale;
  // Without rotation or skew the pieces are placed in whole device pixels, so neighbours share
  // exact edges and no seams appear. Otherwise they go through the current matrix.
  if (device) {
    c = Round(double(h) * cm.XScale());
    hd = Round(double(Props.HOffset) * cm.XScale());
    vd = Round(double(Props.VOffset) * cm.YScale());
    D = RectFRound(cm.TransformRect(SR));
    SaveState();
    // cm refers to the live matrix, so its scale and the transformed rectangle must be read before
    // this reset.
    MatrixTransform(THtMatrixData(), false);
  } else {
    c = h;
    hd = ho;
    vd = vo;
    D = RectFRound(SR);
  }
  const float fc = float(c);
  const float dl = float(D.Left), dt = float(D.Top), dr = float(D.Right), db = float(D.Bottom);
  const float dw = float(D.Width()), dh = float(D.Height());
  // Four corners, then the top, bottom, left and right edges, each edge stretched from a strip one
  // pixel thick. The centre is not drawn. Edges are thinned or widened by the offset to follow the
  // box: with h = 28 and offsets 3 and 2 at scale 1, left and right are 25 and 31 wide, top and
  // bottom 26 and 30 high.
  const struct {
    TRectF target;
    TRect source;
  } pieces[] = {
      {FromBounds(dl, dt, fc, fc), {0, 0, h, h}},
      {FromBounds(dr - fc, dt, fc, fc), {S - h, 0, S, h}},
      {FromBounds(dl, db - fc, fc, fc), {0, S - h, h, S}},
      {FromBounds(dr - fc, db - fc, fc, fc), {S - h, S - h, S, S}},
      {FromBounds(dl + fc, dt, dw - 2 * fc, fc - float(vd)), {h, 0, h + 1, h - vo}},
      {FromBounds(dl + fc, db - fc - float(vd), dw - 2 * fc, fc + float(vd)),
       {h, S - h - vo, h + 1, S}},
      {FromBounds(dl, dt + fc, fc - float(hd), dh - 2 * fc), {0, h, h - ho, h + 1}},
      {FromBounds(dr - fc - float(hd), dt + fc, fc + float(hd), dh - 2 * fc),
       {S - h - ho, h, S, h + 1}},
  };
  for (const auto& p : pieces)
    if (DocumentRectInView(p.target)) DrawBitmap(bmp, p.target, p.source, 1);
  // Pairs with the SaveState of the device branch and brings back the matrix that was reset there.
  if (device) RestoreState();
}

}  // namespace ht
