// THtPanel: the view over the document: content bounds and scroll bars,
// painting, the paint timer of a smooth scroll and what a new zoom does to the
// widget (the offsets and their arithmetic: panel_core.cpp).
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "controls/panel/panel.h"
#include "core/base/math.h"

namespace ht {

namespace {

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Sizes

// ---------------------------------------------------------------------------------
// Content bounds and the scroll bars

void THtPanel::UpdateContentBounds() {
  if (!FDoc) return;
  const float w = float(viewport()->width());
  const float full = float(width());
  if (full != fLastFullWidth || w != fLastClientWidth ||
      (AdaptiveZoom && !fInGesture && FContentScale != fLastScale)) {
    FDoc->Surface().SetScaleFactor(FContentScale);
    fLastFullWidth = full;
    fLastClientWidth = w;
    fLastScale = FContentScale;
    FDoc->ClientWidth = Round(w);
    FDoc->ResetCache();
    fInRecalc = true;
    try {
      FDoc->CalcSize(TRect{0, 0, int32_t(w), ViewportHeight()});
    } catch (...) {
      // The flag must be cleared on failure too, or the panel would seem to be in a layout from
      // then on.
      fInRecalc = false;
      throw;
    }
    fInRecalc = false;
  }
  DocOffsetsChanged();
  // The range of the bars: the content less the view.
  const int contentW = std::max(0, Round(double(FDoc->DocumentWidth) * FContentScale) - 1);
  const int contentH = ScaledDocumentHeight() + VirtualKeyboardOffset;
  // Setting a range can make Qt move the bar's value and signal it; the flag makes OnBarMoved
  // ignore that.
  FSettingBars = true;
  horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
  FSettingBars = false;
  // Content that got shorter (or narrower) leaves no offset past its end: the
  // view would show nothing of it.
  const float maxX = float(horizontalScrollBar()->maximum());
  const float maxY = float(verticalScrollBar()->maximum());
  // The bars' own correction was ignored above, so the offsets are limited here: with 900 of
  // content in a view of 600, an offset of 450 becomes 300.
  if (OffsetX > maxX || OffsetY > maxY || OffsetX < 0 || OffsetY < 0) {
    OffsetX = std::clamp(OffsetX, 0.0f, maxX);
    OffsetY = std::clamp(OffsetY, 0.0f, maxY);
    SetBars();
  }
}

void THtPanel::SetBars() {
  OffsetsMoved();
  DocOffsetsChanged();
}

void THtPanel::OffsetsMoved() {
  // The bars hold whole numbers. Without the flag the rounded value would come back through
  // OnBarMoved and turn an offset of 10.4 into 10.
  FSettingBars = true;
  horizontalScrollBar()->setValue(Round(OffsetX));
  verticalScrollBar()->setValue(Round(OffsetY));
  FSettingBars = false;
}

void THtPanel::OnBarMoved(bool Vertical, int Value) {
  if (FSettingBars) return;
  // A locked view or a direction that is not allowed keeps its offset, but the scroll event and
  // the repaint still follow.
  if (!ScrollLocked) {
    if (Vertical && ScrollingDirections.contains(THtScrollingDirection::hsdVertical))
      OffsetY = float(Value);
    if (!Vertical && ScrollingDirections.contains(THtScrollingDirection::hsdHorizontal))
      OffsetX = float(Value);
  }
  if (FDoc && !FDoc->Destroying) {
    DocOffsetsChanged();
    FDoc->RunImmediateEvent(u"scroll");
  }
  viewport()->update();
}

void THtPanel::scrollContentsBy(int, int) {
  // The document is drawn at the offsets; nothing is moved.
  viewport()->update();
}

void THtPanel::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // setFixedHeight below can bring another resize event before it returns; FInResize keeps that
  // one from starting the same calculation again.
  if (FDoc && !FInResize) {
    FDoc->NeedRecalc = true;
    if (const QScreen* s = screen()) FDoc->DeviceWidth = s->geometry().width();
    FDoc->ClientWidth = viewport()->width();
    if (FAutoHeight) {
      FInResize = true;
      // The layout width is in document units: a view of 900 at scale 1.5 is laid out 600 wide.
      // The resulting height goes back to pixels and is rounded up, so 333 gives 499.5 and then
      // 500.
      FDoc->CalcSize(Round(double(viewport()->width()) / FContentScale), ViewportHeight());
      const int h = int(std::ceil(double(FDoc->DocumentHeight) * FContentScale));
      if (h != height()) setFixedHeight(h);
      FInResize = false;
    }
  }
  UpdateContentBounds();
}

void THtPanel::showEvent(QShowEvent* Event) {
  QAbstractScrollArea::showEvent(Event);
  // The panel's "loaded" moment: the first document is built.
  if (!FDoc) HTMLChanged();
}

// ---------------------------------------------------------------------------------
// Painting

void THtPanel::paintEvent(QPaintEvent*) {
  QElapsedTimer clock;
  clock.start();
  QPainter p(viewport());
  const int w = viewport()->width(), h = viewport()->height();
  if (!FDoc || FDoc->Destroying) {
    p.fillRect(0, 0, w, h, QColor::fromRgba(FBackground));
    return;
  }
  if (FScreenshotMode && FScreenshot) {
    p.drawImage(QRect(0, 0, w, h), *FScreenshot);
    return;
  }
  // The range follows the content both ways: grown, and shrunk below the offset.
  if (verticalScrollBar()->maximum() + h < ScaledDocumentHeight() + VirtualKeyboardOffset ||
      OffsetY > float(std::max(0, ScaledDocumentHeight() + VirtualKeyboardOffset - h)) ||
      FDoc->NeedRecalc)
    UpdateContentBounds();
  // Offsets snapped to device pixels.
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  // At a ratio of 1.25 an offset of 10.5 is 13.125 device pixels, which becomes 13 and so 10.4.
  OffsetX = float(RoundHalfEven(double(OffsetX) * dpr) / dpr);
  OffsetY = float(RoundHalfEven(double(OffsetY) * dpr) / dpr);
  THtCanvas& surface = FDoc->Surface();
  // The distance since the last paint has a meaning only if the surface scale has not changed:
  // from 100 to 140 is 40, while after a change of scale 0 is passed.
  if (surface.ScaleFactor() == FLastPaintScale) {
    FDoc->Scene.ScrollX = OffsetX - FLastPaintX;
    FDoc->Scene.ScrollY = OffsetY - FLastPaintY;
  } else {
    FDoc->Scene.ScrollX = 0;
    FDoc->Scene.ScrollY = 0;
  }
  FLastPaintX = OffsetX;
  FLastPaintY = OffsetY;
  FLastPaintScale = surface.ScaleFactor();
  const TRect vp{0, 0, w, h};
  p.save();
  // The destructor resets the scene and the painter on every way out, also when drawing throws. It
  // is declared after the painter and therefore destroyed before it, while the painter is still
  // usable.
  struct TRestore {
    QPainter& P;
    THtDocument& D;
    int32_t Height;
    ~TRestore() {
      D.Scene.ViewPort.Bottom = Height + D.Scene.ViewPort.Top;
      D.Scene.ScrollX = 0;
      D.Scene.ScrollY = 0;
      P.restore();
    }
  } restore{p, *FDoc, ViewportHeight()};
  p.setClipRect(0, 0, w, h);
  surface.SetScaleFactor(FContentScale);
  FDoc->Opacity = PaintOpacity();
  try {
    DrawDocument(p, vp, OffsetX, OffsetY);
  } catch (...) {
    // A failed paint leaves the view as it is; the next one tries again.
  }
  LastPaintTime = clock.elapsed();
}

void THtPanel::DrawDocument(QPainter& P, const TRect& ViewPort, float AOffsetX, float AOffsetY) {
  // Offsets are pixels, but the document is moved in its own units and the other way: 300 at scale
  // 1.5 becomes -200.
  FDoc->Draw(&P, ViewPort, ViewPort, -AOffsetX / FContentScale, -AOffsetY / FContentScale, 0);
}

// ---------------------------------------------------------------------------------
// Scrolling

// ---------------------------------------------------------------------------------
// Smooth scrolling

void THtPanel::EnsurePaintTimer() {
  // The timer is made once and belongs to the panel as its Qt child, so it is not deleted by hand.
  if (FPaintTimer) return;
  FPaintTimer = new QTimer(this);
  connect(FPaintTimer, &QTimer::timeout, this, [this] { DoPaintTimer(); });
}

void THtPanel::StartSmoothScroll() {
  EnsurePaintTimer();
  // The interval is set at every start because StopSmoothScroll may have left the timer running at
  // 200 ms.
  FPaintTimer->setInterval(5);
  FPaintTimer->start();
  THtPanelCore::StartSmoothScroll();
}

void THtPanel::StopSmoothScroll() {
  THtPanelCore::StopSmoothScroll();
  if (!FPaintTimer) return;
  // Images still being loaded may need a repaint, so the timer goes on at a slower pace;
  // DoPaintTimer stops it once they are finished.
  if (FDoc && (!FDoc->AllImagesLoaded() || FDoc->LazyImageLoading))
    FPaintTimer->setInterval(200);
  else
    FPaintTimer->stop();
}

void THtPanel::DoPaintTimer() {
  if (!FDoc) {
    if (FPaintTimer) FPaintTimer->stop();
    return;
  }
  // A step of the smooth scroll uses up this tick; the repaint and stop tests wait for a tick
  // without one.
  if (SmoothScrollStep()) return;
  if (FDoc->NeedRepaint) viewport()->update();
  if (FDoc->AllImagesLoaded() && !FDoc->LazyImageLoading && !FInSmoothScroll) FPaintTimer->stop();
}

// ---------------------------------------------------------------------------------
// Zoom

void THtPanel::ContentScaleChanged() {
  // The new range has to be in place before SetBars, because a scroll bar cuts a value to the
  // range it has at that moment.
  UpdateContentBounds();
  SetBars();
  if (FAutoHeight) {
    FDoc->CalcSize(Round(double(viewport()->width()) / FContentScale), ViewportHeight());
    setFixedHeight(int(std::ceil(double(FDoc->DocumentHeight) * FContentScale)));
  }
}

}  // namespace ht
