// THtScrollCalculations (declared in panel.h): the panel's handle on Qt's kinetic scroller.
#include <QScroller>

#include "controls/panel/panel.h"

namespace ht {

THtScrollCalculations::THtScrollCalculations(THtPanel& AOwner)
    : FOwner(AOwner), FTarget(AOwner.viewport()) {
  QScroller::grabGesture(FTarget, QScroller::TouchGesture);
  // The lambda holds this object, but the connection lives as long as the panel and the scroller,
  // so the destructor has to cut it.
  QObject::connect(QScroller::scroller(FTarget), &QScroller::stateChanged, &FOwner,
                   [this](QScroller::State S) { StateChanged(int(S)); });
}

THtScrollCalculations::~THtScrollCalculations() {
  // QScroller::scroller creates a scroller where none exists; asking hasScroller first avoids
  // making one just to disconnect it.
  if (QScroller::hasScroller(FTarget))
    QObject::disconnect(QScroller::scroller(FTarget), &QScroller::stateChanged, &FOwner, nullptr);
}

QScroller* THtScrollCalculations::Scroller() const {
  return QScroller::scroller(FTarget);
}

void THtScrollCalculations::DoStart() {
  ++FStarts;
}

void THtScrollCalculations::DoStop() {
  ++FStops;
}

void THtScrollCalculations::Stop() {
  if (QScroller::hasScroller(FTarget)) QScroller::scroller(FTarget)->stop();
}

bool THtScrollCalculations::Animating() const {
  return QScroller::hasScroller(FTarget) &&
         QScroller::scroller(FTarget)->state() != QScroller::Inactive;
}

void THtScrollCalculations::SetTouchTracking(bool Value) {
  if (FTouchTracking == Value) return;
  FTouchTracking = Value;
  // Turning tracking off also halts a scroll already under way; turning it on starts nothing.
  if (!Value) Stop();
}

void THtScrollCalculations::UpdateSettings() {
  const THtDocument* d = FOwner.Doc();
  SetTouchTracking(!(d && (d->DragElement || d->SizingElement)));
}

void THtScrollCalculations::StateChanged(int State) {
  const bool running = State != int(QScroller::Inactive);
  // Changes between the active states are ignored, so Inactive, Pressed, Dragging, Scrolling,
  // Inactive counts as one start and one stop.
  if (running == FRunning) return;
  FRunning = running;
  if (running)
    DoStart();
  else
    DoStop();
}

}  // namespace ht
