// THtScrollCalculations: the kinetic (inertial) scrolling of a panel.
//
// Qt's QScroller on the panel's viewport does the physics (deceleration,
// overshoot); this class is the panel's handle on it. Its settings follow the
// panel: while the panel's document drags or sizes an element, touch tracking
// is off, so that the drag moves the element and not the view. The scroller asks
// for its settings with a scroll-prepare event at the start of every touch; the
// panel answers it through UpdateSettings and ignores the event when tracking
// is off.
#pragma once

#include <functional>

class QScroller;
class QWidget;

namespace ht {

class THtPanel;

class THtScrollCalculations {
 public:
  explicit THtScrollCalculations(THtPanel& AOwner);
  virtual ~THtScrollCalculations();
  THtScrollCalculations(const THtScrollCalculations&) = delete;
  THtScrollCalculations& operator=(const THtScrollCalculations&) = delete;

  THtPanel& Owner() const { return FOwner; }
  // Qt's scroller of the owner's viewport.
  QScroller* Scroller() const;

  // A kinetic scroll begins or ends (the scroller leaves or reaches its
  // inactive state). They do what the scroller itself does; a derived class may
  // add to them.
  virtual void DoStart();
  virtual void DoStop();
  // Stops a kinetic scroll in flight.
  void Stop();
  // A kinetic scroll (pressed, dragging or gliding) is in flight.
  bool Animating() const;

  // Touch tracking: a touch drag may scroll the view.
  bool TouchTracking() const { return FTouchTracking; }
  void SetTouchTracking(bool Value);
  // Takes the settings from the owner: touch tracking is off while its document
  // drags or sizes an element (a scroll in flight then stops).
  void UpdateSettings();

  // Starts and stops counted by DoStart and DoStop (for observers and tests).
  int32_t Starts() const { return FStarts; }
  int32_t Stops() const { return FStops; }

 private:
  void StateChanged(int State);
  THtPanel& FOwner;
  QWidget* FTarget;
  bool FTouchTracking = true;
  bool FRunning = false;
  int32_t FStarts = 0, FStops = 0;
};

}  // namespace ht
