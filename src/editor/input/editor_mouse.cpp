// The left mouse button: a press places the caret at the point, a drag grows
// the document's selection with the caret at its moving end, a release reads
// the format at the caret. The panel below does the hit testing and the drag
// selection itself.
#include <QMouseEvent>
#include <cmath>

#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/text_element.h"
#include "layout/tables/table_element.h"

namespace ht {

namespace {

// The platform's gesture numbers: zoom, pan and long tap.
constexpr int32_t kGestureZoomId = 259, kGesturePanId = 260, kGestureLongTapId = 264;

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
  // The document forgets the hovered table on a press; a release on its
  // insertion mark still wants it.
  TElement* markTable = Doc() ? Doc()->ActiveTable : nullptr;
  if (Double)
    THtPanel::mouseDoubleClickEvent(&Event);
  else
    THtPanel::mousePressEvent(&Event);
  THtDocument* d = Doc();
  if (d && markTable && !d->ActiveTable) d->ActiveTable = markTable;
  const QPointF pos = Event.position();
  // The panel marks every press with the touch bit while touch input is on.
  const bool touchPress = FTouchEnabled;
  if (d && Event.button() == Qt::LeftButton && !d->SizingElement && !InTouchSelection() &&
      !Double && !touchPress) {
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
  // A double click on a formula opens the formula editor on it.
  if (d && Double) {
    TElement* s = d->Selection.StartElement();
    if (s && s->Tag() == u"math")
      ShowMathEditor(s);
    else if (d->DragElement && d->DragElement->Tag() == u"math")
      ShowMathEditor(d->DragElement);
    d = Doc();
  }
  if (!d) return;
  if (!wasFocused) {
    d->Selection.Clear();
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  }
  if (fTableDrawMode && Event.button() == Qt::LeftButton) StartTableDrawing(pos);
}

void THtmlEditor::StartTableDrawing(QPointF At) {
  THtDocument* d = Doc();
  DefaultCursor = THtCursor::hcText;
  d->DefaultCursor = THtCursor::hcText;
  const String attributes = std::move(AddTableAttributes);
  AddTableAttributes.clear();
  fTableDrawElement = AddTable(NewTableCols, NewTableRows, attributes, u"&nbsp;", 0);
  d = Doc();
  if (!d || !fTableDrawElement) {
    fTableDrawElement = nullptr;
    fTableDrawMode = false;
    return;
  }
  // The new table is sized from its bottom right corner as the mouse moves on
  // (whatever its CSS resize says: the user is drawing it).
  (void)At;
  d->SizingElement = fTableDrawElement;
  fTableDrawElement->Flags.include(TElementFlag::efHSizeTracking);
  fTableDrawElement->Flags.include(TElementFlag::efVSizeTracking);
  d->ActiveResizeHandle = 8;
}

void THtmlEditor::mouseMoveEvent(QMouseEvent* Event) {
  if (RouteToContextToolbar(*Event)) return;
  const uint32_t keep = fLastShiftState & ssDouble;
  fLastShiftState = MouseShiftState(*Event) | keep;
  THtDocument* d = Doc();
  // The selection toolbar fades as the pointer goes away from it.
  if (SelectionToolbar && SelectionToolbar->Showing()) {
    const QPoint g = Event->globalPosition().toPoint();
    SelectionToolbar->UpdateState(g.x(), g.y(), d ? float(d->DPI()) / 96.0f : 1.0f);
  }
  if (d) d->DefaultCursor = fTableDrawMode ? THtCursor::hcCrosshair : DefaultCursor;
  THtPanel::mouseMoveEvent(Event);
  d = Doc();
  // The table whose row or column insertion mark is under the pointer.
  if (d && !(fLastShiftState & (ssLeft | ssRight))) {
    auto* t = dynamic_cast<TTableElement*>(d->Event.Target);
    d->ActiveTable = t && (t->AddRowMark >= 0 || t->AddColMark >= 0) ? t : nullptr;
  }
  if (!d || !(fLastShiftState & ssLeft) || (fLastShiftState & ssDouble)) return;
  if (fTableDrawMode && fTableDrawElement) {
    RelayoutDocument();
    viewport()->update();
    return;
  }
  if (d->DragElement) {
    FillEmptyCellAt(Event->position());
    return;
  }
  if (d->SizingElement || FTouchEnabled) return;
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
  // Under touch input the caret goes to the finger on release, not on press
  // (a long tap, a pinch or a pan placed nothing).
  const int32_t gesture = LastGesture();
  if (Event->button() == Qt::LeftButton && !d->SizingElement && !d->DragElement &&
      !InTouchSelection() && !(shift & ssDouble) && FTouchEnabled && gesture != kGestureZoomId &&
      gesture != kGesturePanId && gesture != kGestureLongTapId) {
    if (!hasFocus() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    SetCarettoPoint(float(Event->position().x()), float(Event->position().y()));
    MovePlatformCaret();
  }
  // A drawn table takes the size the drag gave it (its columns are free).
  TElement* drawn = fTableDrawMode && fTableDrawElement == d->SizingElement ? fTableDrawElement
                                                                          : nullptr;
  const int32_t drawnW = d->SizingUserWidth, drawnH = d->SizingUserHeight;
  THtPanel::mouseReleaseEvent(Event);
  d = Doc();
  if (!d) return;
  if (drawn && fTableDrawElement == drawn) {
    String css;
    if (drawnW > 0) css += u"width:" + IntToStr(drawnW) + u"px;";
    if (drawnH > 0) css += u"height:" + IntToStr(drawnH) + u"px;";
    if (!css.empty()) {
      drawn->AddCSS(css, true, 0);
      RelayoutDocument();
      viewport()->update();
    }
  }
  TDocSelection& sel = d->Selection;
  // A click on a footnote edits its text.
  {
    TElement* P = sel.StartElement();
    if (P && P->IsText()) P = P->Parent();
    if (TElement* note = FootnoteAt(P); note && Event->button() == Qt::LeftButton) {
      EditFootnote(note);
      d = Doc();
      if (!d) return;
    }
  }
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
  fTableDrawElement = nullptr;
  InsertAtTableMark();
  if (fCurrent) {
    TextStyle.Assign(fCurrent);
    LastStyle.Assign(fCurrent);
    DoCaretMoved();
  }
  const bool toolbar = HasOption(THtEditorOption::eoSelectionToolbar) && CanEdit();
  if (sel.Empty()) {
    // A picture clicked: its toolbar beside it (a new one).
    if (toolbar && fCurrent && fCurrent->IsReplacedElement() && fCurrent->Tag() != u"math") {
      SelectionToolbar.reset();
      ShowPictureToolbar(fCurrent);
    } else if (!(shift & ssDouble)) {
      // A click in a misspelt word offers its corrections; a double click
      // selects the word (or opens a formula) instead.
      ShowSpellcheckerSuggestions();
    }
    return;
  }
  ApplyFormatPainter();
  if (toolbar) {
    SelectionToolbar.reset();
    ShowSelectionToolbar(int32_t(Event->position().x()), int32_t(Event->position().y()), 1);
  }
}

void THtmlEditor::InsertAtTableMark() {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return;
  auto* t = dynamic_cast<TTableElement*>(d->ActiveTable);
  d->ActiveTable = nullptr;
  if (!t || (t->AddRowMark < 0 && t->AddColMark < 0)) return;
  DocChanged(t, THtEditorOperation::eopOther, true);
  if (t->AddRowMark >= 0)
    t->InsertRow(t->AddRowMark, u"\u00A0");
  else
    t->InsertCol(t->AddColMark, u"\u00A0", u"100");
  t->AddRowMark = t->AddColMark = -1;
  Refresh(true);
  SetModified(true);
}

void THtmlEditor::FillEmptyCellAt(QPointF At) {
  THtDocument* d = Doc();
  if (!d) return;
  const TPointF P = d->ViewporttoDocument(TPointF{float(At.x()), float(At.y())});
  TElement* e = nullptr;
  int32_t cp = 0;
  d->GetNearestElement(int32_t(std::lround(P.X)), int32_t(std::lround(P.Y)), e, cp);
  for (TElement* c = e; c; c = c->Parent())
    if (TagIn(c, {u"td", u"th"})) {
      // An empty cell gets a line to drop into.
      if (c->Count() == 0) c->Add(d->CreateTextNode(u"\u00A0").release());
      break;
    }
}

void THtmlEditor::GestureInput(int32_t Gesture, Qt::GestureState State, QPointF At,
                               qreal TotalScaleFactor) {
  THtPanel::GestureInput(Gesture, State, At, TotalScaleFactor);
  THtDocument* d = Doc();
  if (!d || Gesture != kGestureLongTapId || d->Selection.Empty()) return;
  // The panel selected the word under the finger: the caret goes to its start.
  TElement* e = d->Selection.RealStartElement();
  if (!e) return;
  CarettoElement(e, e->IsText() ? std::max(1, d->Selection.RealStartPos()) : 1, true, false);
}

}  // namespace ht
