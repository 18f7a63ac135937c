// The document's layout pass frame and paint orchestration: view port and client
// size, the style pass when the view changes, the back buffer, the surface's
// cached picture, scenes, the blended selection outline, bitmaps.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "core/base/math.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/image_loader.h"
#include "layout/document/layout_util.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"
#include "layout/paint/paint_util.h"

namespace ht {

namespace {

// Sets a flag for the lifetime of the guard.
struct TFlagGuard {
  bool& Flag;
  explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
};

float VerticalOverlap(const TRectF& A, const TRectF& B) {
  return std::max(0.0f, std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top));
}

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Layout

// The root box's declared height: a length, or a percentage of the initial
// containing block (the view). It makes the root's height definite, so the
// body's percentage height has a base, as in a browser. Without one the root is
// as high as its content.
void ResolveRootHeight(THtDocument& Doc, float ViewHeight) {
  const TBaseElementStyle* s = Doc.BaseStyle();
  if (!s) return;
  const TMeasure h = s->Height();
  if (h.GetAuto()) return;
  float px;
  if (h.MUnit() == TMeasureUnit::muPercent)
    px = h.Value() * ViewHeight / 100;
  else if (!h.Relative())
    px = h.ToPixels();
  else
    return;
  const TBoxSizing sizing = s->BoxSizing();
  if (sizing == TBoxSizing::bsBorderbox)
    px -= Doc.InnerDeltaY() + Doc.BorderTop + Doc.BorderBottom;
  else if (sizing == TBoxSizing::bsPaddingbox)
    px -= Doc.InnerDeltaY();
  const float minH = Doc.MinHeight();
  Doc.InnerHeight = std::clamp(std::max(0.0f, px), minH, std::max(minH, Doc.MaxHeight()));
  Doc.SizeFlags.include(TCSSSizeFlag::sfFixedHeight);
  Doc.SizeFlags.include(TCSSSizeFlag::sfDefiniteHeight);
}

void THtDocument::CalcSize(int32_t AWidth, int32_t AHeight) {
  CalcSize(TRect{0, 0, AWidth, AHeight});
}

void THtDocument::CalcSize(const TRect& AViewPort) {
  if (Calculating) return;
  struct TGuard {
    THtDocument& D;
    ~TGuard() {
      D.Calculating = false;
      D.InLayout = false;
      D.FlexMeasures.clear();
    }
  } guard{*this};
  FlexMeasures.clear();
  Calculating = true;
  InLayout = true;
  GeometryChanged();
  if (DefaultFontName != FEpochFontName) {
    FEpochFontName = DefaultFontName;
    FontsChanged();
  }
  const int32_t oldWidth = DocumentWidth, oldHeight = DocumentHeight;

  Scene.ViewPort = AViewPort;
  ViewRect = RectToRectF(AViewPort);
  const int32_t dpi = FDPI > 0 ? FDPI : 96;
  if (AdaptiveZoom) {
    const double f = 96.0 / dpi;
    ViewRect.Right = float(ViewRect.Left + double(AViewPort.Width()) * f);
    ViewRect.Bottom = float(ViewRect.Top + double(AViewPort.Height()) * f);
  } else {
    ViewRect.Right = ViewRect.Left + float(AViewPort.Width()) * 96.0f / float(dpi);
    ViewRect.Bottom = ViewRect.Top + float(AViewPort.Height()) * 96.0f / float(dpi);
  }
  ClientWidth = Round(ViewRect.Width());
  ClientHeight = Round(ViewRect.Height());
  ScaledClientWidth = ClientWidth;
  ScaledClientHeight = ClientHeight;

  if (FStyles->TestMediaSets(Media, ClientWidth, DeviceWidth) || DependOnViewport)
    RecalcStyles();
  else if (Changed)
    CalcStyle();
  NeedRecalc = false;
  LayoutInvalid = false;
  NeedRepaint = true;
  {
    std::lock_guard<std::recursive_mutex> g(LayoutLock);
    if (!Paged) {
      PageWidthPixels = ClientWidth;
      PageHeightPixels = ClientHeight;
    }
    // The document is the root box: as wide as the view, as high as its content. A
    // view that zooms without reflowing (adaptive zoom) shows the root box at the
    // surface's scale, so the box is as wide as the view divided by it: zoomed out,
    // more fits a row (the print preview's pages side by side).
    float rootWidth = float(ClientWidth);
    float rootHeight = float(ClientHeight);
    if (AdaptiveZoom) {
      const float s = Surface().ScaleFactor() > 0 ? Surface().ScaleFactor() : 1.0f;
      rootWidth = std::ceil(float(ClientWidth) / s) * float(Surface().DPI) / 96.0f;
      rootHeight = float(ClientHeight) / s * float(Surface().DPI) / 96.0f;
    }
    OuterRect = TRectF{0, 0, rootWidth, 0};
    InnerWidth = rootWidth;
    InnerHeight = 0;
    CalcBoxes(nullptr);
    // The root's margins, borders and paddings come off the view's width, as a
    // page's do off the page's.
    InnerWidth = std::max(0.0f, rootWidth - OuterDeltaX() - InnerDeltaX());
    SizeFlags.include(TCSSSizeFlag::sfDefiniteWidth);
    SizeFlags.exclude(TCSSSizeFlag::sfFixedHeight);
    SizeFlags.exclude(TCSSSizeFlag::sfDefiniteHeight);
    RootHeightBase = rootHeight;
    PercentHeights = false;
    RestyledByPlace = false;
    ResolveRootHeight(*this, rootHeight);
    BeforeCalcLayout();
    // In quirks mode a root of auto height fills the view less its margins (the
    // vertical ones are known now), and the body it (see QuirksStretchHeight).
    QuirksStretch = -1;
    if (!Paged && IsQuirksMode() && !SizeFlags.contains(TCSSSizeFlag::sfDefiniteHeight) &&
        GetUserHeight() == 0) {
      QuirksStretch = std::max(0.0f, rootHeight - OuterDeltaY() - InnerDeltaY());
      InnerHeight = QuirksStretch;
      SizeFlags.include(TCSSSizeFlag::sfDefiniteHeight);
    }
    CalcLayout();
    LayoutOutOfFlowElements();
    // The content extent: every block-level box's border box in document pixels.
    float right = rootWidth, bottom = ContentHeight;
    MeasureDocumentExtent(*this, right, bottom, &ExtentBox, &ExtentContained);
    if (IndexesStale) ExtentBox = -1;
    SetExtent(right, bottom);
  }
  SizeSettled(oldWidth, oldHeight);
  // The first whole layout of the parsed page: its scripts hear that it loaded.
  if (FParsed && !FLoadAnnounced && !Destroying) {
    FLoadAnnounced = true;
    if (FScriptAdapter) {
      Calculating = false;  // the handler may lay the document out again
      InLayout = false;
      FScriptAdapter->OnLoad(this);
    }
  }
}

void THtDocument::SetExtent(float Right, float Bottom) {
  ExtentRight = Right;
  ExtentBottom = Bottom;
  DocumentWidth = int32_t(std::min(std::ceil(Right - 0.01f), 1e9f));
  DocumentHeight = int32_t(std::min(std::ceil(std::max(0.0f, Bottom) - 0.01f), 1e9f));
}

void THtDocument::SizeSettled(int32_t OldWidth, int32_t OldHeight) {
  ResetCache();
  if ((std::abs(DocumentWidth - OldWidth) > 1 || std::abs(DocumentHeight - OldHeight) > 1) &&
      !Painting && OnSizeChanged)
    OnSizeChanged(this);
}

void THtDocument::Recalc() {
  CalcSize(Scene.ViewPort);
  fCacheReady = false;
}

void THtDocument::Refresh() {
  RecalcIndexes();
  RecalcStyles();
  Recalc();
  if (NeedRecalc) Recalc();
  Repaint();
}

void THtDocument::ResetCache() {
  LayoutChanged();
  if (!FActiveSurface->Cached) return;
  fCacheReady = false;
  FActiveSurface->NeedCacheUpdate = true;
}

// ---------------------------------------------------------------------------------
// Painting

void THtDocument::Draw(void* Canvas, const TRect& DrawRect) {
  TRect clip = DrawRect;
  clip.Left = std::max(clip.Left, 0);
  clip.Top = std::max(clip.Top, 0);
  Draw(Canvas, DrawRect, clip, 0, 0, 0);
}

void THtDocument::Draw(void* Canvas, const TRect& AViewPort, const TRect& AClipRect,
                       float ADocOffsetX, float ADocOffsetY, uint64_t AWindowHandle) {
  if (Painting) {
    NeedRepaint = true;
    return;
  }
  if (Changed) CalcStyle();
  TFlagGuard painting(Painting);
  if (FActiveSurface->Paged()) DoubleBuffered = false;
  Scene.Canvas = Canvas;
  Scene.ViewPort = AViewPort;
  FDocOffsetX = ADocOffsetX;
  FDocOffsetY = ADocOffsetY;
  Scene.OffsetX = ADocOffsetX;
  Scene.OffsetY = ADocOffsetY;
  Scene.ClipRect = AClipRect;
  Scene.Window = AWindowHandle;
  Scene.Scale = FActiveSurface->ScaleFactor();
  if (FCanvasClass->GetFlags().contains(THtCanvasFlag::hcfFullRepaint) && !Paged)
    Scene.ClipRect = Scene.ViewPort;
  const int32_t dpi = FDPI > 0 ? FDPI : 96;
  ViewRect = TRectF{float(AViewPort.Left), float(AViewPort.Top),
                    float(AViewPort.Left) + float(AViewPort.Width()) * 96.0f / float(dpi),
                    float(AViewPort.Top) + float(AViewPort.Height()) * 96.0f / float(dpi)};
  ClientWidth = Round(ViewRect.Width());
  // A host's canvas is its paint's: once the paint is over nothing may draw
  // into it (a repaint asks the host to paint again).
  struct TForgetHostCanvas {
    THtDocument& D;
    ~TForgetHostCanvas() {
      if (D.Control) D.Scene.Canvas = nullptr;
    }
  } forget{*this};
  if (NeedRecalc) Recalc();
  try {
    PaintScene();
  } catch (...) {
    const IHtBinding& b = FConfig->Binding();
    const bool swallow = b.Traits().SwallowPaintFailuresWhileClosing ? b.HostClosing(Control)
                                                                     : b.HostInDesignMode(Control);
    if (!swallow) throw;
  }
}

void THtDocument::Repaint() {
  if (Painting) {
    NeedRepaint = true;
    return;
  }
  const THtImageLoader* loader = FConfig->Started() ? FConfig->Global().ImageLoader() : nullptr;
  if (!loader || !loader->Terminated()) {
    if (OnRepaint) {
      OnRepaint(this);
    } else if (!Paged && Control && FConfig->Binding().InvalidateHost(Control)) {
      // The host paints again from its own paint handler; the canvas of its
      // last paint is gone by now. (Paged output records its page anew.)
      NeedRepaint = true;
      return;
    } else {
      TFlagGuard painting(Painting);
      PaintScene();
    }
  }
  NeedRepaint = false;
}

void THtDocument::PaintScene() {
  THtCanvas& surface = *FActiveSurface;
  THtCanvasScene sc = Scene;
  ++PaintCount;
  Flags.exclude(TElementFlag::efHasAnimatedImages);
  if (BeforePaint) BeforePaint(this);
  // The scroll boxes' bars follow their boxes (also when the cached picture is
  // replayed at another scroll position).
  // The same walk places the hosted widgets over their boxes.
  UpdateScrollBarPositions();
  if (!sc.Canvas && !sc.Bitmap && !Paged) return;

  // The cached picture still shows this scroll position: replay it.
  if (!Paged && surface.Cached && fCacheReady &&
      (CacheCoversDocument || Round(FDocOffsetY) == CachedScrollOffsetY)) {
    CachedScrollOffsetX = Round(FDocOffsetX);
    CachedScrollOffsetY = Round(FDocOffsetY);
    surface.CachedDraw(sc.Canvas, RectToRectF(sc.ViewPort), FDocOffsetX, FDocOffsetY,
                       DefaultBackgroundColor, sc.Scale);
    NeedRepaint = false;
    return;
  }

  const TRect clip = sc.ClipRect;
  const int32_t w = Round(double(clip.Width()) * surface.ScreenScale);
  const int32_t h = Round(double(clip.Height()) * surface.ScreenScale);
  if (w <= 0 || h <= 0) return;
  NeedRepaint = false;
  FSelectionRects.clear();
  // The touch handles show where this paint draws them.
  Selection.LeftShown = Selection.RightShown = false;

  void* target = sc.Canvas;
  const bool buffered = DoubleBuffered && !Paged;
  if (buffered) {
    if (!B)
      B = FCanvasClass->CreateBitmap(w, h, false);
    else if (B->Width() != w || B->Height() != h)
      B->SetSize(w, h);
    if (Transparent) B->FillRect(TRect{0, 0, w, h}, 0);
    sc.Canvas = B->Canvas();
    sc.Bitmap = B.get();
  }

  const float savedScale = sc.Scale;
  const float savedOffsetX = FDocOffsetX, savedOffsetY = FDocOffsetY;
  TRect targetRect = clip;
  const bool intoCache = !Paged && surface.Cached;
  if (intoCache) {
    if (Round(FDocOffsetY) != CachedScrollOffsetY) {
      CachedScrollOffsetX = Round(FDocOffsetX);
      CachedScrollOffsetY = Round(FDocOffsetY);
      targetRect = TRect{0, 0, Round(double(DocumentWidth) * savedScale),
                         Round(double(DocumentHeight) * savedScale)};
      CacheCoversDocument = true;
    } else {
      CacheCoversDocument = false;
      targetRect = TRect{0, Round(-double(FDocOffsetY) * savedScale), DocumentWidth,
                         Round(double(DocumentHeight) - double(FDocOffsetY) * savedScale)};
    }
    FDocOffsetX = 0;
    FDocOffsetY = 0;
    sc.ClipRect = targetRect;
    sc.Scale = 1.0f;
  } else if (buffered) {
    const auto shift = [&clip](TRect& r) {
      r = TRect{r.Left - clip.Left, r.Top - clip.Top, r.Right - clip.Left, r.Bottom - clip.Top};
    };
    shift(sc.ViewPort);
    shift(sc.ClipRect);
  }
  sc.OffsetX = FDocOffsetX;
  sc.OffsetY = FDocOffsetY;
  sc.EditorMode = EditorMode;

  if (BeforeBeginScene) BeforeBeginScene(this, sc);
  surface.BeginScene(sc);
  try {
    // A fit-in-one-page print draws its page's larger layout at its zoom.
    if (Paged && FitScale != 1.0f) surface.ScaleTransform(FitScale, FitScale);
    if (!Transparent && !Paged && !Flags.contains(TElementFlag::efHasBackground) &&
        !BodyClearsView())
      surface.Clear(DefaultBackgroundColor);
    if (Paged) {
      DrawFootNotes();
      DrawRunningElements();
      FootNoteHeight = 0;
    }
    DrawTree(surface);
    if (BlendedSelection) DrawBlendedSelection();
    DrawOverlays(surface);
    surface.BeforeEndScene();
    if (BeforeEndScene) BeforeEndScene(this, surface.Scene);
  } catch (...) {
    surface.EndScene();
    throw;
  }
  surface.EndScene();
  fCacheReady = true;

  if (buffered) {
    B->DrawOnCanvas(target, RectToRectF(targetRect), 255, Transparent);
  } else if (intoCache) {
    FDocOffsetX = savedOffsetX;
    FDocOffsetY = savedOffsetY;
    surface.CachedDraw(target, RectToRectF(Scene.ViewPort), FDocOffsetX, FDocOffsetY,
                       DefaultBackgroundColor, savedScale);
  }
  HasAnimatedImages = Flags.contains(TElementFlag::efHasAnimatedImages);
  if (HasAnimatedImages && !SubscribedtoAnimation) SubscribetoAnimation();
}

void THtDocument::RawPaint(THtCanvas& ASurface, const THtCanvasScene& AScene) {
  ++PaintCount;
  Scene = AScene;
  THtCanvas* own = FActiveSurface;
  struct TRestore {
    THtCanvas*& Active;
    THtCanvas* Own;
    ~TRestore() { Active = Own; }
  } restore{FActiveSurface, own};
  FActiveSurface = &ASurface;
  Flags.exclude(TElementFlag::efHasAnimatedImages);
  if (BeforePaint) BeforePaint(this);
  NeedRepaint = false;
  const TRect& vp = AScene.ViewPort;
  const int32_t w = Round(double(vp.Width()) * ASurface.ScreenScale);
  const int32_t h = Round(double(vp.Height()) * ASurface.ScreenScale);
  if (w <= 0 || h <= 0) return;
  FSelectionRects.clear();
  const float scale = ASurface.ScaleFactor() > 0 ? ASurface.ScaleFactor() : 1.0f;
  ASurface.SaveState();
  THtMatrixData m;
  m.Translate(float(vp.Left), float(vp.Top));
  ASurface.MatrixTransform(m, true);
  const TRect oldClip = ASurface.ClipRect();
  ASurface.SetClipRect(vp);
  // The view port is in device pixels; the clip is in the document's, as drawing is.
  ASurface.IntersectClip(TRectF{0, 0, float(vp.Width()) / scale, float(vp.Height()) / scale});
  struct TRestoreClip {
    THtCanvas& S;
    TRect Clip;
    ~TRestoreClip() {
      S.SetClipRect(Clip);
      S.RestoreState();
    }
  } restoreClip{ASurface, oldClip};
  // The background clears the view only: a scene placed away from the
  // canvas's origin (one item of a list) leaves the rest of the canvas alone.
  if (!DoubleBuffered && !Transparent && !Paged && !Flags.contains(TElementFlag::efHasBackground) &&
      !BodyClearsView())
    ASurface.Clear(DefaultBackgroundColor);
  DrawTree(ASurface);
}

bool THtDocument::BodyClearsView() const {
  // An opaque body background clears the whole view itself (on screen).
  const TBaseElementStyle* s = BodyElement ? BodyElement->BaseStyle() : nullptr;
  return s && !Paged && BodyElement->Flags.contains(TElementFlag::efHasBackground) &&
         s->BackgroundPresent() && (s->BackgroundColor() >> 24) == 0xFF &&
         s->Visibility == TCSSVisibility::cvVisible && s->Opacity() == 1 && Opacity == 1;
}

namespace {

// The tree's coordinates on a surface while it lives: document coordinates
// shifted by the scroll offset; the surface's state comes back after.
struct TTreeCoordinates {
  THtCanvas& S;
  TTreeCoordinates(THtCanvas& ASurface, float OffsetX, float OffsetY) : S(ASurface) {
    S.SaveState();
    if (OffsetX != 0 || OffsetY != 0) S.TranslateTransform(OffsetX, OffsetY);
  }
  ~TTreeCoordinates() { S.RestoreState(); }
  TTreeCoordinates(const TTreeCoordinates&) = delete;
  TTreeCoordinates& operator=(const TTreeCoordinates&) = delete;
};

}  // namespace

void THtDocument::DrawTree(THtCanvas& ASurface) {
  // Fixed boxes take the scroll shift back in their position offset.
  const TTreeCoordinates tree(ASurface, FDocOffsetX, FDocOffsetY);
  THtDrawInfo di;
  TElement::Draw(SelfFlow.get(), di);
}

void THtDocument::DrawOverlays(THtCanvas& ASurface) {
  const bool sizing = !Paged && SizingElement &&
                      (SizingElement->Flags.contains(TElementFlag::efHSizeTracking) ||
                       SizingElement->Flags.contains(TElementFlag::efVSizeTracking));
  const bool markers = TouchEnabled && !Selection.Empty();
  if (!sizing && !markers) return;
  const TTreeCoordinates tree(ASurface, FDocOffsetX, FDocOffsetY);
  if (sizing) DrawResizeHint();
  DrawTouchMarkers();
}

void THtDocument::DrawTouchMarkers() {
  if (!TouchEnabled || Selection.Empty()) return;
  // The caret rectangle before the position: 10 wide, the font size high.
  const auto marker = [](TElement* E, int32_t Pos, bool IsLeft, bool Magnifier) {
    auto* t = dynamic_cast<TTextElement*>(E);
    if (!t || t->LineBlocks.Count() == 0) return;
    const TPointF p = t->CharPoint(Pos, false);
    if (p.X < 0 && p.Y < 0) return;
    const TBaseElementStyle* s = RunStyle(t);
    const float h = s ? s->IntFontSize : 0;
    t->DrawSelectionMarker(TRectF{p.X, p.Y, p.X + 10, p.Y + h}, IsLeft, Magnifier);
  };
  marker(Selection.RealStartElement(), Selection.RealStartPos(), true,
         TouchMarkerTracking == THtTouchMarkerTracking::tmLeft);
  marker(Selection.RealEndElement(), Selection.RealEndPos(), false,
         TouchMarkerTracking == THtTouchMarkerTracking::tmRight);
}

std::unique_ptr<THtBitmap> THtDocument::AsBitmap(const TRect& RSource, const TRect& RDest,
                                                 float AScale) {
  std::unique_ptr<THtBitmap> bmp = FCanvasClass->CreateBitmap(RDest.Right, RDest.Bottom, false);
  FActiveSurface->SetScaleFactor(AScale);
  SetDPI(Round(double(AScale) * 96.0));
  // The picture is the caller's: the scene keeps the canvas it had, not the
  // picture's, which goes with it.
  void* const oldBitmap = Scene.Bitmap;
  void* const oldCanvas = Scene.Canvas;
  struct TRestore {
    THtCanvasScene& S;
    void* Bitmap;
    void* Canvas;
    ~TRestore() {
      S.Bitmap = Bitmap;
      S.Canvas = Canvas;
    }
  } restore{Scene, oldBitmap, oldCanvas};
  Scene.Bitmap = bmp.get();
  Draw(bmp->Canvas(), RSource);
  return bmp;
}

// ---------------------------------------------------------------------------------
// Selection outline

void THtDocument::AddSelectionRect(const TRectF& R) {
  std::vector<TRectF>& l = FSelectionRects;
  if (!l.empty()) {
    const TRectF& last = l.back();
    if (R.Left >= last.Right && VerticalOverlap(R, last) > 0) {
      l.push_back(R);
      return;
    }
    if (last.Left >= R.Right && VerticalOverlap(R, last) > 0) {
      l.insert(l.end() - 1, R);
      return;
    }
  }
  size_t at = l.size();
  while (at > 0 && l[at - 1].Top > R.Top) --at;
  l.insert(l.begin() + ptrdiff_t(at), R);
}

void BuildBlendedSelectionPath(std::vector<TRectF> Rects, THtPath& Path) {
  if (Rects.empty()) return;
  // The pieces of one line become one rectangle.
  std::vector<TRectF>& rs = Rects;
  for (size_t i = 0; i < rs.size(); ++i) {
    TRectF& r = rs[i];
    while (i + 1 < rs.size()) {
      const TRectF& s = rs[i + 1];
      if (!(s.Left >= r.Left && VerticalOverlap(r, s) > std::max(r.Height(), s.Height()) / 2))
        break;
      r.Right = std::max(r.Right, s.Right);
      r.Top = std::min(r.Top, s.Top);
      r.Bottom = std::max(r.Bottom, s.Bottom);
      rs.erase(rs.begin() + ptrdiff_t(i + 1));
    }
  }
  Path.SetFillModeWinding(true);
  TPointF at{rs[0].Left, rs[0].Top};
  Path.MoveTo(at.X, at.Y);
  // A corner where the outline already stands adds no segment.
  const auto to = [&](float X, float Y) {
    if (X == at.X && Y == at.Y) return;
    at = TPointF{X, Y};
    Path.LineTo(X, Y);
  };
  // Down the right edges, stepping in or out at every line.
  to(rs[0].Right, rs[0].Top);
  to(rs[0].Right, rs[0].Bottom);
  for (size_t i = 1; i < rs.size(); ++i) {
    const TRectF &c = rs[i], &p = rs[i - 1];
    if (c.Right != p.Right) {
      if (c.Top > p.Bottom) to(p.Right, c.Top);
      if (p.Bottom > c.Top) {
        if (p.Right > c.Right) {
          const float x = std::max(c.Right, p.Left);
          to(x, p.Bottom);
          to(x, c.Top);
        } else {
          to(p.Left, p.Bottom);
          to(p.Left, p.Top);
          to(p.Right, p.Top);
          to(p.Right, c.Top);
        }
      }
      to(c.Right, c.Top);
    }
    to(c.Right, c.Bottom);
  }
  // Along the last line's bottom and back up the left edges.
  const TRectF* p = &rs.back();
  to(p->Left, p->Bottom);
  to(p->Left, p->Top);
  for (size_t i = rs.size() - 1; i-- > 0;) {
    const TRectF& c = rs[i];
    if (c.Bottom > p->Bottom) continue;
    if (c.Left != p->Left) {
      if (c.Bottom <= p->Top) to(p->Left, c.Bottom);
      if (c.Bottom > p->Top) {
        if (p->Left >= c.Left) {
          const float y = std::max(c.Top, p->Top), x = std::min(c.Right, p->Left);
          to(p->Left, y);
          to(x, y);
          to(x, c.Bottom);
        } else {
          to(c.Left, p->Top);
        }
      }
      to(c.Left, c.Bottom);
    }
    to(c.Left, c.Top);
    p = &c;
  }
  Path.CloseFigure();
}

void THtDocument::DrawBlendedSelection() {
  if (FSelectionRects.empty()) return;
  THtCanvas& surface = *FActiveSurface;
  std::unique_ptr<THtPath> path = surface.NewPath();
  BuildBlendedSelectionPath(FSelectionRects, *path);
  // The wxWidgets role takes the colours from the highlight; the main role has
  // its own fixed blue.
  uint32_t fill = 0x40536DA5u, line = 0xFF536DA5u;
  if (FConfig->Binding().Traits().BlendedSelectionFromHighlight) {
    const uint32_t h = FConfig->Binding().HighlightColor();
    fill = (h & 0x00FFFFFFu) | 0x40000000u;
    line = h | 0xFF000000u;
  }
  // The selection's edges stand on whole pixels; the guard gives smoothing back
  // to whatever draws next.
  TSmoothingGuard smoothing(surface);
  surface.SetSmoothingMode(false);
  std::unique_ptr<THtBrush> brush = FCanvasClass->CreateBrush(fill);
  std::unique_ptr<THtPen> pen = FCanvasClass->CreatePen(line, 1.0f);
  surface.FillPath(brush.get(), path.get());
  surface.DrawPath(pen.get(), path.get());
}

}  // namespace ht
