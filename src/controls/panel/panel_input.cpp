// THtPanel: mouse, wheel, keyboard and gesture input handed to the document.
//
// One table maps Qt's input: modifiers and buttons become the shift state (a
// double-click press adds ssDouble), angleDelta().y() the wheel delta, the keys
// below the panel's keys, and the pinch, pan and tap-and-hold gestures the zoom
// (259), pan (260) and long tap (264) cases.
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPanGesture>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTapAndHoldGesture>
#include <QWheelEvent>
#include <cmath>

#include "canvas/canvas.h"
#include "controls/panel/panel.h"
#include "core/base/math.h"
#include "layout/document/document.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"

namespace ht {

namespace {

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

constexpr int32_t kGestureZoom = 259, kGesturePan = 260, kGestureLongTap = 264;
constexpr int64_t kTripleClickTime = 500;  // ms after a double click

uint32_t ModifierState(Qt::KeyboardModifiers Mods) {
  uint32_t s = 0;
  if (Mods & Qt::ShiftModifier) s |= ssShift;
  if (Mods & Qt::AltModifier) s |= ssAlt;
  if (Mods & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

uint32_t ShiftState(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons) {
  uint32_t s = ModifierState(Mods);
  if (Buttons & Qt::LeftButton) s |= ssLeft;
  if (Buttons & Qt::RightButton) s |= ssRight;
  if (Buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool ToButton(Qt::MouseButton B, THtMouseButton& Out) {
  switch (B) {
    case Qt::LeftButton:
      Out = THtMouseButton::mbLeft;
      return true;
    case Qt::RightButton:
      Out = THtMouseButton::mbRight;
      return true;
    case Qt::MiddleButton:
      Out = THtMouseButton::mbMiddle;
      return true;
    default:
      return false;
  }
}

// The press and release handlers add this bit themselves, so the button that caused the event is
// in the shift state whatever Qt lists as held. A value outside the three cases adds nothing.
uint32_t ButtonState(THtMouseButton B) {
  switch (B) {
    case THtMouseButton::mbLeft:
      return ssLeft;
    case THtMouseButton::mbRight:
      return ssRight;
    case THtMouseButton::mbMiddle:
      return ssMiddle;
  }
  return 0;
}

// Sets a flag for the lifetime of the guard.
struct TDocEventGuard {
  bool& Flag;
  explicit TDocEventGuard(bool& F) : Flag(F) { Flag = true; }
  // The flag is cleared, not put back to its earlier value, so a second guard nested on the same
  // flag would end the outer one's effect early.
  ~TDocEventGuard() { Flag = false; }
};

// Callers divide by the result, so a scale of zero or less is replaced by 1.
float THtPanelSurfaceScale(const THtDocument& D) {
  const float s = D.Surface().ScaleFactor();
  return s > 0 ? s : 1.0f;
}

}  // namespace

uint32_t QtMouseShift(const QMouseEvent* Event) {
  // On a release, Qt's buttons() no longer holds the button that was let go; button() brings it
  // back into the state.
  return ShiftState(Event->modifiers(), Event->buttons() | Event->button());
}

bool THtPanel::ElementBusy() const {
  return FDoc && (FDoc->DragElement || FDoc->SizingElement);
}

// ---------------------------------------------------------------------------------
// Press, move, release

void THtPanel::mousePressEvent(QMouseEvent* Event) {
  MousePress(Event, false);
}
void THtPanel::mouseDoubleClickEvent(QMouseEvent* Event) {
  MousePress(Event, true);
}

// Shared by single and double presses. It records where and how the press began, offers it to the
// document, and passes it to the scroll area only when no element or touch selection has taken it.
// The recorded fields are set before the early return, because the move and release handlers read
// them even after a press that was not handled here.
void THtPanel::MousePress(QMouseEvent* Event, bool Double) {
  const QPointF pos = Event->position();
  MouseDownPos = pos;
  fTouchScrolled = false;
  // The release event does not say that it ends a double click, so the fact is kept here for
  // mouseReleaseEvent, which turns it into ssDouble again.
  FLastDoubleClick = Double;
  THtMouseButton button = THtMouseButton::mbLeft;
  const bool known = ToButton(Event->button(), button);
  if (!Active || !FDoc || !known) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  uint32_t shift = ShiftState(Event->modifiers(), Event->buttons()) | ButtonState(button);
  if (Double) shift |= ssDouble;
  if (FTouchEnabled) shift |= ssTouch;
  {
    TDocEventGuard inDoc(FInDocEvent);
    const float s = THtPanelSurfaceScale(*FDoc);
    // Viewport pixels become document units by dividing by the scale and then taking off the
    // document offset: x 300 at scale 1.5 with an offset of -40 gives 200 + 40 = 240.
    const int32_t px = int32_t(RoundHalfAway(pos.x() / s)) - FDoc->DocOffsetX();
    const int32_t py = int32_t(RoundHalfAway(pos.y() / s)) - FDoc->DocOffsetY();
    bool onSelection = false;
    if (FTouchEnabled && !FDoc->Selection.Empty()) {
      TElement* e = nullptr;
      int32_t cp = 0;
      FDoc->GetNearestElement(px, py, e, cp);
      onSelection = e && FDoc->Selection.PartiallyInSelection(e);
    }
    // A single left touch on an element that is already partly selected starts moving the end of
    // the selection. The document then gets only ssLeft and ssTouch, without the modifiers.
    if (onSelection && !Double && button == THtMouseButton::mbLeft) {
      TouchSelectionMode = true;
      FDoc->OnMouseDown(Round(pos.x()), Round(pos.y()), true, ssLeft | ssTouch);
    } else {
      FDoc->OnMouseDown(Round(pos.x()), Round(pos.y()), true, shift);
      // A press that took an element stops a kinetic scroll of the view.
      FScrollCalculations->UpdateSettings();
      // FDoc is tested again because the document's own mouse handling has run since the first
      // test.
      if (FDoc && (ElementBusy() || TouchSelectionMode)) {
        if (OnMouseDown) OnMouseDown(button, shift, float(pos.x()), float(pos.y()));
      } else {
        QAbstractScrollArea::mousePressEvent(Event);
      }
    }
  }
  if (OnViewportMouseDown) OnViewportMouseDown(button, shift, float(pos.x()), float(pos.y()));
  // This waits until the guard above has gone out of scope, so FInDocEvent is false again when the
  // content is rebuilt.
  if (FHTMLChanged) HTMLChanged();
  Event->accept();
}

// A move has one of three uses, tried in this order: scrolling the view by dragging, extending a
// touch selection, or an ordinary move for the document. The first two return, so the document
// sees no mouse move for them.
void THtPanel::mouseMoveEvent(QMouseEvent* Event) {
  const QPointF pos = Event->position();
  if (!FDoc || FDoc->Destroying || pos == fLastMouseMovePos) return;
  fLastMouseMovePos = pos;
  const uint32_t shift = ShiftState(Event->modifiers(), Event->buttons());
  if (OnViewportMouseMove) OnViewportMouseMove(shift, float(pos.x()), float(pos.y()));
  // The handler just called may have replaced or begun to destroy the document, so both conditions
  // are checked a second time.
  if (!FDoc || FDoc->Destroying) return;
  const bool busy = ElementBusy();
  if (!TouchSelectionMode && !busy && !ScrollLocked) QAbstractScrollArea::mouseMoveEvent(Event);
  // Drag scroll with the left button.
  if (TouchScroll && !busy && !(shift & (ssShift | ssCtrl)) && (shift & ssLeft) &&
      pos != MouseDownPos) {
    // The distance is counted from the previous step, as MouseDownPos is moved along below: a
    // press at y 200 followed by moves to 185 and 180 scrolls by 15 and then by 5. A direction
    // that is not allowed contributes 0.
    const float dx = ScrollingDirections.contains(THtScrollingDirection::hsdHorizontal)
                         ? float(Round(MouseDownPos.x() - pos.x()))
                         : 0.0f;
    const float dy = ScrollingDirections.contains(THtScrollingDirection::hsdVertical)
                         ? float(Round(MouseDownPos.y() - pos.y()))
                         : 0.0f;
    Scroll(dx, dy);
    // A step of more than one pixel on either axis marks the press as a scroll, and
    // mouseReleaseEvent then delivers no click for it.
    if (std::fabs(pos.x() - MouseDownPos.x()) > 1 || std::fabs(pos.y() - MouseDownPos.y()) > 1)
      fTouchScrolled = true;
    MouseDownPos = pos;
    return;
  }
  if (TouchSelectionMode) {
    const float s = THtPanelSurfaceScale(*FDoc);
    TElement* e = nullptr;
    int32_t cp = 0;
    // The element is looked up 30 document units above the pointer, since the 30 is taken off
    // after the scaling: y 200 at scale 2 looks at 100 - 30 = 70, before the document offset.
    FDoc->GetNearestElement(Round(pos.x() / s) - FDoc->DocOffsetX(),
                            Round(pos.y() / s - 30) - FDoc->DocOffsetY(), e, cp);
    // The cache is reset and the view repainted only when the end of the selection really moves to
    // another element or position.
    if (e && (e != FDoc->Selection.EndElement() || cp != FDoc->Selection.EndPos)) {
      FDoc->Selection.EndPos = cp;
      FDoc->Selection.SetEndElement(e);
      FDoc->ResetCache();
      viewport()->update();
    }
    return;
  }
  // During a gesture the document gets no moves, except while an element is being sized, which has
  // to follow the pointer.
  if (Active && (!fInGesture || FDoc->SizingElement) && viewport()->rect().contains(pos.toPoint()))
    FDoc->OnMouseMove(Round(pos.x()), Round(pos.y()), shift);
  // Dragging a selection above or below the view scrolls by 10 for each move event; a pointer held
  // still outside the view does not scroll on.
  if (FDoc && FDoc->EnableSelection && (shift & ssLeft)) {
    if (pos.y() > viewport()->height())
      Scroll(0, 10);
    else if (pos.y() < 0)
      Scroll(0, -10);
  }
}

// Ends what MousePress began. The document first gets the release and fills fUrlClickList, then
// the clicks are reported, and last the double and triple click selections are made.
void THtPanel::mouseReleaseEvent(QMouseEvent* Event) {
  const QPointF pos = Event->position();
  if (TouchSelectionMode && FDoc) FDoc->ResetCache();
  TouchSelectionMode = false;
  THtMouseButton button = THtMouseButton::mbLeft;
  const bool known = ToButton(Event->button(), button);
  uint32_t shift = ModifierState(Event->modifiers());
  if (FLastDoubleClick) shift |= ssDouble;
  if (known) shift |= ButtonState(button);
  // A press that turned into a scroll, or one that cannot be handled, must not click: the list is
  // emptied so that its elements are not reported by a later release.
  if (!Active || fTouchScrolled || !FDoc || FDoc->Destroying || !known) {
    QAbstractScrollArea::mouseReleaseEvent(Event);
    fLastGesture = 0;
    fUrlClickList.clear();
    return;
  }
  {
    TDocEventGuard inDoc(FInDocEvent);
    // A long tap or a pan has already had its effect, so its release is no click and only ends the
    // marker tracking. An element being dragged or sized still needs the release to finish.
    if ((fLastGesture == kGestureLongTap || fLastGesture == kGesturePan) && !ElementBusy())
      FDoc->TouchMarkerTracking = THtTouchMarkerTracking::tmNone;
    else
      FDoc->OnMouseDown(Round(pos.x()), Round(pos.y()), false, shift);
    // The clicked elements, each once, in the order the document reported them.
    while (!fUrlClickList.empty()) {
      TElement* e = fUrlClickList.front();
      if (button == THtMouseButton::mbLeft && e->Tag() == u"a" && OnUrlClick) OnUrlClick(e);
      // Every handler may change the list or destroy elements. Comparing the front pointer with e,
      // without reading through it, shows whether e is still due; if a handler emptied the list,
      // the loop ends.
      if (!fUrlClickList.empty() && fUrlClickList.front() == e &&
          button == THtMouseButton::mbLeft && OnElementClick)
        OnElementClick(e);
      if (!fUrlClickList.empty() && fUrlClickList.front() == e) DoElementClickEx(e, button, shift);
      if (!fUrlClickList.empty() && fUrlClickList.front() == e)
        fUrlClickList.erase(fUrlClickList.begin());
    }
    if (FDoc) {
      TElement* start = FDoc->Selection.StartElement();
      auto* text = dynamic_cast<TTextElement*>(start);
      const int64_t now = SW.elapsed();
      // The time is tested before it is stored, otherwise the release of a double click would
      // count as its own third click. With a double click stored at 1000 ms, a release at 1400
      // selects the paragraph and one at 1600 does not.
      if (now - DoubleClickTime <= kTripleClickTime && text) {
        SelectPara(*text);
        FDoc->Repaint();
      } else if (shift & ssDouble) {
        DoubleClickTime = now;
      }
      // The word is selected only if nothing is selected yet, so a selection made by the document
      // or by SelectPara above stays.
      if ((shift & ssDouble) && text && FDoc->Selection.Empty()) {
        SelectWordAt(*text, FDoc->Selection.StartPos);
        FDoc->Repaint();
      }
    }
    fUrlClickList.clear();
  }
  if (FHTMLChanged) HTMLChanged();
  fLastGesture = 0;
  // The drag or sizing may be over now, so kinetic scrolling is allowed again if no element is
  // busy.
  FScrollCalculations->UpdateSettings();
  QAbstractScrollArea::mouseReleaseEvent(Event);
  Event->accept();
}

bool THtPanel::viewportEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Leave:
      // A position far outside the view tells the document that the pointer is no longer over its
      // elements.
      if (FDoc && Active) FDoc->OnMouseMove(-10000, -10000, 0);
      break;
    case QEvent::ScrollPrepare:
      // Kinetic scrolling stands still while an element is dragged or sized.
      FScrollCalculations->UpdateSettings();
      if (!FScrollCalculations->TouchTracking()) {
        // QScroller starts no scroll when its prepare event is ignored. Returning true keeps the
        // event from the base class, which would accept it.
        Event->ignore();
        return true;
      }
      break;
    case QEvent::Gesture:
      HandleGesture(static_cast<QGestureEvent*>(Event));
      return true;
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

bool THtPanel::event(QEvent* Event) {
  if (Event->type() == QEvent::Gesture) {
    // Gestures can arrive at the panel itself as well as at its viewport; both ways lead to the
    // same handler.
    HandleGesture(static_cast<QGestureEvent*>(Event));
    return true;
  }
  return QAbstractScrollArea::event(Event);
}

// ---------------------------------------------------------------------------------
// Wheel and keys

void THtPanel::wheelEvent(QWheelEvent* Event) {
  Event->accept();
  if (!FDoc) return;
  const int32_t delta = Event->angleDelta().y();
  const uint32_t shift = ShiftState(Event->modifiers(), Event->buttons());
  if ((shift & ssCtrl) && AllowScaling) {
    // A purely horizontal wheel movement has no vertical delta; without this test it would count
    // as zooming out.
    if (delta == 0) return;
    // One event changes the zoom by a twentieth of its present value: 1.0 becomes 1.05 or 0.95.
    // The lower limit of 0.2 applies only when zooming out.
    float scale = FContentScale + (delta > 0 ? 1.0f : -1.0f) * FContentScale / 20;
    if (delta < 0) scale = std::max(scale, 0.2f);
    SetContentScale(scale);
    return;
  }
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(shift, delta, handled);
  if (!handled) {
    // While a smooth scroll is running, the new distance is added to its target, not to the offset
    // reached so far, so that quick wheel steps add up.
    const float from = FInSmoothScroll && FSubscribedtoAnimation ? FTargetYOffset : OffsetY;
    // A delta of 120 moves the view 40 pixels up, from 500 to 460.
    const float target = from - float(delta) / 3;
    if (!ElementBusy()) SetTargetPosition(OffsetX, target);
  }
  const QPointF p = Event->position();
  // The document hears of the wheel even when OnMouseWheel has handled it; that handler may also
  // have removed the document, hence the test.
  if (FDoc) FDoc->OnMouseWheel(shift, delta / 3, TPoint{Round(p.x()), Round(p.y())});
}

void THtPanel::keyPressEvent(QKeyEvent* Event) {
  if (fDisableKeyboard) {
    QAbstractScrollArea::keyPressEvent(Event);
    return;
  }
  const Qt::KeyboardModifiers m = Event->modifiers();
  const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
  switch (Event->key()) {
    case Qt::Key_PageUp:
      PageUp();
      break;
    case Qt::Key_PageDown:
      PageDown();
      break;
    case Qt::Key_End:
      if (ctrl) ScrollY(1073741824.0f);
      break;
    case Qt::Key_Home:
      // Scrolling by the negated offset leads back to the top: from 350 the distance is -350.
      if (ctrl) ScrollY(float(Round(-OffsetY)));
      break;
    case Qt::Key_Left:
      ScrollX(-10);
      break;
    case Qt::Key_Up:
      ScrollY(-10);
      break;
    case Qt::Key_Right:
      ScrollX(10);
      break;
    case Qt::Key_Down:
      ScrollY(10);
      break;
    case Qt::Key_Insert:
      if (ctrl) CopySelectiontoClipboard();
      break;
    case Qt::Key_C:
      if (ctrl && !alt) CopySelectiontoClipboard();
      break;
    default:
      QAbstractScrollArea::keyPressEvent(Event);
      return;
  }
  // A key with a case above is accepted even if its Ctrl test failed, so a plain End or C is not
  // passed on to the parent widget.
  Event->accept();
}

// ---------------------------------------------------------------------------------
// Gestures

void THtPanel::HandleGesture(QGestureEvent* Event) {
  QGesture* g = nullptr;
  int32_t id = 0;
  qreal scale = 1;
  // One event yields one gesture; if several are present, the pinch comes before the long tap and
  // the long tap before the pan.
  if ((g = Event->gesture(Qt::PinchGesture))) {
    id = kGestureZoom;
    scale = static_cast<QPinchGesture*>(g)->totalScaleFactor();
  } else if ((g = Event->gesture(Qt::TapAndHoldGesture))) {
    id = kGestureLongTap;
  } else if ((g = Event->gesture(Qt::PanGesture))) {
    id = kGesturePan;
  }
  if (!g) return;
  Event->accept(g);
  // Qt gives the hot spot in screen coordinates, while GestureInput expects them relative to the
  // viewport.
  GestureInput(id, g->state(), viewport()->mapFromGlobal(g->hotSpot()), scale);
  if (id == kGesturePan && FDoc && OnGesture) OnGesture(Event);
}

void THtPanel::GestureInput(int32_t Gesture, Qt::GestureState State, QPointF At,
                            qreal TotalScaleFactor) {
  const int32_t id = Gesture;
  const bool begin = State == Qt::GestureStarted;
  const bool end = State == Qt::GestureFinished || State == Qt::GestureCanceled;
  // The gesture flags are kept up to date before the document is tested, so a gesture that ends
  // without a document still releases the scroll lock.
  if (begin) {
    fInGesture = true;
    fLastGesture = id;
  }
  if (end) {
    fInGesture = false;
    ScrollLocked = false;
  }
  if (!FDoc) return;
  const QPointF at = At;
  if (id == kGestureZoom) {
    if (begin) {
      // While this is set, OnBarMoved takes no offsets from the scroll bars, so range changes
      // during the pinch cannot move the view.
      ScrollLocked = true;
      FStartScale = FContentScale;
      FStartDistance = 1;
      StartOffsetY = OffsetY;
      StartOffsetX = OffsetX;
    } else if (end) {
      ScrollLocked = false;
      // fInGesture is already false here, so UpdateContentBounds may now do the new layout for
      // AdaptiveZoom that it held back during the pinch.
      SetBars();
      FDoc->ResetCache();
      UpdateContentBounds();
      FStartDistance = 0;
    } else {
      // A zero means that no pinch has been started since the last one ended. The present zoom
      // becomes the base, and the division below stays defined.
      if (FStartDistance == 0) {
        FStartDistance = 1;
        FStartScale = FContentScale;
      }
      // Qt's total factor counts from the start of the pinch, so it multiplies the starting zoom:
      // 1.5 with a factor of 1.2 gives 1.8. Using the current zoom would compound the factor at
      // each step.
      ZoomTo(FStartScale * float(TotalScaleFactor) / FStartDistance,
             TPointF{float(at.x()), float(at.y())});
    }
  } else if (id == kGestureLongTap) {
    // The first report that finds text sets tmRight, so later reports of the same long tap do not
    // select again.
    if (FDoc->TouchMarkerTracking == THtTouchMarkerTracking::tmNone && !ElementBusy()) {
      const float s = THtPanelSurfaceScale(*FDoc);
      TElement* e = nullptr;
      int32_t cp = 0;
      FDoc->GetNearestElement(Round(at.x() / s) - FDoc->DocOffsetX(),
                              Round(at.y() / s) - FDoc->DocOffsetY(), e, cp);
      if (auto* t = dynamic_cast<TTextElement*>(e)) {
        SelectWordAt(*t, cp);
        FDoc->TouchMarkerTracking = THtTouchMarkerTracking::tmRight;
        FDoc->ResetCache();
        FDoc->Repaint();
      }
    }
  }
  // An element being sized follows the fingers as if the left button were held.
  if (FDoc->SizingElement) FDoc->OnMouseMove(Round(at.x()), Round(at.y()), ssLeft);
}

}  // namespace ht
