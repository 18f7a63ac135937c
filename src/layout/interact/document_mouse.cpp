// The document's mouse input as the host delivers it, in view-port pixels:
// presses and releases, moves and the wheel. They become hit tests, hover,
// the press and release of the element chain under the pointer, clicks, the
// cursor, selection by mouse and by the touch markers, dragging with its
// enter and leave events, and interactive sizing. The element events queued
// on the way are dispatched at the end of each step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/base/math.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using EF = TElementFlag;
using TM = THtTouchMarkerTracking;

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

// Within a step only the outermost entry point frees what the step released
// (an entry point may run inside another, or inside a handler).
struct TMouseStep {
  THtDocument& D;
  explicit TMouseStep(THtDocument& ADoc) : D(ADoc) { ++D.MouseStepDepth; }
  ~TMouseStep() {
    if (--D.MouseStepDepth == 0) D.FreeReleasedElements();
  }
  TMouseStep(const TMouseStep&) = delete;
  TMouseStep& operator=(const TMouseStep&) = delete;
};

bool Tracking(const TElement* E) {
  return E && (E->Flags.contains(EF::efHSizeTracking) || E->Flags.contains(EF::efVSizeTracking));
}

bool Inside(const TElement* E, const TElement* Ancestor) {
  for (; E; E = E->Parent())
    if (E == Ancestor) return true;
  return false;
}

// The caret position in the text run B nearest to the document point (the run's
// rectangle is in the content box of the element whose flow holds it).
int32_t CaretInRun(const TTextElement& T, THtLineBlock* B, float X, float Y) {
  for (const TElement* c = T.Parent(); c; c = c->Parent())
    if (c->SelfFlow) {
      X -= c->GetRealLeft() + c->OuterRect.Left + c->LeftDelta();
      Y -= c->GetRealTop() + c->OuterRect.Top + c->TopDelta();
      break;
    }
  return T.NearestSpace(X, Y, B);
}

// The text run of Target's content under the document point, or null.
THtLineBlock* TextRunAt(TElement* Target, float X, float Y) {
  THtDrawInfo di;
  di.CX = Target->GetRealLeft();
  di.CY = Target->GetRealTop();
  THtLineBlock* b = nullptr;
  Target->GetLineBlockAt(X, Y, u"", u"", b, di);
  return b && b->IsText() && dynamic_cast<TTextElement*>(b->E) ? b : nullptr;
}

// The text of the target under the document point and the caret position
// there; false when the target shows no text there.
bool TargetTextAt(TElement* Target, int32_t X, int32_t Y, TElement*& E, int32_t& Pos) {
  THtLineBlock* b = Target ? TextRunAt(Target, float(X), float(Y)) : nullptr;
  if (!b) return false;
  E = b->E;
  Pos = CaretInRun(static_cast<TTextElement&>(*b->E), b, float(X), float(Y));
  return true;
}

// Where a selection by mouse starts at the document point: the text of the
// target there, else the nearest element. False when there is none.
bool SelectionStartAt(THtDocument& D, TElement* Target, int32_t X, int32_t Y, TElement*& E,
                      int32_t& Pos) {
  E = nullptr;
  Pos = 0;
  if (TargetTextAt(Target, X, Y, E, Pos)) return true;
  D.GetNearestElement(X, Y, E, Pos);
  return E != nullptr;
}

// Where a selection by mouse ends at the document point: as its start, but a
// miss at or below 90 % of the document's height takes the document's last
// node, and html and body never end a selection.
bool SelectionEndAt(THtDocument& D, TElement* Target, int32_t X, int32_t Y, TElement*& E,
                    int32_t& Pos) {
  E = nullptr;
  Pos = 0;
  if (TargetTextAt(Target, X, Y, E, Pos)) return true;
  D.GetNearestElement(X, Y, E, Pos);
  const float height = std::max(D.InnerHeight, float(D.DocumentHeight));
  if (!E && float(Y) >= 0.9f * height)
    if (auto* last = dynamic_cast<TElement*>(D.Last()); last && last != &D) {
      E = last;
      Pos = last->IsText() ? last->LastChar() + 1 : 1;
    }
  if (E && (E->Tag() == u"html" || E->Tag() == u"body")) E = nullptr;
  return E != nullptr;
}

// The point lies in the selection: the element there is selected and, at an
// end of the selection, the position lies inside it.
bool PointInSelection(THtDocument& D, int32_t X, int32_t Y) {
  TDocSelection& s = D.Selection;
  if (s.Empty()) return false;
  TElement* e = nullptr;
  int32_t pos = 0;
  D.GetNearestElement(X, Y, e, pos);
  if (!e || !s.InSelection(e)) return false;
  if (e == s.RealStartElement() && e->IsText() && pos < s.RealStartPos()) return false;
  if (e == s.RealEndElement() && e->IsText() && pos > s.RealEndPos()) return false;
  return true;
}

// A drag abandoned without a release (a move without the button): the element
// is no longer dragged and stands where it was.
void AbandonDrag(THtDocument& D) {
  TElement* e = D.DragElement;
  D.DragElement = nullptr;
  D.DragOverElements.clear();
  if (!e) return;
  const bool moved = e->Flags.contains(EF::efDragMoved);
  e->Flags.exclude(EF::efDrag);
  e->Flags.exclude(EF::efDragMoved);
  D.DragX = D.DragY = 0;
  if (moved) D.NeedRepaint = true;
}

// The mouse event of a press, release or move at the view-port point.
void FillEvent(THtDocument& D, int32_t X, int32_t Y) {
  THtMouseEvent& ev = D.Event;
  ev.ClientX = X;
  ev.ClientY = Y;
  const TPointF p = D.ViewporttoDocument(TPointF{float(X), float(Y)});
  ev.PageX = float(Round(p.X));
  ev.PageY = float(Round(p.Y));
  ev.Stopped = false;
  ev.Target = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Coordinates and lookups

TPointF THtDocument::ViewporttoDocument(const TPointF& P) const {
  const float s = Surface().ScaleFactor() > 0 ? Surface().ScaleFactor() : 1.0f;
  return TPointF{P.X / s - FDocOffsetX, P.Y / s - FDocOffsetY};
}

TPointF THtDocument::DocumenttoViewport(const TPointF& P) const {
  const float s = Surface().ScaleFactor() > 0 ? Surface().ScaleFactor() : 1.0f;
  return TPointF{(P.X + FDocOffsetX) * s, (P.Y + FDocOffsetY) * s};
}

TElement* THtDocument::GetElementAt(int32_t X, int32_t Y, StringView ATag, StringView AStyleClass) {
  const TPointF p = ViewporttoDocument(TPointF{float(X), float(Y)});
  THtLineBlock* b = nullptr;
  GetLineBlockAt(p.X, p.Y, ATag, AStyleClass, b);
  return b ? b->E : nullptr;
}

std::shared_ptr<IHtNodeList> THtDocument::ElementsFromPoint(float x, float y) {
  std::shared_ptr<THtNodeList> list = THtNodeList::NewQueryList();
  const TPointF p = ViewporttoDocument(TPointF{x, y});
  std::vector<TElement*> under;
  CollectElementsAt(float(Round(p.X)), float(Round(p.Y)), INT32_MIN, false, under, THtDrawInfo{});
  const auto layer = [](const TElement* E) {
    const TBaseElementStyle* s = E->BaseStyle();
    return s ? s->ZIndex : 0;
  };
  // The layers in use, the topmost first; in each the elements as collected.
  std::vector<int32_t> levels = ZIndexes();
  for (const TElement* e : under) levels.push_back(layer(e));
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  for (auto z = levels.rbegin(); z != levels.rend(); ++z)
    for (TElement* e : under)
      if (!e->IsText() && !e->Tag().empty() && layer(e) == *z &&
          e->BaseStyle()->PointerEvents() != TCSSPointerEvents::peNone)
        list->Add(e);
  return list;
}

// ---------------------------------------------------------------------------------
// Press and release

void THtDocument::OnMouseDown(int32_t X, int32_t Y, bool Down, uint32_t Shift) {
  TMouseStep step(*this);
  Changed = false;
  bool ignore = false;
  if (Down) ActiveTable = nullptr;
  FillEvent(*this, X, Y);
  const int32_t px = int32_t(Event.PageX), py = int32_t(Event.PageY);
  const bool left = (Shift & ssLeft) != 0;
  bool scrolled = false;
  if (Down) {
    TouchMarkerTracking = TM::tmNone;
    MouseDownOffset = TPoint{Round(FDocOffsetX), Round(FDocOffsetY)};
  } else {
    scrolled = std::fabs(FDocOffsetX - float(MouseDownOffset.X)) > 5 ||
               std::fabs(FDocOffsetY - float(MouseDownOffset.Y)) > 5;
  }

  // A press on a touch marker grabs it: it becomes the moving end.
  if (Down && left && TouchEnabled) {
    bool atStart = false;
    if (Selection.AtPoint(px, py, atStart)) {
      if (Selection.Inverted() != atStart) Selection.Invert();
      TouchMarkerTracking = atStart ? TM::tmLeft : TM::tmRight;
      return;
    }
  }
  if (Down && left && !(Shift & ssShift) && !(Shift & ssTouch)) Selection.Clear();

  if (!Down) {
    if (TouchEnabled) {
      if (TouchMarkerTracking != TM::tmNone) {
        TouchMarkerTracking = TM::tmNone;
        NeedRepaint = true;
      } else if (!scrolled && !(Shift & ssDouble) && !PointInSelection(*this, px, py)) {
        Selection.Clear();
      }
    }
    if (TElement* drag = DragElement; drag && drag->Flags.contains(EF::efDragMoved)) {
      drag->EndDrag(Event.PageX, Event.PageY);
      if (!DragOverElements.empty()) {
        std::vector<TElement*> over;
        over.swap(DragOverElements);
        Event.Target = over.front();
        for (TElement* e : over) e->RunEvent(u"dragleave");
      }
      ignore = true;
    }
    DragElement = nullptr;
    if (SizingElement) {
      TElementWatch sized(*this, SizingElement);
      sized.E->EndSizing();
      sized.E->ApplyUserSize();
      // The user size is spent: a later sizing starts from nothing.
      SizingUserWidth = SizingUserHeight = 0;
      if (sized.E && OnElementResizeEnd) OnElementResizeEnd(sized.E);
      if (sized.E) sized.E->RunImmediateEvent(u"resizeend");
      SizingElement = nullptr;
      NeedRecalc = true;
      NeedRepaint = true;
    }
    // The release goes to the element that received the press.
    Event.Target = MouseDownElement;
    MouseDownElement = nullptr;
  } else {
    OnMouseMove(X, Y, Shift);
    MouseDownElement = Event.Target;
    if (SizingElement) SizingElement->DoMouseDown(Event.PageX, Event.PageY, true, ignore, Shift);
  }

  // The press or release of the target and each ancestor up to the document.
  {
    TElementWatch e(*this, Event.Target);
    while (e.E) {
      e.E->DoMouseDown(Event.PageX, Event.PageY, Down, ignore, Shift);
      if (e.E) e.E = e.E->Parent();
    }
  }
  ProcessElementEvents();

  if (Down && left && !Selection.StartElement() && EnableSelection && !SizingElement &&
      !DragElement) {
    TElement* e = nullptr;
    int32_t pos = 0;
    if (SelectionStartAt(*this, Event.Target, px, py, e, pos)) {
      Selection.StartPos = pos;
      Selection.SetStartElement(e);
    }
  }
  if (!Down) CropMode = false;

  if (Changed) {
    CalcStyle();
    if (NeedRecalc || NeedRepaint) {
      fCacheReady = false;
      if (NeedRecalc) Recalc();
      Repaint();
    }
  } else if (NeedRepaint) {
    Repaint();
  }
}

// ---------------------------------------------------------------------------------
// Moves

namespace {

// The document's part of a move of the dragged element: the element's step,
// then the enter and leave events of the elements under the pointer.
void DragStep(THtDocument& D, uint32_t State) {
  THtMouseEvent& Event = D.Event;
  std::vector<TElement*>& DragOverElements = D.DragOverElements;
  TElement* drag = D.DragElement;
  drag->DragMove(Event.PageX, Event.PageY, State);
  if (!drag->Flags.contains(EF::efDragMoved) || !D.EnsureScriptAdapter()) return;
  std::shared_ptr<IHtNodeList> under =
      D.ElementsFromPoint(float(Event.ClientX), float(Event.ClientY));
  TElement* over = nullptr;
  for (THtNode* n : *under)
    if (auto* e = static_cast<TElement*>(n); !Inside(e, drag)) {
      over = e;
      break;
    }
  if (!over) return;
  // Each element newly under the pointer and its ancestors get "dragenter"
  // (with it as the target); the old chain's rest gets "dragleave".
  std::vector<TElement*> old = DragOverElements;
  for (TElement* e = over; e; e = e->Parent()) {
    if (auto it = std::find(old.begin(), old.end(), e); it != old.end()) {
      old.erase(it);
      continue;
    }
    Event.Target = e;
    for (TElement* a = e; a; a = a->Parent()) a->RunEvent(u"dragenter");
  }
  if (!old.empty()) {
    Event.Target = old.front();
    for (TElement* a = old.front(); a; a = a->Parent()) a->RunEvent(u"dragleave");
  }
  DragOverElements.clear();
  for (TElement* e = over; e; e = e->Parent()) DragOverElements.push_back(e);
}

}  // namespace

void THtDocument::OnMouseMove(int32_t X, int32_t Y, uint32_t State) {
  if (!Flags.contains(EF::efDrawn)) return;
  TMouseStep step(*this);
  if (Changed) RecalcStyles();
  if (LayoutInvalid || NeedRecalc) Recalc();
  const bool left = (State & ssLeft) != 0;
  if (!left) {
    SizingElement = nullptr;
    ActiveResizeHandle = 0;
    SizingUserWidth = SizingUserHeight = 0;
    AbandonDrag(*this);
  }
  Cursor = X < 0 || Y < 0 ? THtCursor::hcDefault : DefaultCursor;
  try {
    FillEvent(*this, X, Y);
    const int32_t px = int32_t(Event.PageX), py = int32_t(Event.PageY);

    // Selection by mouse: the end follows the pointer while the button is held.
    const bool selecting = !(State & ssTouch) || TouchMarkerTracking != TM::tmNone;
    const bool extend = selecting && EnableSelection && left;
    TElementWatch savedEnd(*this, Selection.EndElement());
    const int32_t savedPos = Selection.EndPos;
    if (extend) Selection.SetEndElement(nullptr);
    // Where no new end was found the old one stays.
    const auto keepEnd = [&] {
      if (!extend || Selection.EndElement() || !savedEnd.E) return;
      Selection.EndPos = savedPos;
      Selection.SetEndElement(savedEnd.E);
    };

    if (DragElement) {
      DragStep(*this, State);
      keepEnd();
    } else if (Tracking(SizingElement)) {
      TElementWatch sized(*this, SizingElement);
      sized.E->SizeMove(Event.PageX, Event.PageY);
      if (sized.E && !sized.E->IsReplacedElement()) {
        Recalc();
        NeedRecalc = false;
      }
      if (sized.E) sized.E->RunImmediateEvent(u"resize");
      keepEnd();
      Repaint();
      return;
    } else {
      TElement* target = HitTestPoint(Event.PageX, Event.PageY, State);
      UpdateHover(target, State);
      // The innermost element with a CSS cursor sets it (a resize edge wins).
      for (TElement* e = target; e && (Cursor == THtCursor::hcDefault || Cursor == DefaultCursor);
           e = e->Parent())
        if (const TBaseElementStyle* s = e->BaseStyle(); s && s->Cursor() != TCSSCursor::ecAuto) {
          Cursor = CSSCursorToCursor(s->Cursor());
          break;
        }
      if (extend && !Selection.EndElement()) {
        TElement* e = nullptr;
        int32_t pos = 0;
        if (SelectionEndAt(*this, Event.Target, px, py, e, pos)) {
          Selection.EndPos = pos;
          Selection.SetEndElement(e);
        }
      }
      keepEnd();
      if (Selection.EndElement() != savedEnd.E || Selection.EndPos != savedPos) NeedRepaint = true;
    }

    if (!Tracking(SizingElement)) Changed = false;
    ProcessElementEvents();
    if (!Changed) {
      if (LayoutInvalid || NeedRecalc) Recalc();
      if (NeedRepaint) {
        ResetCache();
        Repaint();
      }
    } else {
      CalcStyle();
      if (NeedRecalc || NeedRepaint) {
        if (NeedRecalc) Recalc();
        Repaint();
      }
    }
    if (NeedRepaint) Repaint();
    if (SizingElement && ActiveResizeHandle != 0) Cursor = SizeHandleCursor(ActiveResizeHandle);
    // The host's cursor changes only when it differs: a framework that pushes
    // cursors (PushCursor) would stack one per move otherwise.
    if (Control && (CursorHost != Control || HostCursor != Cursor)) {
      CursorHost = Control;
      HostCursor = Cursor;
      Config().Binding().SetCursor(Control, Cursor);
    }
  } catch (...) {
    // The state reached so far stays.
  }
}

// ---------------------------------------------------------------------------------
// The wheel

void THtDocument::OnMouseWheel(uint32_t Shift, int32_t WheelDelta, TPoint MousePos) {
  TMouseStep step(*this);
  const TPointF p = ViewporttoDocument(TPointF{float(MousePos.X), float(MousePos.Y)});
  Event.PageX = float(RoundHalfAway(p.X));
  Event.PageY = float(RoundHalfAway(p.Y));
  Event.Stopped = false;
  MouseWheel(Shift, WheelDelta, TPointF{Event.PageX, Event.PageY});
  ProcessElementEvents();
  if (NeedRepaint) Repaint();
}

}  // namespace ht
