// The left mouse button: a press places the caret at the point, a drag grows
// the document's selection with the caret at its moving end, a release reads
// the format at the caret. The panel below does the hit testing and the drag
// selection itself.
#include <QMouseEvent>

#include "editor/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

uint32_t MouseShiftState(const QMouseEvent& E) {
  uint32_t s = 0;
  const Qt::KeyboardModifiers m = E.modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if ((E.buttons() | E.button()) & Qt::LeftButton) s |= ssLeft;
  if ((E.buttons() | E.button()) & Qt::RightButton) s |= ssRight;
  if ((E.buttons() | E.button()) & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

}  // namespace

void THtmlEditor::mousePressEvent(QMouseEvent* Event) {
  if (RouteToContextToolbar(*Event)) return;
  MouseDown(*Event, false);
}

void THtmlEditor::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (RouteToContextToolbar(*Event)) return;
  MouseDown(*Event, true);
}

void THtmlEditor::MouseDown(QMouseEvent& Event, bool Double) {
  uint32_t shift = MouseShiftState(Event);
  if (Double) shift |= ssDouble;
  fLastShiftState = shift;
  // A click while another control has the focus after a toolbar changed the
  // pending format only takes the focus: the caret and the format stay.
  if (!hasFocus() && TextStyle.fStyleChanged) {
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    Event.accept();
    return;
  }
  FinalizeEditing();
  const bool wasFocused = hasFocus();
  if (Double)
    THtPanel::mouseDoubleClickEvent(&Event);
  else
    THtPanel::mousePressEvent(&Event);
  THtDocument* d = Doc();
  const QPointF pos = Event.position();
  if (d && Event.button() == Qt::LeftButton && !d->SizingElement &&
      !Double && !FTouchEnabled) {
    // The press began a selection at the point: the caret joins it there.
    TElement* se = d->Selection.StartElement();
    const int32_t sp = d->Selection.StartPos;
    SetCarettoPoint(float(pos.x()), float(pos.y()));
    if (se && d->Selection.StartElement() == nullptr && (shift & ssShift) == 0) {
      d->Selection.SetStartElement(se);
      d->Selection.StartPos = sp;
    }
    MovePlatformCaret();
  }
  if (!d) return;
  if (!wasFocused) {
    d->Selection.Clear();
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  }
}

void THtmlEditor::mouseMoveEvent(QMouseEvent* Event) {
  if (RouteToContextToolbar(*Event)) return;
  const uint32_t keep = fLastShiftState & ssDouble;
  fLastShiftState = MouseShiftState(*Event) | keep;
  THtDocument* d = Doc();
  if (d) d->DefaultCursor = fTableDrawMode ? THtCursor::hcCrosshair : DefaultCursor;
  THtPanel::mouseMoveEvent(Event);
  d = Doc();
  if (!d || !(fLastShiftState & ssLeft) || (fLastShiftState & ssDouble)) return;
  if (d->DragElement || d->SizingElement || FTouchEnabled) return;
  TDocSelection& sel = d->Selection;
  TElement* end = sel.EndElement();
  if (!end || !sel.StartElement()) return;
  // The caret follows the growing end; the selection stays as the drag made it.
  TElement* s0 = sel.StartElement();
  const int32_t p0 = sel.StartPos, p1 = sel.EndPos;
  DisableCaret();
  try {
    if (end->IsText() && !end->Content().empty()) {
      int32_t at = p1;
      if (IsEmptyBlockText(end)) at = end->FirstChar();
      CarettoElement(end, std::max(1, at), true, false);
    } else if (!end->IsText()) {
      const TPointF P = d->ViewporttoDocument(TPointF{float(Event->position().x()),
                                                      float(Event->position().y())});
      if (THtLineBlock* lb = end->GetNearestLineBlockAt(P.X, P.Y); lb && lb->E)
        CarettoElement(lb->E, lb, P.X, P.Y, true);
    }
  } catch (...) {
    fCaretDisabled = false;
    throw;
  }
  fCaretDisabled = false;
  if (sel.StartElement() != s0 || sel.EndElement() != end) {
    sel.SetStartElement(s0);
    sel.StartPos = p0;
    sel.SetEndElement(end);
    sel.EndPos = p1;
  }
  RecalcCaretPoint();
  viewport()->update();
}

void THtmlEditor::mouseReleaseEvent(QMouseEvent* Event) {
  if (RouteToContextToolbar(*Event)) return;
  uint32_t shift = MouseShiftState(*Event) | (fLastShiftState & ssDouble);
  fLastShiftState = shift;
  THtDocument* d = Doc();
  if (!d) {
    THtPanel::mouseReleaseEvent(Event);
    return;
  }
  if (d->SizingElement && d->SizingElement->Tag() == u"table")
    DocChanged(d->SizingElement, THtEditorOperation::eopOther, true);
  THtPanel::mouseReleaseEvent(Event);
  d = Doc();
  if (!d) return;
  TDocSelection& sel = d->Selection;
  // A selection that ends on a line break right after text ends after the text.
  if (!sel.Empty()) {
    TElement* re = sel.RealEndElement();
    if (re && re->IsText() && static_cast<TTextElement*>(re)->IsForcedBreak()) {
      TElement* pe = re->PreviousElement();
      if (pe && pe->IsText() && !static_cast<TTextElement*>(pe)->IsForcedBreak()) {
        if (sel.Inverted()) {
          sel.SetStartElement(pe);
          sel.StartPos = pe->LastChar() + 1;
        } else {
          sel.SetEndElement(pe);
          sel.EndPos = pe->LastChar() + 1;
        }
      }
    }
  }
  fTableDrawMode = false;
  ApplyFormatPainter();
  if (fCurrent) {
    TextStyle.Assign(fCurrent);
    LastStyle.Assign(fCurrent);
    DoCaretMoved();
  }
}

}  // namespace ht
